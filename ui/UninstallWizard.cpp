/*
 * Runs the uninstall wizard from its page events. Showing the directories page fills in the
 * detected directories, leaving it forwards has them confirmed, and showing the log page starts
 * the removal through m_logRun. The handlers do their work inside RunReportingFailure. Preset
 * directories and the log file are read only when the page that uses them is shown, so they have
 * to be set before that.
 */
#include "UninstallWizard.h"

#include <exception>

#include <wx/intl.h>
#include <wx/textctrl.h>

#include <velt/LogFile.h>

#include "DirectoryPage.h"
#include "HandlerFailure.h"
#include "LogView.h"
#include "PageLayout.h"

namespace
{

// An empty path means that no log file was asked for. Both ends of a run, success and failure,
// come through here.
void KeepLogInFile(const std::filesystem::path& file, const InstallLog& log)
{
    if (!file.empty())
        WriteLogFile(file, log);
}

// One set of texts shared by detection, the two choose buttons and the confirmation. The first
// three entries are notices with their own box flags; the last three are questions and give none.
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

// The base constructor has already built the pages when these members are set, so indices 1 and 2
// exist: 0 is the welcome page, 1 the directories, 2 the log. A page added in front of them shifts
// both indices.
UninstallWizard::UninstallWizard(InstallFlags flags)
    : UI_UninstallWizard(nullptr, wxID_ANY, wxGetTranslation("Uninstall Wizard"), wxNullBitmap,
                         wxDefaultPosition, wxDEFAULT_DIALOG_STYLE),
      m_flags(flags),
      m_directoriesPage(m_wizardPages[1]),
      m_logPage(m_wizardPages[2])
{
    velt::wizard::SizePageArea(*this, m_wizardPages, m_directoriesPage);
    // Holds references to the log page's controls, so it can only be made once the base
    // constructor has created them.
    m_logRun = std::make_unique<velt::wizard::LogPageRun>(
        *this,
        velt::wizard::LogPageControls{*m_logView, *m_logStep, *m_logProgress, *m_saveLogButton},
        "VELT-uninstall-log.html");
}

UninstallWizard::~UninstallWizard() = default;

void UninstallWizard::OnWizardPageChanging(wxWizardEvent& event)
{
    // For this event GetPage is the page being left, and GetDirection is true when moving
    // forwards. Going back needs no valid directories.
    if (event.GetPage() != m_directoriesPage || !event.GetDirection())
        return;

    // Stays false if the validation throws before it answers, so a failure keeps the user on the
    // page.
    bool mayLeave = false;
    velt::wizard::RunReportingFailure([&] { mayLeave = ValidateDirectories(); });
    if (!mayLeave)
        event.Veto();
}

void UninstallWizard::OnWizardPageShown(wxWizardEvent& event)
{
    // Here GetPage is the page that has just appeared. The event comes on each showing, so
    // returning to the directories page with Back detects again.
    velt::wizard::RunReportingFailure([&] {
        if (event.GetPage() == m_directoriesPage)
            DetectDirectories();
        else if (event.GetPage() == m_logPage)
            RunUninstall();
    });
}

void UninstallWizard::OnChooseInstallDir(wxCommandEvent&)
{
    velt::wizard::RunReportingFailure(
        [&] { velt::wizard::ChooseInstallDir(*this, *m_installDirText, Texts); });
}

void UninstallWizard::OnChooseDocumentsDir(wxCommandEvent&)
{
    velt::wizard::RunReportingFailure(
        [&] { velt::wizard::ChooseDocumentsDir(*this, *m_docsDirText, Texts); });
}

void UninstallWizard::SetPresetDirectories(const velt::wizard::PresetDirectories& presets)
{
    m_presetDirectories = presets;
}

void UninstallWizard::SetLogFile(const std::filesystem::path& file)
{
    m_logFile = file;
}

void UninstallWizard::DetectDirectories()
{
    // When the check says no, both fields stay as they are, and the presets are not applied
    // either.
    if (!velt::wizard::CheckWindowsMachine())
        return;
    velt::wizard::DetectGameDirectories(*m_installDirText, *m_docsDirText, Texts,
                                        m_presetDirectories);
}

bool UninstallWizard::ValidateDirectories()
{
    return velt::wizard::ConfirmGameDirectories(*this, *m_installDirText, *m_docsDirText, Texts,
                                                m_flags);
}

void UninstallWizard::RunUninstall()
{
    // The fields are read once, here, and the run works on its own copies of the paths, flags and
    // log file. It therefore uses no local variable of this method and no control of the
    // directories page. The document is asked for as Kept only if there is a log file to write it
    // to.
    const auto installDir = velt::wizard::PathFromField(m_installDirText->GetValue());
    const auto documentsDir = velt::wizard::PathFromField(m_docsDirText->GetValue());
    m_logRun->Start([installDir, documentsDir, flags = m_flags,
                     logFile = m_logFile](InstallLog& log) {
        try
        {
            UninstallMod(installDir, documentsDir, flags, log);
        }
        catch (const std::exception& failure)
        {
            // The log says how far the run came and why it stopped, as the installer's does;
            // the page then shows the failure, after the log has closed.
            log.Error("Uninstaller failed!: ", LogText(failure.what()));
            // Written before the rethrow, the last point at which this run can still store its
            // log, so the file includes the error line added above.
            KeepLogInFile(logFile, log);
            throw;
        }
        // Outside the try, so a log file that cannot be written is not logged as a failed
        // uninstallation and is not attempted a second time.
        KeepLogInFile(logFile, log);
    }, m_logFile.empty() ? LogDocument::NotKept : LogDocument::Kept);
}
