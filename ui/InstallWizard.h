// The install wizard the application runs: it detects the game's directories, lets the user
// correct and confirm them, and runs the installation into its log page.
#pragma once

#include <velt/Installer.h>

#include "UI_InstallWizard.h"

class InstallWizard : public UI_InstallWizard
{
public:
    explicit InstallWizard(InstallFlags flags);
    ~InstallWizard() override;

protected:
    // Ends the program at once; called when the user declines to go on without Direct3D 11.
    // Tests replace it to see the request without ending their own process.
    virtual void ExitProgram();

    void DetectDirectories() override;
    void RunLogPage() override;
};
