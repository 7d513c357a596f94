/*
 * Leads the user from the welcome page to a finished installation, driven by the toolkit's page
 * events. Showing the directories page checks the machine and its Direct3D 11 support and fills
 * the two fields; leaving it forward needs a complete form, the user's consent and no run or game
 * in the way; showing the log page starts the installation through m_logRun. Work done in the
 * event handlers goes through RunReportingFailure, so an engine exception ends in an error box.
 * Presets and the log file have to be set before the page that uses them is shown.
 */
#include "InstallWizard.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <velt/LogFile.h>
#include <velt/Version.h>

#include "DirectoryPage.h"
#include "HandlerFailure.h"
#include "LogView.h"
#include "PageLayout.h"

namespace
{

constexpr int MajorVersion = VELT_VERSION_MAJOR;
constexpr int MinorVersion = VELT_VERSION_MINOR;

// Asked by DetectDirectories before any directory is looked for; No ends the program.
const velt::wizard::Question D3D11Unsupported{
    "D3D11 Unsupported",
    "Your system does not support Direct3D 11.\n\nThis version of VELT requires the Sims 4 to "
    "be run in DirectX 11 mode, which your system does not support. There is a DirectX 9 "
    "version of VELT, but it has been depreciated and is no longer being updated. Find it on "
    "Patreon or Lover's Lab.\n\nContinue with installation anyway?"};

// The entries are matched to DirectoryPageTexts by position alone. Two neighbours of the same
// type, such as the last two questions, could be swapped without a compiler error, and the wrong
// box would then appear.
const velt::wizard::DirectoryPageTexts Texts{
    {"Can't Find Install Directory",
     "Unable to Determine Sins 4 Directory.\n\nThe installer was unable to determine your Sims "
     "4 installation directory. Please choose your installation directory before continuing.",
     wxICON_INFORMATION},
    {"No Docs Dir?",
     "Unable to Determine Sims 4 Documents Directory.\n\nThe installer was unable to find your "
     "Sims 4 documents directory. This is usually at \"[USER_NAME]\\Electronic Arts\\The Sims "
     "4\\\", but that location doesen't appear to exist.\n\nPlease choose your Sims 4 documents "
     "directory before continuing.",
     wxOK | wxCENTRE},
    {"Form Incomplete",
     "Missing Directories.\n\nPlease choose your Sims 4 installation directory and Sims 4 "
     "documents directories before continuing.",
     wxICON_ERROR},
    {"Continue Installation?",
     "Remember, VELT is Experimental Software!\n\nUse at your own risk. Talmere or anyone "
     "involved in the development of VELT is not liable for any damage done to your computer. "
     "Backup your save games and save early and often.\n\n"},
    {"Sims 4 Install Directory?",
     "Invalid Sims 4 Directory?\n\nThe directory you have chosen does not appear to be a valid "
     "Sims 4 installation directory.\n\nVELT will NOT work if you don't put the files in the "
     "correct location.\n\nContinue anyway?"},
    {"What's up with the docs, doc?",
     "Invalid Documents Directory?\n\nThe directory you have chosen does not appear to be a "
     "valid Sims 4 documents directory.\n\nContinue anyway?"},
};

} // namespace

// The pages are picked by position, so a page added or moved before the log page in
// UI_InstallWizard means changing the indexes 2 and 3 as well.
InstallWizard::InstallWizard(InstallFlags flags)
    : UI_InstallWizard(nullptr, wxID_ANY, "VELT Install Wizard", wxNullBitmap, wxDefaultPosition,
                       wxDEFAULT_DIALOG_STYLE | wxDIALOG_NO_PARENT),
      m_flags(flags),
      m_directoriesPage(m_wizardPages[2]),
      m_logPage(m_wizardPages[3])
{
    velt::wizard::SizePageArea(*this, m_wizardPages, m_directoriesPage);
    m_logRun = std::make_unique<velt::wizard::LogPageRun>(
        *this,
        velt::wizard::LogPageControls{*m_logView, *m_logStep, *m_logProgress, *m_saveLogButton},
        "VELT-install-log.html");

    m_welcomeTitle->SetLabel(wxString::Format("Welcome to the VELT Installation Wizard v%d.%d",
                                              MajorVersion, MinorVersion));

    // Resizing only lays the wizard out again; the dialog's own size handling is not wanted.
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { Layout(); });
}

