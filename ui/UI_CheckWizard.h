// The check wizard's pages: the game directories, then the report. This class only lays them
// out; the class derived from it gives the four handlers their behaviour.
#pragma once

#include <vector>

#include <wx/wizard.h>

class wxButton;
class LogView;
class wxGauge;
class wxStaticLine;
class wxStaticText;
class wxTextCtrl;

class UI_CheckWizard : public wxWizard
{
public:
    UI_CheckWizard(wxWindow* parent, wxWindowID id, const wxString& title,
                   const wxBitmapBundle& bitmap, const wxPoint& pos, long style);
    ~UI_CheckWizard() override;

    // The pages in order; the wizard is started on the first. The window tree owns them.
    std::vector<wxWizardPageSimple*> m_wizardPages;

protected:
    wxStaticText* m_directoriesIntro;
    wxStaticLine* m_directoriesLine;
    wxStaticText* m_installDirLabel;
    wxTextCtrl* m_installDirText;
    wxButton* m_installDirButton;
    wxStaticText* m_docsDirLabel;
    wxTextCtrl* m_docsDirText;
    wxButton* m_docsDirButton;
    wxStaticText* m_logLabel;
    LogView* m_logView;
    wxStaticText* m_logStep;
    wxGauge* m_logProgress;
    wxButton* m_saveLogButton;

    virtual void OnWizardPageChanging(wxWizardEvent& event) = 0;
    virtual void OnWizardPageShown(wxWizardEvent& event) = 0;
    virtual void OnChooseInstallDir(wxCommandEvent& event) = 0;
    virtual void OnChooseDocumentsDir(wxCommandEvent& event) = 0;

private:
    wxWizardPageSimple* AddPage();
    void BuildDirectoriesPage(const wxFont& bold);
    void BuildReportPage(const wxFont& bold);
};
