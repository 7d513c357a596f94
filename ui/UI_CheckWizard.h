// The check wizard's pages: the game directories, then the report with its "Fix" button. This
// class only lays them out; the class derived from it gives them their behaviour.
#pragma once

#include "WizardBase.h"

class UI_CheckWizard : public WizardBase
{
public:
    UI_CheckWizard(wxWindow* parent, wxWindowID id, const wxString& title,
                   const wxBitmapBundle& bitmap, const wxPoint& pos, long style);
    ~UI_CheckWizard() override;

protected:
    // Beside "Save Log..."; hidden until a report finds something it can fix.
    wxButton* m_fixButton;

    virtual void OnFix(wxCommandEvent& event) = 0;

private:
    void BuildDirectoriesPage(const wxFont& bold);
    void BuildReportPage(const wxFont& bold);
};
