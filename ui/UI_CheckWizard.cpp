#include "UI_CheckWizard.h"

#include <wx/button.h>
#include <wx/gauge.h>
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

UI_CheckWizard::UI_CheckWizard(wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxBitmapBundle& bitmap, const wxPoint& pos, long style)
{
    Create(parent, id, title, bitmap, pos, style);
    SetSizeHints(wxDefaultSize, wxDefaultSize);

    const wxFont bold = velt::wizard::NormalSizeFont(wxFONTWEIGHT_BOLD);
    BuildDirectoriesPage(bold);
    BuildReportPage(bold);

    Centre(wxBOTH);
    velt::wizard::ChainPages(m_wizardPages);

    Bind(wxEVT_WIZARD_PAGE_CHANGING, &UI_CheckWizard::OnWizardPageChanging, this);
    Bind(wxEVT_WIZARD_PAGE_SHOWN, &UI_CheckWizard::OnWizardPageShown, this);
    m_installDirButton->Bind(wxEVT_BUTTON, &UI_CheckWizard::OnChooseInstallDir, this);
    m_docsDirButton->Bind(wxEVT_BUTTON, &UI_CheckWizard::OnChooseDocumentsDir, this);
}

UI_CheckWizard::~UI_CheckWizard() = default;

wxWizardPageSimple* UI_CheckWizard::AddPage()
{
    auto* page = new wxWizardPageSimple(this);
    m_wizardPages.push_back(page);
    return page;
}

void UI_CheckWizard::BuildDirectoriesPage(const wxFont& bold)
{
    wxWizardPageSimple* page = AddPage();
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    m_directoriesIntro = NewPageText(
        page, "The installer will check the VELT installation in these directories and tell "
              "you why VELT might not show up in the game. Nothing is changed.\n\nThe "
              "directories were detected automatically. Unless you know better, leave them "
              "unchanged.");
    sizer->Add(m_directoriesIntro, 0, wxALL | wxEXPAND, Border);

    m_directoriesLine =
        new wxStaticLine(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    sizer->Add(m_directoriesLine, 0, wxEXPAND | wxALL, Border);

    m_installDirLabel = NewPageText(page, "Sims 4 Installation Directory:");
    m_installDirLabel->SetFont(bold);
    sizer->Add(m_installDirLabel, 0, wxALL, Border);
    sizer->Add(NewDirectoryRow(page, m_installDirText, m_installDirButton, "Choose...", wxALL),
               1, wxEXPAND, Border);

    m_docsDirLabel = NewPageText(page, "Sims 4 Documents Directory:");
    m_docsDirLabel->SetFont(bold);
    sizer->Add(m_docsDirLabel, 0, wxALL, Border);
    sizer->Add(NewDirectoryRow(page, m_docsDirText, m_docsDirButton, "Choose...", wxALL), 1,
               wxEXPAND, Border);

    // Outweighs the two rows, so they stay near the top of a tall page.
    sizer->Add(0, 0, 5, wxEXPAND, Border);

    FinishPage(page, sizer);
}

void UI_CheckWizard::BuildReportPage(const wxFont& bold)
{
    wxWizardPageSimple* page = AddPage();
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    m_logLabel = NewPageText(page, "Installation Check:");
    m_logLabel->SetFont(bold);
    sizer->Add(m_logLabel, 0, wxALL, Border);

    velt::wizard::AddLogControls(page, sizer, m_logView, m_logStep, m_logProgress,
                                 m_saveLogButton);

    FinishPage(page, sizer);
}
