// A real log view for tests, and the lines read back from its page source.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <velt/Installer.h>

#include "HtmlViewSink.h"

class wxFrame;
class wxHtmlWindow;

struct LogLine
{
    LogStyle style;
    std::string text;

    bool operator==(const LogLine&) const = default;
};

void PrintTo(const LogLine& line, std::ostream* out);

// Shorthands for expected lines.
LogLine InfoLine(std::string text);
LogLine WarningLine(std::string text);
LogLine ErrorLine(std::string text);
LogLine NoteLine(std::string text);

// A path between the double quotes that the log puts around it.
std::string Quoted(const std::filesystem::path& path);

// Groups of expected lines, joined in order.
std::vector<LogLine> Concat(std::initializer_list<std::vector<LogLine>> groups);

// Owns a hidden frame with an HTML view, and one log on it at a time.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();

    // The open log; one is opened on first use.
    InstallLog& Log();
    // Closes the open log, if any, and returns the view's whole page source.
    std::string Source();
    // Closes the open log, if any, and returns the lines of every document in the view.
    std::vector<LogLine> Lines();

    wxHtmlWindow* View() const { return m_view; }
    // For a log of a test's own, besides the capture's.
    HtmlViewSink& Sink() { return m_sink; }

private:
    wxFrame* m_frame;
    wxHtmlWindow* m_view;
    // Declared before the log, which writes its closing into the sink as it goes.
    HtmlViewSink m_sink;
    std::optional<InstallLog> m_log;
};

// Parses a page source made of log documents back into lines; fails the test on anything else.
std::vector<LogLine> ParseLogSource(const std::string& source);
