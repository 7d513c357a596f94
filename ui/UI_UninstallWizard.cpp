#include "UI_UninstallWizard.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "LogView.h"
#include "PageLayout.h"

using velt::wizard::FinishPage;
using velt::wizard::NewDirectoryRow;
using velt::wizard::NewPageText;

namespace
{

constexpr int Border = 5;

} // namespace

UI_UninstallWizard::UI_UninstallWizard(wxWindow* parent, wxWindowID id, const wxString& title,
                                       const wxBitmapBundle& bitmap, const wxPoint& pos,
                                       long style)
{
    Create(parent, id, title, bitmap, pos, style);
    SetSizeHints(wxDefaultSize, wxDefaultSize);

    const wxFont bold = velt::wizard::NormalSizeFont(wxFONTWEIGHT_BOLD);
    BuildWelcomePage(bold);
    BuildDirectoriesPage(bold);
    BuildLogPage();

    Centre(wxBOTH);
    velt::wizard::ChainPages(m_wizardPages);

    Bind(wxEVT_WIZARD_PAGE_CHANGING, &UI_UninstallWizard::OnWizardPageChanging, this);
    Bind(wxEVT_WIZARD_PAGE_SHOWN, &UI_UninstallWizard::OnWizardPageShown, this);
    m_installDirButton->Bind(wxEVT_BUTTON, &UI_UninstallWizard::OnChooseInstallDir, this);
    m_docsDirButton->Bind(wxEVT_BUTTON, &UI_UninstallWizard::OnChooseDocumentsDir, this);
}

UI_UninstallWizard::~UI_UninstallWizard() = default;

wxWizardPageSimple* UI_UninstallWizard::AddPage()
{
    auto* page = new wxWizardPageSimple(this);
    m_wizardPages.push_back(page);
    return page;
}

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
    sizer->Add(m_welcomeText, 1, wxALL, Border);

    FinishPage(page, sizer);
}

void UI_UninstallWizard::BuildDirectoriesPage(const wxFont& bold)
{
    wxWizardPageSimple* page = AddPage();
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    m_directoriesIntro = NewPageText(page, _("Choose the directories to uninstall VELT from. "
                                             "Don't change unless you know better."));
    sizer->Add(m_directoriesIntro, 0, wxALL | wxEXPAND, Border);

    m_directoriesLine =
        new wxStaticLine(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    sizer->Add(m_directoriesLine, 0, wxEXPAND | wxALL, Border);

    m_installDirLabel = NewPageText(page, _("Sims 4 Installation Directory:"));
    m_installDirLabel->SetFont(bold);
    sizer->Add(m_installDirLabel, 0, wxALL, Border);

    sizer->Add(NewDirectoryRow(page, m_installDirText, m_installDirButton, _("Choose..."),
                               wxALL),
               1, wxEXPAND, Border);

    m_docsDirLabel = NewPageText(page, _("Sims 4 Documents Directory:"));
    m_docsDirLabel->SetFont(bold);
    sizer->Add(m_docsDirLabel, 0, wxALL, Border);

    sizer->Add(NewDirectoryRow(page, m_docsDirText, m_docsDirButton, _("Choose..."),
                               wxALL),
               1, wxEXPAND, Border);

    // Outweighs the two rows, so they stay near the top of a tall page.
    sizer->Add(0, 0, 5, wxEXPAND, Border);

    FinishPage(page, sizer);
}

void UI_UninstallWizard::BuildLogPage()
{
    wxWizardPageSimple* page = AddPage();
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    m_logLabel = NewPageText(page, _("Uninstalling:"));
    sizer->Add(m_logLabel, 0, wxALL, Border);

    velt::wizard::AddLogControls(page, sizer, m_logView, m_logStep, m_logProgress,
                                 m_saveLogButton);

    FinishPage(page, sizer);
}
