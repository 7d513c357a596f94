#include "VELTInstaller.h"

#include <cstdlib>

#include "CommandLine.h"
#include "ModePrompt.h"

namespace
{

// The exit status of help and of a malformed command line.
constexpr int CommandLineRefusedStatus = 255;

template <typename Wizard>
void RunAndDelete(OwnedWindow<Wizard>& wizard, InstallFlags flags)
{
    wizard.Reset(new Wizard(flags));
    wizard->RunWizard(wizard->m_wizardPages.front());
    wizard.Reset();
}

} // namespace

// The members delete a wizard that an exception left behind.
VELTInstaller::~VELTInstaller() = default;

bool VELTInstaller::OnInit()
{
    if (wxApp::OnInit())
        return true;
    // Help or a malformed command line; the toolkit has shown the usage. Its entry point would
    // now return -1, which a POSIX system reports as 255 but Windows passes on whole, as
    // 0xffffffff: the status is set here so that it is 255 on both.
    std::exit(CommandLineRefusedStatus);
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

    RunChoice choice = ReadCommandLine(parser);
    if (choice.mode == RunMode::None)
        choice.mode = AskForMode();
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
        RunAndDelete(m_installWizard, flags);
        break;
    case RunMode::Uninstall:
        RunAndDelete(m_uninstallWizard, flags);
        break;
    case RunMode::None:
        break;
    }
}
