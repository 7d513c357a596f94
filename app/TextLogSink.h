// The log as plain text, one line per log line, for a console or a script reading it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include <velt/Installer.h>

// The name a line's kind goes by in text output: info, warning, error or note.
std::string_view LogKindName(LogStyle style);

// The text with the entities that log lines use for paths ("&amp;", "&lt;", "&gt;", "&quot;")
// turned back into their characters; anything else stays as it is.
std::string UnescapeLogText(std::string_view text);

// Writes "kind: text" for every line as soon as it is written, so a reader sees the run's
// progress live and loses nothing when the run ends abruptly.
class TextLogSink : public LogSink
{
public:
    explicit TextLogSink(std::ostream& out) : m_out(&out) {}

    void Line(LogStyle style, const std::string& text, const std::string& fragment) override;

private:
    std::ostream* m_out;
};
