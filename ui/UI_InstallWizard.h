// The install wizard's pages: welcome, licence, game directories, installation log. This class
// only lays them out; the class derived from it gives them their behaviour.
#pragma once

#include "WizardBase.h"

class wxCheckBox;

class UI_InstallWizard : public WizardBase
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
    wxCheckBox* m_modifyOptionsCheck;
    wxStaticText* m_modifyOptionsText;

private:
    void BuildWelcomePage(const wxFont& bold);
    void BuildLicencePage(const wxFont& bold, const wxFont& smallPrint);
    void BuildDirectoriesPage(const wxFont& bold, const wxFont& normal);
};
