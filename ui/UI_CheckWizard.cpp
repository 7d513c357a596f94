/*
 * Builds the check wizard's two pages, directories first and report second, from the controls the
 * base class supplies. The window must be created before the pages, which are its children, and
 * the pages connected after both are built.
 */
#include "UI_CheckWizard.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "PageLayout.h"

namespace
{

constexpr int Border = 5;

} // namespace

UI_CheckWizard::UI_CheckWizard(wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxBitmapBundle& bitmap, const wxPoint& pos, long style)
{
    CreateWizard(parent, id, title, bitmap, pos, style);

    const wxFont bold = velt::wizard::NormalSizeFont(wxFONTWEIGHT_BOLD);
    BuildDirectoriesPage(bold);
    BuildReportPage(bold);

    ConnectPages();
    // OnFix is pure virtual here; the click calls the derived class's override through this
    // object.
    m_fixButton->Bind(wxEVT_BUTTON, &UI_CheckWizard::OnFix, this);
}

UI_CheckWizard::~UI_CheckWizard() = default;

void UI_CheckWizard::BuildDirectoriesPage(const wxFont& bold)
{
    wxWizardPageSimple* page = AddPage();
    // The closing 1 is each row's proportion, set against the spacer's 5.
    wxBoxSizer* sizer = AddDirectoriesControls(
        page,
        "The installer will check the VELT installation in these directories and tell you why "
        "VELT might not show up in the game. Nothing is changed.\n\nThe directories were "
        "detected automatically. Unless you know better, leave them unchanged.",
        "Choose...", bold, {wxALL, wxALL, 1});

    // Outweighs the two rows, so they stay near the top of a tall page.
    sizer->Add(0, 0, 5, wxEXPAND, Border);

    velt::wizard::FinishPage(page, sizer);
}

void UI_CheckWizard::BuildReportPage(const wxFont& bold)
{
    BuildLogPage("Installation Check:", &bold, wxALL);

    // BuildLogPage has just appended its page, so back() is the report page.
    m_fixButton = new wxButton(m_wizardPages.back(), wxID_ANY, "Fix");
    m_fixButton->Hide();
    // Tab order follows creation order, which would put this button last although Prepend shows it
    // first.
    m_fixButton->MoveBeforeInTabOrder(m_saveLogButton);
    m_logButtons->Prepend(m_fixButton, 0, wxRIGHT, Border);
}
