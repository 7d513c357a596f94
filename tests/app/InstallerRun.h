// The application object started inside the test program, with a command line of the test's.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/log.h>

#include "VELTInstaller.h"

// The real start-up, minus the end of the process: the toolkit's Exit would end the test
// program, so it is counted instead.
class InstallerUnderTest : public VELTInstaller
{
public:
    int exitCalls = 0;
    // Where the program counts as started from; empty: the test program.
    std::filesystem::path programFile;

    void Exit() override { ++exitCalls; }
    std::filesystem::path ProgramFile() const override
    {
        return programFile.empty() ? VELTInstaller::ProgramFile() : programFile;
    }

    using VELTInstaller::LaunchWizard;
    using VELTInstaller::m_wizardSetup;
};

// Constructing an application object makes it the toolkit's current one; the test program's
// own stays current here, before and after the object under test lives. The "verbose" switch
// turns on the toolkit's verbose logging for the whole process, and the start-up settles the
// engine's package folder; both are put back.
class InstallerRun
{
public:
    explicit InstallerRun(const std::vector<std::string>& arguments = {})
    {
        wxAppConsole::SetInstance(m_testProgram.app);
        std::vector<const char*> argv{"velt-installer"};
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        m_installer.argc = static_cast<int>(argv.size());
        m_installer.argv.Init(m_installer.argc, argv.data());
    }

    // The toolkit's start-up call, as the program's entry point makes it.
    bool Start() { return m_installer.OnInit(); }

    InstallerUnderTest& Installer() { return m_installer; }

private:
    struct KeepCurrentApp
    {
        wxAppConsole* app = wxAppConsole::GetInstance();
        bool verbose = wxLog::GetVerbose();
        ~KeepCurrentApp()
        {
            wxAppConsole::SetInstance(app);
            wxLog::SetVerbose(verbose);
            SetPackageDir(std::nullopt);
        }
    };

    // Declared first so that it restores the test program's object after the one under test
    // has gone.
    KeepCurrentApp m_testProgram;
    InstallerUnderTest m_installer;
};
