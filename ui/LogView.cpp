#include "LogView.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>

#include <velt/Installer.h>

#include "HtmlText.h"

namespace
{

constexpr std::string_view LineBreak = "<br />\n";

} // namespace

LogView::LogView(wxWindow* parent)
    // Several lines can be selected, for copying; the toolkit's name for an HTML view stays.
    : wxHtmlListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLB_MULTIPLE,
                    "htmlWindow")
{
    Bind(wxEVT_KEY_DOWN, &LogView::OnKeyDown, this);
    Bind(wxEVT_SIZE, &LogView::OnSize, this);
    Bind(wxEVT_PAINT, &LogView::OnPaint, this);
    Bind(wxEVT_CONTEXT_MENU, &LogView::OnContextMenu, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CopyToClipboard(); }, wxID_COPY);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { SelectAll(); }, wxID_SELECTALL);
}

void LogView::OpenDocument()
{
    m_lastDocument = m_text.End();
    m_text.Append(LogDocumentOpening);
}

void LogView::AppendLine(std::string_view fragment)
{
    AppendLineAt(m_text.Append(fragment), static_cast<std::uint32_t>(fragment.size()));
}

std::uint32_t LogView::AdoptBlocks(TextBlocks blocks) { return m_text.Adopt(std::move(blocks)); }

void LogView::AppendLineAt(TextBlocks::Place place, std::uint32_t length)
{
    const std::string_view fragment = m_text.At(place, length);
    std::size_t shown = fragment.size();
    if (shown >= LineBreak.size() && fragment.substr(shown - LineBreak.size()) == LineBreak)
        shown -= LineBreak.size();
    m_lines.push_back({place, static_cast<std::uint32_t>(shown)});
}

void LogView::CloseDocument() { m_text.Append(LogDocumentClosing); }

void LogView::ShowNewLines()
{
    const std::size_t shown = GetItemCount();
    if (shown == m_lines.size())
        return;
    const bool followEnd = shown == 0 || IsRowVisible(shown - 1);
    m_heights.resize(m_lines.size(), 0);
    // The list's own SetItemCount forgets every laid-out line; lines only ever get added here.
    m_appending = true;
    wxVListBox::SetItemCount(m_lines.size());
    m_appending = false;
    // The new lines may have brought the scroll bar, which narrows every line's room.
    FollowWidth();
    if (followEnd)
        ScrollToEnd();
}

void LogView::RefreshAll()
{
    if (m_appending)
        wxVListBox::RefreshAll();
    else
        wxHtmlListBox::RefreshAll();
}

wxCoord LogView::OnMeasureItem(size_t n) const
{
    if (n >= m_heights.size())
        return wxHtmlListBox::OnMeasureItem(n);
    if (m_heights[n] == 0)
        m_heights[n] = wxHtmlListBox::OnMeasureItem(n);
    return m_heights[n];
}

wxCoord LogView::EstimateTotalHeight() const
{
    const std::size_t lines = GetItemCount();
    if (lines == 0)
        return 0;
    return static_cast<wxCoord>(
        std::min<std::size_t>(lines * static_cast<std::size_t>(OnMeasureItem(0)),
                              std::numeric_limits<wxCoord>::max()));
}

void LogView::OnSize(wxSizeEvent& event)
{
    FollowWidth();
    event.Skip();
}

void LogView::OnPaint(wxPaintEvent& event)
{
    // A scroll bar that came or went changes the client width without a size event.
    FollowWidth();
    event.Skip();
}

void LogView::FollowWidth()
{
    // Lines wrap at the width: a new width means new heights, and the laid-out lines the list
    // keeps are forgotten. Laying the lines out anew may bring or take away the scroll bar and
    // so change the width once more; a second round settles it, and a third is not taken, so
    // that a width on the edge cannot make the scroll bar come and go for ever.
    for (int round = 0; round < 2 && GetClientSize().x != m_measuredWidth; ++round)
    {
        m_measuredWidth = GetClientSize().x;
        std::fill(m_heights.begin(), m_heights.end(), 0);
        wxHtmlListBox::RefreshAll();
    }
}

void LogView::ScrollToEnd()
{
    if (GetItemCount() != 0)
        ScrollToRow(GetItemCount() - 1);
}

std::string_view LogView::Markup(std::size_t line) const
{
    const Span& span = m_lines[line];
    return m_text.At(span.place, span.length);
}

wxString LogView::OnGetItem(size_t n) const
{
    const std::string_view markup = Markup(n);
    return wxString::FromUTF8(markup.data(), markup.size());
}

std::string LogView::CopyText() const
{
    const bool selectedOnly = GetSelectedCount() != 0;
    std::string text;
    for (std::size_t line = 0; line < m_lines.size(); ++line)
    {
        if (selectedOnly && !IsSelected(line))
            continue;
        text += velt::wizard::PlainTextOfHtml(Markup(line));
        text += '\n';
    }
    return text;
}

void LogView::CopyToClipboard()
{
    wxClipboardLocker clipboard;
    if (!clipboard)
        return;
    const std::string text = CopyText();
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text.data(), text.size())));
}

void LogView::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetModifiers() == wxMOD_CONTROL)
    {
        switch (event.GetKeyCode())
        {
        case 'C':
        case WXK_INSERT: CopyToClipboard(); return;
        case 'A': SelectAll(); return;
        default: break;
        }
    }
    event.Skip();
}

void LogView::OnContextMenu(wxContextMenuEvent&)
{
    wxMenu menu;
    menu.Append(wxID_COPY, GetSelectedCount() != 0 ? "&Copy" : "&Copy All");
    menu.Append(wxID_SELECTALL, "Select &All");
    PopupMenu(&menu);
}
