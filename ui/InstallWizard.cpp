#include "InstallWizard.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>

#include <velt/Version.h>

#include "DirectoryPage.h"

namespace
{

constexpr int MajorVersion = VELT_VERSION_MAJOR;
constexpr int MinorVersion = VELT_VERSION_MINOR;

const velt::wizard::Question D3D11Unsupported{
    "D3D11 Unsupported",
    "Your system does not support Direct3D 11.\n\nThis version of VELT requires the Sims 4 to "
    "be run in DirectX 11 mode, which your system does not support. There is a DirectX 9 "
    "version of VELT, but it has been depreciated and is no longer being updated. Find it on "
    "Patreon or Lover's Lab.\n\nContinue with installation anyway?"};

const velt::wizard::DirectoryPageTexts Texts{
    {"Can't Find Install Directory",
     "Unable to Determine Sins 4 Directory.\n\nThe installer was unable to determine your Sims "
     "4 installation directory. Please choose your installation directory before continuing.",
     wxICON_INFORMATION},
    {"No Docs Dir?",
     "Unable to Determine Sims 4 Documents Directory.\n\nThe installer was unable to find your "
     "Sims 4 documents directory. This is usually at \"[USER_NAME]\\Electronic Arts\\The Sims "
     "4\\\", but that location doesen't appear to exist.\n\nPlease choose your Sims 4 documents "
     "directory before continuing.",
     wxOK | wxCENTRE},
    {"Form Incomplete",
     "Missing Directories.\n\nPlease choose your Sims 4 installation directory and Sims 4 "
     "documents directories before continuing.",
     wxICON_ERROR},
    {"Continue Installation?",
     "Remember, VELT is Experimental Software!\n\nUse at your own risk. Talmere or anyone "
     "involved in the development of VELT is not liable for any damage done to your computer. "
     "Backup your save games and save early and often.\n\n"},
    {"Sims 4 Install Directory?",
     "Invalid Sims 4 Directory?\n\nThe directory you have chosen does not appear to be a valid "
     "Sims 4 installation directory.\n\nVELT will NOT work if you don't put the files in the "
     "correct location.\n\nContinue anyway?"},
    {"What's up with the docs, doc?",
     "Invalid Documents Directory?\n\nThe directory you have chosen does not appear to be a "
     "valid Sims 4 documents directory.\n\nContinue anyway?"},
};

} // namespace

InstallWizard::InstallWizard(InstallFlags flags)
    : UI_InstallWizard(nullptr, wxID_ANY, "VELT Install Wizard", wxNullBitmap, wxDefaultPosition,
                       wxDEFAULT_DIALOG_STYLE | wxDIALOG_NO_PARENT)
{
    SetUpBehaviour(flags, m_wizardPages[2], m_wizardPages[3], Texts, "VELT-install-log.html");

    m_welcomeTitle->SetLabel(wxString::Format("Welcome to the VELT Installation Wizard v%d.%d",
                                              MajorVersion, MinorVersion));

    // Resizing only lays the wizard out again; the dialog's own size handling is not wanted.
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { Layout(); });
}

InstallWizard::~InstallWizard() = default;

void InstallWizard::ExitProgram()
{
    wxTheApp->Exit();
}

void InstallWizard::DetectDirectories()
{
    if (!velt::wizard::CheckWindowsMachine())
        return;
    if (!CheckD3D11Support() && velt::wizard::Ask(*this, D3D11Unsupported) == wxID_NO)
    {
        ExitProgram();
        return;
    }
    FillDetectedDirectories();
}

void InstallWizard::RunLogPage()
{
    InstallFlags flags = m_flags;
    if (m_modifyOptionsCheck->GetValue())
        flags |= ModifyGameOptions;

    StartRun([installDir = InstallDirFromField(), documentsDir = DocumentsDirFromField(),
              flags](InstallLog& log) { InstallMod(installDir, documentsDir, flags, log); });
}
