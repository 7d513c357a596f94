#include "VELTInstaller.h"

#include <wx/cmdline.h>
#include <wx/msgdlg.h>

#include <velt/LogFile.h>

#include "CommandLine.h"
#include "ModePrompt.h"
#include "PackagePrompt.h"
#include "PackageSearch.h"
#include "ToolkitCommandLine.h"

namespace fs = std::filesystem;

namespace
{

template <typename Wizard, typename Setup>
void RunAndDelete(OwnedWindow<Wizard>& wizard, InstallFlags flags, const Setup& setup)
{
    wizard.Reset(new Wizard(flags));
    wizard->SetPresetDirectories(setup.presets);
    if (setup.logFile)
        wizard->SetLogFile(*setup.logFile);
    wizard->RunWizard(wizard->m_wizardPages.front());
    wizard.Reset();
}

} // namespace

// The members delete a wizard that an exception left behind.
VELTInstaller::~VELTInstaller() = default;

bool VELTInstaller::OnInit()
{
    return wxApp::OnInit();
}

void VELTInstaller::OnInitCmdLine(wxCmdLineParser& parser)
{
    wxApp::OnInitCmdLine(parser);
    AddInstallerOptions(parser);
}

bool VELTInstaller::OnCmdLineParsed(wxCmdLineParser& parser)
{
    if (!wxApp::OnCmdLineParsed(parser))
        return false;

    if (!SetUpWizard(parser))
        return false;

    RunChoice choice = ReadCommandLine(FoundBy(parser));
    if (choice.mode == RunMode::None)
        choice.mode = AskForMode();
    // Declining to name the package ends the run as the wizard's Cancel would.
    if (choice.mode != RunMode::None && !SettlePackageDir(choice.mode))
        choice.mode = RunMode::None;
    LaunchWizard(choice.mode, choice.flags);

    // With no main loop running this ends the process at once, with status -1, whether a
    // wizard ran or the prompt was cancelled.
    Exit();
    return true;
}

void VELTInstaller::LaunchWizard(RunMode mode, InstallFlags flags)
{
    switch (mode)
    {
    case RunMode::Install:
        RunAndDelete(m_installWizard, flags, m_wizardSetup);
        break;
    case RunMode::Uninstall:
        RunAndDelete(m_uninstallWizard, flags, m_wizardSetup);
        break;
    case RunMode::Check:
        RunAndDelete(m_checkWizard, flags, m_wizardSetup);
        break;
    case RunMode::None:
        break;
    }
}

fs::path VELTInstaller::ProgramFile() const
{
    return ThisProgramFile();
}

bool VELTInstaller::SettlePackageDir(RunMode& mode)
{
    if (m_givenPackageDir)
    {
        SetPackageDir(m_givenPackageDir);
        return true;
    }
    PackageSearch search = SearchForPackage(ProgramFile());
    // An uninstallation needs no package: the working directory stays the package folder then.
    if (!search.found && mode == RunMode::Install)
    {
        const PackageDirAnswer answer = AskForPackageDir(search.placesLooked);
        if (answer.checkInstead)
        {
            mode = RunMode::Check;
            return true;
        }
        if (!answer.folder)
            return false;
        search.found = answer.folder;
    }
    if (search.found)
        SetPackageDir(search.found);
    return true;
}

bool VELTInstaller::SetUpWizard(wxCmdLineParser& parser)
{
    const RunSettings settings = ReadRunSettings(FoundBy(parser));
    if (settings.force || settings.keepOptions || settings.fix)
    {
        // The wizard asks the user instead; the command line must not look as if it answered.
        wxMessageOutput::Get()->Printf("%s is only for --headless runs.",
                                       settings.force         ? "--force"
                                       : settings.keepOptions ? "--keep-options"
                                                              : "--fix");
        parser.Usage();
        return false;
    }
    if (settings.packageDir)
    {
        if (const auto problem = PackageDirProblem(*settings.packageDir))
        {
            wxMessageOutput::Get()->Printf("%s", wxString::FromUTF8(*problem));
            parser.Usage();
            return false;
        }
        m_givenPackageDir = settings.packageDir;
    }
    if (settings.logFile)
    {
        const auto problem = settings.logFile->empty()
                                 ? std::optional<std::string>("no file named")
                                 : LogFileProblem(*settings.logFile);
        if (problem)
        {
            wxMessageBox("The log cannot be written: " + wxString::FromUTF8(*problem) + ".",
                         "Log File", wxOK | wxICON_ERROR);
            return false;
        }
    }
    // An empty directory ("--game-dir=") names nothing; detection fills that field.
    const auto named = [](const std::optional<std::filesystem::path>& directory) {
        return directory && !directory->empty() ? directory : std::nullopt;
    };
    m_wizardSetup = {{named(settings.gameDir), named(settings.docsDir)}, settings.logFile};
    return true;
}
