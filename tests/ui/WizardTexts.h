// The boxes each wizard shows about its directories, as the user must see them. A plain box's
// style is the one the dialog holds: the toolkit adds the OK button, and the information icon
// where none is given.
#pragma once

#include <string>

struct ExpectedBox
{
    std::string caption;
    std::string message;
    long style;
};

struct DirectoryBoxes
{
    ExpectedBox installDirNotFound;
    ExpectedBox documentsDirNotFound;
    ExpectedBox formIncomplete;
    ExpectedBox confirmation;
    ExpectedBox invalidInstallDir;
    ExpectedBox invalidDocumentsDir;
};

extern const DirectoryBoxes InstallWizardBoxes;
extern const DirectoryBoxes UninstallWizardBoxes;
extern const ExpectedBox D3D11UnsupportedBox;
extern const ExpectedBox GameRunningBox;
extern const ExpectedBox AnotherRunBox;

extern const std::string InstallDirPrompt;
extern const std::string DocumentsDirPrompt;
