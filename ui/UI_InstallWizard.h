// The install wizard's pages: welcome, licence, game directories, installation log. This class
// only lays them out; the class derived from it gives the four handlers their behaviour.
#pragma once

#include <vector>

#include <wx/wizard.h>

class wxButton;
class wxCheckBox;
class LogView;
class wxGauge;
class wxStaticLine;
class wxStaticText;
class wxTextCtrl;

class UI_InstallWizard : public wxWizard
{
public:
    UI_InstallWizard(wxWindow* parent, wxWindowID id, const wxString& title,
                     const wxBitmapBundle& bitmap, const wxPoint& pos, long style);
    ~UI_InstallWizard() override;

protected:
    wxStaticText* m_welcomeTitle;
    wxStaticText* m_welcomeText;
    wxStaticText* m_riskWarning;
    wxStaticText* m_modNotice;
    wxStaticText* m_licenceHeading;
    wxStaticText* m_licenceText;
    wxStaticText* m_formalityNote;
    wxStaticText* m_directoriesIntro;
    wxStaticLine* m_directoriesLine;
    wxStaticText* m_installDirLabel;
    wxTextCtrl* m_installDirText;
    wxButton* m_installDirButton;
    wxStaticText* m_docsDirLabel;
    wxTextCtrl* m_docsDirText;
    wxButton* m_docsDirButton;
    wxCheckBox* m_modifyOptionsCheck;
    wxStaticText* m_modifyOptionsText;
    wxStaticText* m_logLabel;
    LogView* m_logView;
    wxStaticText* m_logStep;
    wxGauge* m_logProgress;
    wxButton* m_saveLogButton;

public:
    // The pages in order; the wizard is started on the first. The window tree owns them.
    std::vector<wxWizardPageSimple*> m_wizardPages;

protected:
    virtual void OnWizardPageChanging(wxWizardEvent& event) = 0;
    virtual void OnWizardPageShown(wxWizardEvent& event) = 0;
    virtual void OnChooseInstallDir(wxCommandEvent& event) = 0;
    virtual void OnChooseDocumentsDir(wxCommandEvent& event) = 0;

private:
    wxWizardPageSimple* AddPage();
    void BuildWelcomePage(const wxFont& bold);
    void BuildLicencePage(const wxFont& bold, const wxFont& smallPrint);
    void BuildDirectoriesPage(const wxFont& bold, const wxFont& normal);
    void BuildLogPage(const wxFont& bold);
};
