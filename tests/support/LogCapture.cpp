/*
 * Runs an install log into a real HTML view and turns the view's page source back into styled
 * lines that tests can compare. Reading closes the open log first, so that its document is
 * complete before the parser sees it. A later request for the log opens a new one on the same
 * view, which is why the parser accepts several documents in a row. The parser knows a line only
 * by the exact markup in the style table, so that table must match what the sink writes.
 */
#include "support/LogCapture.h"

#include <array>
#include <string_view>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>

namespace
{

struct StyleMarkup
{
    LogStyle style;
    std::string_view opening;
    std::string_view closing;
};

// No opening is a prefix of another (Info's ends where the others go on with a color), so the
// order of the entries does not matter.
constexpr std::array<StyleMarkup, 4> Styles{{
    {LogStyle::Info, "<font face=\"Courier New\">", "</font><br />\n"},
    {LogStyle::Warning, "<font face=\"Courier New\" color=\"#ffaa00\">", "</font><br />\n"},
    {LogStyle::Error, "<font face=\"Courier New\" color=\"#ff0000\"><b>", "</b></font><br />\n"},
    {LogStyle::Note, "<font face=\"Courier New\" color=\"#aa55ff\"><i>", "</i></font><br />\n"},
}};

const char* StyleName(LogStyle style)
{
    switch (style)
    {
    case LogStyle::Info: return "Info";
    case LogStyle::Warning: return "Warning";
    case LogStyle::Error: return "Error";
    case LogStyle::Note: return "Note";
    }
    // Reached only by a value outside the four styles.
    return "?";
}

} // namespace

// GoogleTest finds this by its name and signature and uses it to show a line in failure messages,
// as in Warning("text").
void PrintTo(const LogLine& line, std::ostream* out)
{
    *out << StyleName(line.style) << "(\"" << line.text << "\")";
}

LogLine InfoLine(std::string text) { return {LogStyle::Info, std::move(text)}; }
LogLine WarningLine(std::string text) { return {LogStyle::Warning, std::move(text)}; }
LogLine ErrorLine(std::string text) { return {LogStyle::Error, std::move(text)}; }
LogLine NoteLine(std::string text) { return {LogStyle::Note, std::move(text)}; }

std::string Quoted(const std::filesystem::path& path) { return "\"" + LogPath(path) + "\""; }

std::vector<LogLine> Concat(std::initializer_list<std::vector<LogLine>> groups)
{
    std::vector<LogLine> all;
    for (const std::vector<LogLine>& group : groups)
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

LogCapture::LogCapture()
    : m_frame(new wxFrame(nullptr, wxID_ANY, "log")),
      m_view(new wxHtmlWindow(m_frame, wxID_ANY)), m_sink(*m_view)
{
    // A new view holds an empty document of its own; start from nothing instead.
    m_view->SetPage(wxString());
}

LogCapture::~LogCapture()
{
    // Closing the log writes into the view, so it must happen before the frame goes and takes its
    // child view with it.
    m_log.reset();
    m_frame->Destroy();
}

InstallLog& LogCapture::Log()
{
    if (!m_log)
        m_log.emplace(m_sink);
    return *m_log;
}

std::string LogCapture::Source()
{
    m_log.reset();
    // The parser may have no source to give; that reads as an empty string, which parses to no
    // lines.
    const wxString* source = m_view->GetParser()->GetSource();
    return source ? std::string(source->utf8_str()) : std::string();
}

std::vector<LogLine> LogCapture::Lines() { return ParseLogSource(Source()); }

// Consumes the source from the front. The text of a line is returned as it stands in the source,
// with no entities decoded.
std::vector<LogLine> ParseLogSource(const std::string& source)
{
    constexpr std::string_view opening = "<html><body>\n";
    constexpr std::string_view closing = "</body></html>\n";
    std::vector<LogLine> lines;
    std::string_view rest = source;
    while (!rest.empty())
    {
        if (rest.substr(0, opening.size()) != opening)
        {
            ADD_FAILURE() << "expected a document's opening at: " << rest;
            return lines;
        }
        rest.remove_prefix(opening.size());
        while (rest.substr(0, closing.size()) != closing)
        {
            bool matched = false;
            for (const StyleMarkup& markup : Styles)
            {
                if (rest.substr(0, markup.opening.size()) != markup.opening)
                    continue;
                const auto end = rest.find(markup.closing, markup.opening.size());
                if (end == std::string_view::npos)
                    break;
                // For an Info line "Copied" the opening is 25 characters and the closing is found
                // at 31, so 6 characters are taken from 25 on, and 45 are dropped with the 14 of
                // the closing.
                lines.push_back({markup.style, std::string(rest.substr(markup.opening.size(),
                                                                       end - markup.opening.size()))});
                rest.remove_prefix(end + markup.closing.size());
                matched = true;
                break;
            }
            if (!matched)
            {
                ADD_FAILURE() << "expected a line or a document's closing at: " << rest;
                // Nothing was consumed, so going on would loop forever; the lines read so far are
                // returned.
                return lines;
            }
        }
        rest.remove_prefix(closing.size());
    }
    return lines;
}