InstallWizard::~InstallWizard() = default;

void InstallWizard::OnWizardPageChanging(wxWizardEvent& event)
{
    // Only the step forward from the directories page is checked; going back must work with an
    // incomplete form.
    if (event.GetPage() != m_directoriesPage || !event.GetDirection())
        return;

    // Stays false when the validation throws, so a failure vetoes the page change just as a
    // refusal does.
    bool mayLeave = false;
    velt::wizard::RunReportingFailure([&] { mayLeave = ValidateDirectories(); });
    if (!mayLeave)
        event.Veto();
}

void InstallWizard::OnWizardPageShown(wxWizardEvent& event)
{
    velt::wizard::RunReportingFailure([&] {
        if (event.GetPage() == m_directoriesPage)
            DetectDirectories();
        else if (event.GetPage() == m_logPage)
            RunInstall();
    });
}

void InstallWizard::OnChooseInstallDir(wxCommandEvent&)
{
    velt::wizard::RunReportingFailure(
        [&] { velt::wizard::ChooseInstallDir(*this, *m_installDirText, Texts); });
}

void InstallWizard::OnChooseDocumentsDir(wxCommandEvent&)
{
    velt::wizard::RunReportingFailure(
        [&] { velt::wizard::ChooseDocumentsDir(*this, *m_docsDirText, Texts); });
}

void InstallWizard::SetPresetDirectories(const velt::wizard::PresetDirectories& presets)
{
    m_presetDirectories = presets;
}

void InstallWizard::SetLogFile(const std::filesystem::path& file)
{
    m_logFile = file;
}

// Virtual, so a derived class can replace the way the program ends. Callers must return straight
// afterwards, because control comes back to them.
void InstallWizard::ExitProgram()
{
    wxTheApp->Exit();
}

void InstallWizard::DetectDirectories()
{
    if (!velt::wizard::CheckWindowsMachine())
        return;
    // The question is put only when support is missing, and any answer but No carries on to the
    // detection.
    if (!CheckD3D11Support() && velt::wizard::Ask(*this, D3D11Unsupported) == wxID_NO)
    {
        ExitProgram();
        return;
    }
    // Runs at each showing of the page: a directory found, or a preset one, replaces the field's
    // text, while one not found leaves it alone.
    velt::wizard::DetectGameDirectories(*m_installDirText, *m_docsDirText, Texts,
                                        m_presetDirectories);
}

bool InstallWizard::ValidateDirectories()
{
    // The checks stop at the first refusal: an empty field means that no confirmation is asked.
    // m_flags matters because a simulated run may go ahead while the game is open.
    return velt::wizard::ConfirmGameDirectories(*this, *m_installDirText, *m_docsDirText, Texts,
                                                m_flags);
}

void InstallWizard::RunInstall()
{
    // A copy, so the check box counts for this run only: ticked, then unticked after going back,
    // it leaves no trace in m_flags. The box can only add the option; a flag already in m_flags
    // stays set.
    InstallFlags flags = m_flags;
    if (m_modifyOptionsCheck->GetValue())
        flags |= ModifyGameOptions;

    const auto documentsDir = velt::wizard::PathFromField(m_docsDirText->GetValue());
    const auto installDir = velt::wizard::PathFromField(m_installDirText->GetValue());
    // Everything is captured by value, since the work outlives this method and must not read the
    // controls or the wizard's members while it runs.
    m_logRun->Start([installDir, documentsDir, flags, logFile = m_logFile](InstallLog& log) {
        InstallMod(installDir, documentsDir, flags, log);
        // Reached only when InstallMod returns; an exception from it skips the log file.
        if (!logFile.empty())
            WriteLogFile(logFile, log);
    }, m_logFile.empty() ? LogDocument::NotKept : LogDocument::Kept);
}
