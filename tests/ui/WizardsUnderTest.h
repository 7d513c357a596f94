// The real wizards with their controls open to the tests. The install wizard's request to end
// the program is counted instead of ending the test program.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "InstallWizard.h"
#include "LogView.h"
#include "UninstallWizard.h"

// Opens the protected controls through using-declarations, which change only their access: the
// tests reach the very objects the wizard works with, and the constructors are inherited as they
// are. A control renamed or dropped in UI_InstallWizard stops this class from compiling.
class InstallWizardUnderTest : public InstallWizard
{
public:
    using InstallWizard::InstallWizard;

    using UI_InstallWizard::m_welcomeTitle;
    using UI_InstallWizard::m_welcomeText;
    using UI_InstallWizard::m_riskWarning;
    using UI_InstallWizard::m_modNotice;
    using UI_InstallWizard::m_licenceHeading;
    using UI_InstallWizard::m_licenceText;
    using UI_InstallWizard::m_formalityNote;
    using UI_InstallWizard::m_directoriesIntro;
    using UI_InstallWizard::m_directoriesLine;
    using UI_InstallWizard::m_installDirLabel;
    using UI_InstallWizard::m_installDirText;
    using UI_InstallWizard::m_installDirButton;
    using UI_InstallWizard::m_docsDirLabel;
    using UI_InstallWizard::m_docsDirText;
    using UI_InstallWizard::m_docsDirButton;
    using UI_InstallWizard::m_modifyOptionsCheck;
    using UI_InstallWizard::m_modifyOptionsText;
    using UI_InstallWizard::m_logLabel;
    using UI_InstallWizard::m_logView;
    using UI_InstallWizard::m_logStep;
    using UI_InstallWizard::m_logProgress;
    using UI_InstallWizard::m_saveLogButton;

    // Starts at 0 for each wizard. Answering No to the Direct3D 11 question once brings it to 1,
    // and Yes leaves it at 0.
    int exitRequests = 0;

protected:
    // Returns to its caller, so the wizard lives on after the request. DetectDirectories returns
    // right after this call, which is why the directory fields stay unfilled in that case.
    void ExitProgram() override { ++exitRequests; }
};

// Differs from the real wizard only in what is accessible: it overrides nothing and adds no state,
// so what a test sees is UninstallWizard's own behaviour.
class UninstallWizardUnderTest : public UninstallWizard
{
public:
    using UninstallWizard::UninstallWizard;

    using UI_UninstallWizard::m_welcomeTitle;
    using UI_UninstallWizard::m_welcomeText;
    using UI_UninstallWizard::m_directoriesIntro;
    using UI_UninstallWizard::m_directoriesLine;
    using UI_UninstallWizard::m_installDirLabel;
    using UI_UninstallWizard::m_installDirText;
    using UI_UninstallWizard::m_installDirButton;
    using UI_UninstallWizard::m_docsDirLabel;
    using UI_UninstallWizard::m_docsDirText;
    using UI_UninstallWizard::m_docsDirButton;
    using UI_UninstallWizard::m_logLabel;
    using UI_UninstallWizard::m_logView;
    using UI_UninstallWizard::m_logStep;
    using UI_UninstallWizard::m_logProgress;
    using UI_UninstallWizard::m_saveLogButton;
};
