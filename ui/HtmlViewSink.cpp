/*
 * Builds the document in m_document: Opened overwrites it, Line appends fragments, and Closed
 * shows it and empties the buffer.
 */
#include "HtmlViewSink.h"

#include <wx/html/htmlwin.h>

void HtmlViewSink::Opened() { m_document = LogDocumentOpening; }

void HtmlViewSink::Line(LogStyle, const std::string&, const std::string& fragment)
{
    m_document += fragment;
}

void HtmlViewSink::Closed()
{
    m_document += LogDocumentClosing;
    m_view->AppendToPage(wxString::FromUTF8(m_document.data(), m_document.size()));
    m_document.clear();
}
