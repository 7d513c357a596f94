// The check wizard the application runs for "--mode check": it detects the game's directories,
// lets the user correct them, and shows the report on the installation in its log view. The
// check changes nothing on disk; what it finds that can be fixed, "Fix" fixes on request, and
// the report that follows shows what is left.
#pragma once

#include <cstddef>

#include <velt/Installer.h>

#include "UI_CheckWizard.h"

class CheckWizard : public UI_CheckWizard
{
public:
    // The flags are kept for the application's sake; a check changes nothing whatever they say,
    // and a simulated fix changes nothing either.
    explicit CheckWizard(InstallFlags flags);
    ~CheckWizard() override;

protected:
    bool MayLeaveDirectoriesPage() override;
    void RunLogPage() override;
    void OnFix(wxCommandEvent& event) override;

private:
    // Shows "Fix" when the last report found something it can fix.
    void ShowFixWhenUseful();

    // What the last report found that can be fixed: written by the run on the engine's thread,
    // read on this one once the run is over.
    std::size_t m_fixable = 0;
};
