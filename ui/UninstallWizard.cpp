#include "UninstallWizard.h"

#include <exception>

#include <wx/intl.h>

#include "DirectoryPage.h"

namespace
{

const velt::wizard::DirectoryPageTexts Texts{
    {"Can't Find Install Directory",
     "Unable to Determine Sins 4 Directory.\n\nThe uninstaller was unable to determine your "
     "Sims 4 installation directory. Please choose your installation directory before "
     "continuing.",
     wxICON_INFORMATION},
    {"No Docs Dir?",
     "Unable to Determine Sims 4 Documents Directory.\n\nThe uninstaller was unable to find "
     "your Sims 4 documents directory. This is usually at \"[USER_NAME]\\Electronic Arts\\The "
     "Sims 4\\\", but that location doesen't appear to exist. Please choose your Sims 4 "
     "documents directory before continuing.",
     wxOK | wxCENTRE},
    {"Form Incomplete",
     "Please choose your Sims 4 installation directory and Sims 4 documents directories before "
     "continuing.",
     wxICON_ERROR},
    {"Ready to Uninstall?",
     "Ready to uninstall. Click \"yes\" to proceed with the specified directories."},
    {"Sims 4 Install Directory?",
     "Wrong Directory?\n\nThe directory you have chosen does not appear to be a valid Sims 4 "
     "installation directory.\n\nChoosing the wrong directory will NOT uninstall VELT and it "
     "will continue to effect gameplay.\n\nContinue anyway?"},
    {"What's up with the docs, doc?",
     "Wrong Directory?\n\nThe directory you have chosen does not appear to be a valid Sims 4 "
     "documents directory.\n\nContinue anyway?"},
};

} // namespace

UninstallWizard::UninstallWizard(InstallFlags flags)
    : UI_UninstallWizard(nullptr, wxID_ANY, wxGetTranslation("Uninstall Wizard"), wxNullBitmap,
                         wxDefaultPosition, wxDEFAULT_DIALOG_STYLE)
{
    SetUpBehaviour(flags, m_wizardPages[1], m_wizardPages[2], Texts, "VELT-uninstall-log.html");
}

UninstallWizard::~UninstallWizard() = default;

void UninstallWizard::RunLogPage()
{
    StartRun([installDir = InstallDirFromField(), documentsDir = DocumentsDirFromField(),
              flags = m_flags](InstallLog& log) {
        try
        {
            UninstallMod(installDir, documentsDir, flags, log);
        }
        catch (const std::exception& failure)
        {
            // The log says how far the run came and why it stopped, as the installer's does;
            // the page then shows the failure, after the log has closed.
            log.Error("Uninstaller failed!: ", LogText(failure.what()));
            throw;
        }
    });
}
