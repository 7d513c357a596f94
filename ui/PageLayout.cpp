#include "PageLayout.h"

#include <algorithm>

#include <wx/gdicmn.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/wizard.h>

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

void SizePageArea(wxWizard& wizard, const std::vector<wxWizardPageSimple*>& pages,
                  wxWindow* sizingPage)
{
    constexpr int MinPageWidth = 760;
    constexpr int MinPageHeight = 205;
    wxSize pageSize = sizingPage->GetBestSize();
    pageSize.x = std::max(pageSize.x, MinPageWidth);
    pageSize.y = std::max(pageSize.y, MinPageHeight);
    wizard.SetPageSize(pageSize);
    // The page area grows to the first page and every page chained after it.
    wizard.GetPageAreaSizer()->Add(pages.front());
    wizard.Layout();
}

} // namespace velt::wizard
