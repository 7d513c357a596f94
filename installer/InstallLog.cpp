/*
 * Builds a log as one HTML document in memory and hands it to the wxHtmlWindow when the log object
 * is destroyed. The constructor puts in the opening tags, the message methods wrap their text in a
 * pair of constants through Write, and each fragment is added by Append in call order. The view
 * gets the text only in the destructor, so it must outlive the log.
 */
#include "velt/Installer.h"

#include <wx/html/htmlwin.h>
#include <wx/string.h>

namespace
{

constexpr std::string_view DocumentOpening = "<html><body>\n";
constexpr std::string_view DocumentClosing = "</body></html>\n";

constexpr std::string_view InfoOpening = "<font face=\"Courier New\">";
constexpr std::string_view InfoClosing = "</font><br />\n";
constexpr std::string_view WarningOpening = "<font face=\"Courier New\" color=\"#ffaa00\">";
constexpr std::string_view WarningClosing = "</font><br />\n";
// Each closing constant undoes its opening one in reverse order, here bold before font. The line
// break at its end puts the next message on a new line.
constexpr std::string_view ErrorOpening = "<font face=\"Courier New\" color=\"#ff0000\"><b>";
constexpr std::string_view ErrorClosing = "</b></font><br />\n";
constexpr std::string_view NoteOpening = "<font face=\"Courier New\" color=\"#aa55ff\"><i>";
constexpr std::string_view NoteClosing = "</i></font><br />\n";

// Log text is UTF-8 (paths enter it as their UTF-8 text). Text that is not valid UTF-8 is
// taken in the toolkit's default narrow encoding instead.
wxString ToViewText(std::string_view fragment)
{
    wxString text = wxString::FromUTF8(fragment.data(), fragment.size());
    // FromUTF8 reports invalid input by an empty result, so only an empty result from a fragment
    // that has bytes calls for the second conversion.
    if (text.empty() && !fragment.empty())
        text = wxString(fragment.data(), fragment.size());
    return text;
}

} // namespace

InstallLog::InstallLog(wxHtmlWindow* view)
    : m_view(view), m_document(std::make_unique<wxString>())
{
    Append(DocumentOpening);
}

InstallLog::~InstallLog()
{
    try
    {
        Append(DocumentClosing);
        m_view->AppendToPage(*m_document);
    }
    catch (...)
    {
        // A destructor that runs while an exception passes must not throw.
    }
}

void InstallLog::Info(const std::string& text) { Write(InfoOpening, text, InfoClosing); }
void InstallLog::Warning(const std::string& text) { Write(WarningOpening, text, WarningClosing); }
void InstallLog::Error(const std::string& text) { Write(ErrorOpening, text, ErrorClosing); }
void InstallLog::Note(const std::string& text) { Write(NoteOpening, text, NoteClosing); }

void InstallLog::Write(std::string_view before, const std::string& text, std::string_view after)
{
    Append(before);
    Append(text);
    Append(after);
}

void InstallLog::Append(std::string_view fragment)
{
    *m_document += ToViewText(fragment);
}
