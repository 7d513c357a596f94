/*
 * Turns each message into one HTML line, passes it to a sink and, when the log keeps a document,
 * appends the same line there first. The four level methods differ only in the style they hand to
 * Write, which joins opening markup, text and closing markup. Progress goes to the sink alone, as
 * running totals.
 */
#include "velt/Installer.h"

#include "log/Utf8Text.h"

std::string_view LogLineOpening(LogStyle style)
{
    switch (style)
    {
    case LogStyle::Info: return "<font face=\"Courier New\">";
    case LogStyle::Warning: return "<font face=\"Courier New\" color=\"#ffaa00\">";
    case LogStyle::Error: return "<font face=\"Courier New\" color=\"#ff0000\"><b>";
    case LogStyle::Note: return "<font face=\"Courier New\" color=\"#aa55ff\"><i>";
    }
    return {};
}

// Closes the tags in the reverse order of LogLineOpening, so a tag added for a style there needs
// its partner here.
std::string_view LogLineClosing(LogStyle style)
{
    switch (style)
    {
    case LogStyle::Info:
    case LogStyle::Warning: return "</font><br />\n";
    case LogStyle::Error: return "</b></font><br />\n";
    case LogStyle::Note: return "</i></font><br />\n";
    }
    return {};
}

// The sink is held by pointer and called again by the destructor, so it must outlive the log.
InstallLog::InstallLog(LogSink& sink, LogDocument document)
    : m_sink(&sink), m_keepsDocument(document == LogDocument::Kept)
{
    if (m_keepsDocument)
        m_document += LogDocumentOpening;
    m_sink->Opened();
}

InstallLog::~InstallLog()
{
    try
    {
        if (m_keepsDocument)
            m_document += LogDocumentClosing;
        m_sink->Closed();
    }
    catch (...)
    {
        // A destructor that runs while an exception passes must not throw.
    }
}

void InstallLog::Info(const std::string& text) { Write(LogStyle::Info, text); }
void InstallLog::Warning(const std::string& text) { Write(LogStyle::Warning, text); }
void InstallLog::Error(const std::string& text) { Write(LogStyle::Error, text); }
void InstallLog::Note(const std::string& text) { Write(LogStyle::Note, text); }

void InstallLog::SetProgressTotal(std::size_t total)
{
    m_progressTotal = total;
    // Dividing the limit, not multiplying the total, keeps the test free of overflow; a larger
    // total merely skips the reservation.
    if (m_keepsDocument && total <= LogReserveLimit / LogBytesPerProgressUnit)
        m_document.reserve(m_document.size() + total * LogBytesPerProgressUnit);
    m_sink->Progress(m_progressDone, m_progressTotal);
}

void InstallLog::AdvanceProgress(std::size_t units)
{
    m_progressDone += units;
    m_sink->Progress(m_progressDone, m_progressTotal);
}

void InstallLog::Write(LogStyle style, const std::string& text)
{
    // Text that is not UTF-8 (a system's message naming a file, say) would blank the whole
    // line in the view; it arrives with replacement characters instead.
    if (!velt::detail::IsValidUtf8(text))
    {
        // Recurses once at most, since ValidUtf8 returns text that passes the test above.
        Write(style, velt::detail::ValidUtf8(text));
        return;
    }
    std::string fragment;
    // The longest markup, that of Error and Note, takes 44 + 18 = 62 bytes, so 64 spares a second
    // allocation.
    fragment.reserve(text.size() + 64);
    fragment += LogLineOpening(style);
    fragment += text;
    fragment += LogLineClosing(style);
    if (m_keepsDocument)
        m_document += fragment;
    m_sink->Line(style, text, fragment);
}
