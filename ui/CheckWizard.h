// The check wizard the application runs for "--mode check": it detects the game's directories,
// lets the user correct them, and shows the report on the installation in its log view. It
// changes nothing on disk.
#pragma once

#include <filesystem>
#include <memory>

#include <velt/Installer.h>

#include "DirectoryPage.h"
#include "LogPageRun.h"
#include "UI_CheckWizard.h"

class CheckWizard : public UI_CheckWizard
{
public:
    // The flags are kept for the application's sake; a check changes nothing whatever they say.
    explicit CheckWizard(InstallFlags flags);
    ~CheckWizard() override;

    const InstallFlags m_flags;

    // Directories from the command line, filled in instead of the detected ones.
    void SetPresetDirectories(const velt::wizard::PresetDirectories& presets);
    // A file that receives each report's document as well as the report page.
    void SetLogFile(const std::filesystem::path& file);

protected:
    void OnWizardPageChanging(wxWizardEvent& event) override;
    void OnWizardPageShown(wxWizardEvent& event) override;
    void OnChooseInstallDir(wxCommandEvent& event) override;
    void OnChooseDocumentsDir(wxCommandEvent& event) override;

private:
    void DetectDirectories();
    void RunCheck();

    wxWizardPageSimple* m_directoriesPage;
    wxWizardPageSimple* m_reportPage;
    // The check behind the report page; waits for a check still going when the wizard goes.
    std::unique_ptr<velt::wizard::LogPageRun> m_logRun;
    velt::wizard::PresetDirectories m_presetDirectories;
    std::filesystem::path m_logFile;
};
