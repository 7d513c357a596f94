#include "VELTInstaller.h"

#include "CommandLine.h"
#include "ModePrompt.h"

namespace
{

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
