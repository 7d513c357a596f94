// The uninstall wizard's pages: welcome, game directories, uninstallation log. This class only
// lays them out; the class derived from it gives them their behaviour.
#pragma once

#include "WizardBase.h"

class UI_UninstallWizard : public WizardBase
{
public:
    UI_UninstallWizard(wxWindow* parent, wxWindowID id, const wxString& title,
                       const wxBitmapBundle& bitmap, const wxPoint& pos, long style);
    ~UI_UninstallWizard() override;

protected:
    wxStaticText* m_welcomeTitle;
    wxStaticText* m_welcomeText;

private:
    void BuildWelcomePage(const wxFont& bold);
    void BuildDirectoriesPage(const wxFont& bold);
};
