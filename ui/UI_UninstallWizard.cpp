/*
 * Builds the uninstall wizard's three pages in the order they are shown, using the base class for
 * the window, the directory controls and the log page. The derived class finds the pages by their
 * position in the list, so reordering the build calls means changing its indices too.
 */
#include "UI_UninstallWizard.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "PageLayout.h"

using velt::wizard::FinishPage;
using velt::wizard::NewPageText;

namespace
{

constexpr int Border = 5;

} // namespace

UI_UninstallWizard::UI_UninstallWizard(wxWindow* parent, wxWindowID id, const wxString& title,
                                       const wxBitmapBundle& bitmap, const wxPoint& pos,
                                       long style)
{
    CreateWizard(parent, id, title, bitmap, pos, style);

    const wxFont bold = velt::wizard::NormalSizeFont(wxFONTWEIGHT_BOLD);
    BuildWelcomePage(bold);
    BuildDirectoriesPage(bold);
    // The null font leaves the label in the page's default font, unlike the bold headings of the
    // other pages.
    BuildLogPage(_("Uninstalling:"), nullptr, wxALL);

    ConnectPages();
}

UI_UninstallWizard::~UI_UninstallWizard() = default;

void UI_UninstallWizard::BuildWelcomePage(const wxFont& bold)
{
    wxWizardPageSimple* page = AddPage();
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    m_welcomeTitle = NewPageText(page, _("VELT Uninstallation Wizard"));
    m_welcomeTitle->SetFont(bold);
    sizer->Add(m_welcomeTitle, 0, wxALL | wxALIGN_CENTER, Border);

    m_welcomeText = NewPageText(
        page, _("This wizard will uninstall VELT from your computer.\n\nThis requires that you "
                "have installed VELT before, obviously, so completing this wizard is only "
                "necessary if you have installed VELT and would like to remove it.\n\nVELT and "
                "it's files will be removed from your Sims 4 installation and mods folder."));
    // The only item with a proportion, so it takes all the height the title leaves.
    sizer->Add(m_welcomeText, 1, wxALL, Border);

    FinishPage(page, sizer);
}

void UI_UninstallWizard::BuildDirectoriesPage(const wxFont& bold)
{
    wxWizardPageSimple* page = AddPage();
    // Each row has proportion 1 against the spacer's 5: of 700 pixels left by the fixed items, the
    // rows get 100 each and the spacer 500.
    wxBoxSizer* sizer = AddDirectoriesControls(
        page,
        _("Choose the directories to uninstall VELT from. Don't change unless you know better."),
        _("Choose..."), bold, {wxALL, wxALL, 1});

    // Outweighs the two rows, so they stay near the top of a tall page.
    sizer->Add(0, 0, 5, wxEXPAND, Border);

    FinishPage(page, sizer);
}
