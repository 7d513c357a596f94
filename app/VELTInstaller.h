// The application object. Its whole run happens inside the toolkit's start-up call: read the
// command line, settle the mode (asking when the command line does not), run one wizard and
// end the process. The toolkit's main loop is never entered.
#pragma once

#include <filesystem>
#include <optional>

#include <wx/app.h>

#include "CheckWizard.h"
#include "DirectoryPage.h"
#include "InstallWizard.h"
#include "OwnedWindow.h"
#include "RunChoice.h"
#include "UninstallWizard.h"

class VELTInstaller : public wxApp
{
public:
    ~VELTInstaller() override;

    bool OnInit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    // Once the command line is accepted this ends the process through Exit() and does not
    // return to the toolkit.
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

protected:
    // Creates the wizard of the mode with the flags, runs it modally from its first page and
    // deletes it. No mode: nothing happens.
    void LaunchWizard(RunMode mode, InstallFlags flags);

    // What the command line hands the wizard besides the flags: directories that replace the
    // detection, and a file for the log.
    struct WizardSetup
    {
        velt::wizard::PresetDirectories presets;
        std::optional<std::filesystem::path> logFile;
    };
    WizardSetup m_wizardSetup;

    // The file the program runs from, whose folder may hold the package.
    virtual std::filesystem::path ProgramFile() const;

private:
    // Takes the command line's entries for the wizard into m_wizardSetup. False, after telling
    // the user why, when the command line asks for something the wizard cannot do.
    bool SetUpWizard(wxCmdLineParser& parser);

    // Settles the folder the engine takes the package from: the command line's, else the
    // first folder looked in that holds one. An installation without one asks the player for
    // it, or turns into a check when the player asks for that; false when the player cancels.
    bool SettlePackageDir(RunMode& mode);
    std::optional<std::filesystem::path> m_givenPackageDir;

    OwnedWindow<InstallWizard> m_installWizard;
    OwnedWindow<UninstallWizard> m_uninstallWizard;
    OwnedWindow<CheckWizard> m_checkWizard;
};
