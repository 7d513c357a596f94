// What the wizards have in common: a directories page with the game's two directories and
// their "Choose..." buttons, a log page whose run goes on behind a progress bar, directories
// and a log file from the command line. The layout class of each wizard builds its own pages
// from these pieces; its behaviour class says what its directories page asks before it is left
// and what runs on its log page.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/wizard.h>

#include <velt/Installer.h>

#include "DirectoryPage.h"
#include "LogPageRun.h"

class wxBoxSizer;
class wxButton;
class wxGauge;
class wxStaticLine;
class wxStaticText;
class wxTextCtrl;
class LogView;

class WizardBase : public wxWizard
{
public:
    ~WizardBase() override;

    // The pages in order; the wizard is started on the first. The window tree owns them.
    std::vector<wxWizardPageSimple*> m_wizardPages;

    // The flags the application handed over, Simulate or nothing; set once by the behaviour
    // class and open for the application to read back.
    InstallFlags m_flags = 0;

    // Directories from the command line, filled in instead of the detected ones.
    void SetPresetDirectories(const velt::wizard::PresetDirectories& presets);
    // A file that receives each run's log document as well as the log page.
    void SetLogFile(const std::filesystem::path& file);

protected:
    WizardBase();

    // ---- Layout, for the layout classes.

    // The two-step creation with the layout class's parameters, without size limits.
    void CreateWizard(wxWindow* parent, wxWindowID id, const wxString& title,
                      const wxBitmapBundle& bitmap, const wxPoint& pos, long style);
    wxWizardPageSimple* AddPage();

    // How a wizard's directories page places its labels and its two rows.
    struct DirectoriesPageStyle
    {
        int labelFlags;
        int rowItemFlags;
        int rowProportion;
    };
    // A new page's sizer holding the intro, a line, and the two labelled directory rows; the
    // layout class adds what else its page holds and finishes the page.
    wxBoxSizer* AddDirectoriesControls(wxWizardPageSimple* page, const wxString& intro,
                                       const wxString& chooseLabel, const wxFont& bold,
                                       const DirectoriesPageStyle& style);
    // The log page: its label, the log view, the current step, the progress bar and a row of
    // buttons with "Save Log..." (m_logButtons).
    void BuildLogPage(const wxString& label, const wxFont* labelFont, int labelFlags);
    // Centres the wizard, chains the pages and connects the four handlers.
    void ConnectPages();

    wxStaticText* m_directoriesIntro = nullptr;
    wxStaticLine* m_directoriesLine = nullptr;
    wxStaticText* m_installDirLabel = nullptr;
    wxTextCtrl* m_installDirText = nullptr;
    wxButton* m_installDirButton = nullptr;
    wxStaticText* m_docsDirLabel = nullptr;
    wxTextCtrl* m_docsDirText = nullptr;
    wxButton* m_docsDirButton = nullptr;
    wxStaticText* m_logLabel = nullptr;
    LogView* m_logView = nullptr;
    wxStaticText* m_logStep = nullptr;
    wxGauge* m_logProgress = nullptr;
    wxButton* m_saveLogButton = nullptr;
    wxBoxSizer* m_logButtons = nullptr;

    // ---- Behaviour, for the behaviour classes.

    // Called by the behaviour class's constructor once the pages are built: sizes the page
    // area and sets up the run behind the log page. `texts` must outlive the wizard.
    void SetUpBehaviour(InstallFlags flags, wxWizardPageSimple* directoriesPage,
                        wxWizardPageSimple* logPage, const velt::wizard::DirectoryPageTexts& texts,
                        std::string logFileName);

    virtual void OnWizardPageChanging(wxWizardEvent& event);
    virtual void OnWizardPageShown(wxWizardEvent& event);
    virtual void OnChooseInstallDir(wxCommandEvent& event);
    virtual void OnChooseDocumentsDir(wxCommandEvent& event);

    // Whether the directories page may be left forward; by default both fields filled, the
    // confirmation answered and the game closed (ConfirmGameDirectories).
    virtual bool MayLeaveDirectoriesPage();
    // When there is a Windows machine to look at, fills the fields (FillDetectedDirectories).
    virtual void DetectDirectories();
    // Puts the presets, or what the engine's finders find, into the fields.
    void FillDetectedDirectories();
    // What the log page runs each time it is shown; it calls StartRun.
    virtual void RunLogPage() = 0;

    using Work = velt::wizard::LogPageRun::Work;
    // Starts `work` on the engine's thread into a new log document below the view's earlier
    // ones; the log file, when one is set, receives the document too, also when the work
    // throws. `finished` runs on this thread once the run is over, before a failure is shown.
    void StartRun(Work work, std::function<void()> finished = {});
    bool IsRunning() const;

    std::filesystem::path InstallDirFromField() const;
    std::filesystem::path DocumentsDirFromField() const;

    wxWizardPageSimple* m_directoriesPage = nullptr;
    wxWizardPageSimple* m_logPage = nullptr;

private:
    const velt::wizard::DirectoryPageTexts* m_texts = nullptr;
    // The engine's run behind the log page; waits for a run still going when the wizard goes.
    std::unique_ptr<velt::wizard::LogPageRun> m_logRun;
    velt::wizard::PresetDirectories m_presetDirectories;
    std::filesystem::path m_logFile;
};
