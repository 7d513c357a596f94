#include "CheckWizard.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include "DirectoryPage.h"
#include "HandlerFailure.h"

namespace
{

// The check changes nothing, so leaving the directories page asks no confirmation.
const velt::wizard::DirectoryPageTexts Texts{
    {"Can't Find Install Directory",
     "Unable to Determine Sims 4 Directory.\n\nThe installer was unable to determine your Sims 4 "
     "installation directory. Please choose your installation directory before checking.",
     wxICON_INFORMATION},
    {"No Docs Dir?",
     "Unable to Determine Sims 4 Documents Directory.\n\nThe installer was unable to find your "
     "Sims 4 documents directory. Please choose your Sims 4 documents directory before "
     "checking.",
     wxOK | wxCENTRE},
    {"Form Incomplete",
     "Please choose your Sims 4 installation directory and Sims 4 documents directories before "
     "continuing.",
     wxICON_ERROR},
    {"", ""},
    {"Sims 4 Install Directory?",
     "Wrong Directory?\n\nThe directory you have chosen does not appear to be a valid Sims 4 "
     "installation directory.\n\nContinue anyway?"},
    {"What's up with the docs, doc?",
     "Wrong Directory?\n\nThe directory you have chosen does not appear to be a valid Sims 4 "
     "documents directory.\n\nContinue anyway?"},
};

const velt::wizard::Question FixConfirmation{
    "Fix the Installation?",
    "Ready to fix what the check found. The installer will change the game's Options.ini (a "
    "backup is made first) and Corvane's settings file where the report says so, then check "
    "the installation again.\n\nClick \"yes\" to proceed."};

} // namespace

CheckWizard::CheckWizard(InstallFlags flags)
    : UI_CheckWizard(nullptr, wxID_ANY, "VELT Installation Check", wxNullBitmap,
                     wxDefaultPosition, wxDEFAULT_DIALOG_STYLE | wxDIALOG_NO_PARENT)
{
    SetUpBehaviour(flags, m_wizardPages[0], m_wizardPages[1], Texts, "VELT-check-log.html");
}

CheckWizard::~CheckWizard() = default;

bool CheckWizard::MayLeaveDirectoriesPage()
{
    return velt::wizard::GameDirectoriesFilled(*m_installDirText, *m_docsDirText,
                                               Texts.formIncomplete);
}

void CheckWizard::RunLogPage()
{
    m_fixButton->Hide();
    m_fixable = 0;
    StartRun(
        [this, installDir = InstallDirFromField(),
         documentsDir = DocumentsDirFromField()](InstallLog& log) {
            CheckInstallation(installDir, documentsDir, log);
            m_fixable = CountFixableFindings(installDir, documentsDir);
        },
        [this] { ShowFixWhenUseful(); });
}

void CheckWizard::OnFix(wxCommandEvent&)
{
    velt::wizard::RunReportingFailure([this] {
        if (IsRunning())
            return;
        const auto installDir = InstallDirFromField();
        const auto documentsDir = DocumentsDirFromField();
        if (velt::wizard::Ask(*this, FixConfirmation) != wxID_YES ||
            !velt::wizard::WaitUntilRunMayChange(*this, installDir, documentsDir, m_flags))
            return;

        m_fixButton->Disable();
        m_fixable = 0;
        StartRun(
            [this, installDir, documentsDir, flags = m_flags](InstallLog& log) {
                FixInstallation(installDir, documentsDir, flags, log);
                m_fixable = CountFixableFindings(installDir, documentsDir);
            },
            [this] { ShowFixWhenUseful(); });
    });
}

void CheckWizard::ShowFixWhenUseful()
{
    m_fixButton->Enable();
    if (m_fixButton->Show(m_fixable > 0))
        m_logPage->Layout();
}
