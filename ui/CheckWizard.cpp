/*
 * Runs a two-page wizard: the first page collects the game's two directories, the second checks
 * the installation and shows the report. The toolkit's page events drive it. Showing the first
 * page fills the fields, leaving it forward is refused while a field is empty, and showing the
 * second starts the check through m_logRun. Each handler passes its work through
 * RunReportingFailure, so an engine exception ends in an error box. Presets and the log file have
 * to be set before the page that uses them is shown.
 */
#include "CheckWizard.h"

#include <wx/textctrl.h>

#include <velt/LogFile.h>

#include "HandlerFailure.h"
#include "LogView.h"
#include "PageLayout.h"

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

} // namespace

// The base constructor must have made the pages and log controls first, since the pages are picked
// by position and the controls are dereferenced here.
CheckWizard::CheckWizard(InstallFlags flags)
    : UI_CheckWizard(nullptr, wxID_ANY, "VELT Installation Check", wxNullBitmap,
                     wxDefaultPosition, wxDEFAULT_DIALOG_STYLE | wxDIALOG_NO_PARENT),
      m_flags(flags),
      m_directoriesPage(m_wizardPages[0]),
      m_reportPage(m_wizardPages[1])
{
    velt::wizard::SizePageArea(*this, m_wizardPages, m_directoriesPage);
    m_logRun = std::make_unique<velt::wizard::LogPageRun>(
        *this,
        velt::wizard::LogPageControls{*m_logView, *m_logStep, *m_logProgress, *m_saveLogButton},
        "VELT-check-log.html");
}

CheckWizard::~CheckWizard() = default;

void CheckWizard::OnWizardPageChanging(wxWizardEvent& event)
{
    // Going back, or leaving the report page, needs no filled form.
    if (event.GetPage() != m_directoriesPage || !event.GetDirection())
        return;

    // Starts as false so that an exception, which RunReportingFailure swallows, also keeps the
    // user on the page.
    bool mayLeave = false;
    velt::wizard::RunReportingFailure([&] {
        mayLeave = velt::wizard::GameDirectoriesFilled(*m_installDirText, *m_docsDirText,
                                                       Texts.formIncomplete);
    });
    if (!mayLeave)
        event.Veto();
}

// The deferred call carries its own RunReportingFailure because it runs after this handler has
// returned, when a guard placed around CallAfter would no longer catch anything.
void CheckWizard::OnWizardPageShown(wxWizardEvent& event)
{
    // The directories page is the first: the toolkit shows it before the wizard's window is on
    // screen. Detection, which may tell the user that a directory was not found, waits for the
    // window, so its boxes stand over the wizard.
    if (event.GetPage() == m_directoriesPage)
        CallAfter([this] { velt::wizard::RunReportingFailure([this] { DetectDirectories(); }); });
    else if (event.GetPage() == m_reportPage)
        velt::wizard::RunReportingFailure([this] { RunCheck(); });
}

void CheckWizard::OnChooseInstallDir(wxCommandEvent&)
{
    velt::wizard::RunReportingFailure(
        [&] { velt::wizard::ChooseInstallDir(*this, *m_installDirText, Texts); });
}

void CheckWizard::OnChooseDocumentsDir(wxCommandEvent&)
{
    velt::wizard::RunReportingFailure(
        [&] { velt::wizard::ChooseDocumentsDir(*this, *m_docsDirText, Texts); });
}

void CheckWizard::SetPresetDirectories(const velt::wizard::PresetDirectories& presets)
{
    m_presetDirectories = presets;
}

void CheckWizard::SetLogFile(const std::filesystem::path& file)
{
    // An empty path means that no log file is written.
    m_logFile = file;
}

void CheckWizard::DetectDirectories()
{
    if (!velt::wizard::CheckWindowsMachine())
        return;
    // Runs at each showing of the page, so a directory found on coming back replaces what the user
    // had typed.
    velt::wizard::DetectGameDirectories(*m_installDirText, *m_docsDirText, Texts,
                                        m_presetDirectories);
}

void CheckWizard::RunCheck()
{
    // The fields are read here, before the run starts: the work runs on the engine's thread, where
    // it must not touch the controls, so it gets its own copies of both paths and of the log
    // file's name.
    const auto installDir = velt::wizard::PathFromField(m_installDirText->GetValue());
    const auto documentsDir = velt::wizard::PathFromField(m_docsDirText->GetValue());
    m_logRun->Start([installDir, documentsDir, logFile = m_logFile](InstallLog& log) {
        CheckInstallation(installDir, documentsDir, log);
        // Written only after the check has returned; if the check throws, no file is written.
        if (!logFile.empty())
            WriteLogFile(logFile, log);
    }, m_logFile.empty() ? LogDocument::NotKept : LogDocument::Kept);
}
