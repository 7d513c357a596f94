// The uninstall wizard the application runs: it detects the game's directories, lets the user
// correct and confirm them, and removes VELT from them into its log page.
#pragma once

#include <velt/Installer.h>

#include "UI_UninstallWizard.h"

class UninstallWizard : public UI_UninstallWizard
{
public:
    explicit UninstallWizard(InstallFlags flags);
    ~UninstallWizard() override;

protected:
    void RunLogPage() override;
};
