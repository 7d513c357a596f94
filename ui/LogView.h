// The log page's view: one list item per log line, in the line's own markup, so that only the
// lines on screen are ever laid out. It keeps the documents it received byte for byte, in the
// blocks they arrived in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <wx/htmllbox.h>

#include "TextBlocks.h"

class LogView : public wxHtmlListBox
{
public:
    explicit LogView(wxWindow* parent);

    // Receiving a document: its opening markup, its lines' fragments, its closing markup. A
    // new document goes below the ones before; the view is never cleared.
    void OpenDocument();
    void AppendLine(std::string_view fragment);
    // Keeps a batch's blocks of lines as they are, after everything received; returns the
    // number the first one gets here. Their lines join the view one by one with AppendLineAt.
    std::uint32_t AdoptBlocks(TextBlocks blocks);
    void AppendLineAt(TextBlocks::Place place, std::uint32_t length);
    void CloseDocument();

    // Shows the lines received since the last call. A view that showed its last line keeps
    // showing the last line.
    void ShowNewLines();
    void ScrollToEnd();

    // Everything received, documents one after another.
    std::string Source() const { return m_text.From({0, 0}); }
    std::size_t SourceSize() const { return m_text.Size(); }
    // The document received last, complete once it was closed; as one string, and as the
    // pieces it is kept in, which a file is written from without a copy of the whole log.
    std::string LastDocument() const { return m_text.From(m_lastDocument); }
    std::vector<std::string_view> LastDocumentPieces() const { return m_text.PiecesFrom(m_lastDocument); }
    std::size_t LineCount() const { return m_lines.size(); }

    // The lines as plain text, one a line: the selected ones, or all when none is selected.
    std::string CopyText() const;
    // Puts CopyText() on the clipboard.
    void CopyToClipboard();

    void RefreshAll() override;

    // The height the line takes at the width the lines have now.
    wxCoord LineHeight(std::size_t line) const { return OnMeasureItem(line); }

protected:
    wxString OnGetItem(size_t n) const override;
    // Each line is laid out once for its height, which is kept until the width changes.
    wxCoord OnMeasureItem(size_t n) const override;
    // The lines are nearly all one text line high: the height of the whole log is taken from
    // the first line's, so that no line is laid out only to size the scroll bar.
    wxCoord EstimateTotalHeight() const override;

private:
    // Where a line's markup lies in the source, without its closing line break: each line is
    // an item of its own.
    using Span = TextBlocks::Span;

    std::string_view Markup(std::size_t line) const;
    void OnKeyDown(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    // Lays the lines out anew when the width they have changed since they were measured.
    void FollowWidth();
    void OnContextMenu(wxContextMenuEvent& event);

    TextBlocks m_text;
    std::vector<Span> m_lines;
    TextBlocks::Place m_lastDocument{0, 0};
    // The lines' heights at m_measuredWidth, the client width they were laid out in; 0 where
    // not known yet.
    mutable std::vector<wxCoord> m_heights;
    int m_measuredWidth = -1;
    // Set while lines are added: the lines shown before stay as they are, laid out.
    bool m_appending = false;
};
