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

// Whether a line announces a step, whose lines follow it.
bool IsStepHeading(LogStyle style, std::string_view text);

// Writes "kind: text" for every line. The lines go out in blocks, as the stream buffers them: a
// run writes a line or more per file, and a write per line would cost a tenth of the run. The
// stream is flushed at each step's heading (an Info line ending in "...", which announces a
// step), at each error and when the log closes, so a script that reads the output line by line
// still sees every step as it starts.
class TextLogSink : public LogSink
{
public:
    explicit TextLogSink(std::ostream& out) : m_out(&out) {}

    void Line(LogStyle style, const std::string& text, const std::string& fragment) override;
    void Closed() override;

private:
    std::ostream* m_out;
};
