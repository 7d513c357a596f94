// The install wizard the application runs: it detects the game's directories, lets the user
// correct and confirm them, and runs the installation into its log page.
#pragma once

#include <memory>

#include <velt/Installer.h>

#include "DirectoryPage.h"
#include "LogPageRun.h"
#include "UI_InstallWizard.h"

class InstallWizard : public UI_InstallWizard
{
public:
    explicit InstallWizard(InstallFlags flags);
    ~InstallWizard() override;

    // The flags the application handed over, Simulate or nothing; open for it to read back.
    const InstallFlags m_flags;

    // Directories from the command line, filled in instead of the detected ones.
    void SetPresetDirectories(const velt::wizard::PresetDirectories& presets);
    // A file that receives each run's log document as well as the log page.
    void SetLogFile(const std::filesystem::path& file);

protected:
    void OnWizardPageChanging(wxWizardEvent& event) override;
    void OnWizardPageShown(wxWizardEvent& event) override;
    void OnChooseInstallDir(wxCommandEvent& event) override;
    void OnChooseDocumentsDir(wxCommandEvent& event) override;

    // Ends the program at once; called when the user declines to go on without Direct3D 11.
    // Tests replace it to see the request without ending their own process.
    virtual void ExitProgram();

private:
    void DetectDirectories();
    bool ValidateDirectories();
    void RunInstall();

    wxWizardPageSimple* m_directoriesPage;
    wxWizardPageSimple* m_logPage;
    // The engine's run behind the log page; waits for a run still going when the wizard goes.
    std::unique_ptr<velt::wizard::LogPageRun> m_logRun;
    velt::wizard::PresetDirectories m_presetDirectories;
    std::filesystem::path m_logFile;
};
