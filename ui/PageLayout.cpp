#include "PageLayout.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/gauge.h>
#include <wx/gdicmn.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wizard.h>

#include "LogView.h"

namespace velt::wizard
{

wxFont PageFont(int pointSize, wxFontWeight weight)
{
    return wxFont(pointSize, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, weight, false,
                  wxEmptyString);
}

wxFont NormalSizeFont(wxFontWeight weight)
{
    return PageFont(wxNORMAL_FONT->GetPointSize(), weight);
}

wxStaticText* NewPageText(wxWindow* page, const wxString& text)
{
    auto* control = new wxStaticText(page, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0);
    control->Wrap(-1);
    return control;
}

wxBoxSizer* NewDirectoryRow(wxWindow* page, wxTextCtrl*& field, wxButton*& button,
                            const wxString& buttonLabel, int itemFlags)
{
    constexpr int Border = 5;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    field = new wxTextCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    row->Add(field, 2, itemFlags, Border);
    button = new wxButton(page, wxID_ANY, buttonLabel, wxDefaultPosition, wxDefaultSize, 0);
    row->Add(button, 0, itemFlags, Border);
    return row;
}

wxBoxSizer* AddLogControls(wxWindow* page, wxSizer* sizer, LogView*& view, wxStaticText*& step,
                    wxGauge*& progress, wxButton*& saveButton)
{
    constexpr int Border = 5;
    view = new LogView(page);
    sizer->Add(view, 1, wxEXPAND | wxALL, Border);

    // A long step (a path) is shortened in its middle rather than widening the page.
    step = new wxStaticText(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    sizer->Add(step, 0, wxEXPAND | wxLEFT | wxRIGHT, Border);

    progress = new wxGauge(page, wxID_ANY, 1, wxDefaultPosition, wxDefaultSize,
                           wxGA_HORIZONTAL | wxGA_SMOOTH);
    sizer->Add(progress, 0, wxEXPAND | wxALL, Border);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    saveButton = new wxButton(page, wxID_ANY, "Save Log...");
    buttons->Add(saveButton);
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, Border);
    return buttons;
}

void FinishPage(wxWindow* page, wxSizer* sizer)
{
    page->SetSizer(sizer);
    page->Layout();
    sizer->Fit(page);
}

void ChainPages(const std::vector<wxWizardPageSimple*>& pages)
{
    for (std::size_t index = 1; index < pages.size(); ++index)
    {
        pages[index]->SetPrev(pages[index - 1]);
        pages[index - 1]->SetNext(pages[index]);
    }
}

namespace
{

// The width of a text's longest line in its own font. A control that wraps its text natively
// may report a smaller best size than its text needs on one line.
int TextWidth(const wxStaticText& text)
{
    wxClientDC dc(const_cast<wxStaticText*>(&text));
    dc.SetFont(text.GetFont());
    return dc.GetMultiLineTextExtent(text.GetLabel()).x;
}

} // namespace

void SizePageArea(wxWizard& wizard, const std::vector<wxWizardPageSimple*>& pages,
                  wxWindow* sizingPage)
{
    constexpr int MinPageWidth = 760;
    constexpr int MinPageHeight = 205;
    wxSize pageSize = sizingPage->GetBestSize();
    pageSize.x = std::max(pageSize.x, MinPageWidth);
    pageSize.y = std::max(pageSize.y, MinPageHeight);
    for (wxWizardPageSimple* page : pages)
    {
        pageSize.IncTo(page->GetMinSize());
        // A text that gets no share of the page's height cannot take a second line when the
        // native control wraps it, so it would be cut off: the page is made wide enough for it.
        for (const wxSizerItem* item : page->GetSizer()->GetChildren())
        {
            const auto* text = item->IsWindow() ? dynamic_cast<wxStaticText*>(item->GetWindow())
                                                : nullptr;
            if (text != nullptr && item->GetProportion() == 0)
                pageSize.x = std::max(pageSize.x, TextWidth(*text) + 2 * item->GetBorder());
        }
    }
    wizard.SetPageSize(pageSize);
    wizard.Layout();
}

} // namespace velt::wizard
