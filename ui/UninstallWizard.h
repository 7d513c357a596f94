// The uninstall wizard the application runs: it detects the game's directories, lets the user
// correct and confirm them, and removes VELT from them into its log page.
#pragma once

#include <memory>

#include <velt/Installer.h>

#include "DirectoryPage.h"
#include "LogPageRun.h"
#include "UI_UninstallWizard.h"

class UninstallWizard : public UI_UninstallWizard
{
public:
    explicit UninstallWizard(InstallFlags flags);
    ~UninstallWizard() override;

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

private:
    void DetectDirectories();
    bool ValidateDirectories();
    void RunUninstall();

    wxWizardPageSimple* m_directoriesPage;
    wxWizardPageSimple* m_logPage;
    // The engine's run behind the log page; waits for a run still going when the wizard goes.
    std::unique_ptr<velt::wizard::LogPageRun> m_logRun;
    velt::wizard::PresetDirectories m_presetDirectories;
    std::filesystem::path m_logFile;
};
