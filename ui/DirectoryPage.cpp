#include "DirectoryPage.h"

#include <functional>
#include <optional>
#include <string>

#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <velt/Installer.h>

namespace fs = std::filesystem;

namespace velt::wizard
{

namespace
{

using DirectoryTest = bool (*)(const fs::path&);

// While the game runs it holds VELT's files open, and on Windows they can be neither replaced
// nor deleted; the engine would refuse the run.
const char* const GameRunningCaption = "The Sims 4 is running";
const char* const GameRunningMessage =
    "The Sims 4 is running.\n\nPlease close the game before you go on: while it runs, it keeps "
    "VELT's files open, and they can't be replaced or removed.\n\nClose The Sims 4, then click "
    "\"Retry\".";

// Two runs on the same folders would take each other's files for leftovers; the engine would
// refuse the second.
const char* const AnotherRunCaption = "The installer is already running";
const char* const AnotherRunMessage =
    "Another run of the installer is working on these folders.\n\nWait until it has finished, "
    "then click \"Retry\".";

// Asks with Retry and Cancel while `busy` says so; false once the player cancels.
bool WaitWhile(wxWindow& wizard, const std::function<bool()>& busy, const char* message,
               const char* caption)
{
    while (busy())
    {
        wxMessageDialog box(&wizard, message, caption, wxOK | wxCANCEL | wxICON_WARNING);
        box.SetOKCancelLabels("Retry", "Cancel");
        if (box.ShowModal() != wxID_OK)
            return false;
    }
    return true;
}

void Show(const Notice& notice)
{
    wxMessageBox(notice.message, notice.caption, notice.style);
}

void FillDetected(wxTextCtrl& field, const std::optional<fs::path>& found, const Notice& notFound)
{
    if (found)
        field.SetValue(FieldFromPath(*found));
    else
        Show(notFound);
}

void ChooseDirectory(wxWindow& wizard, wxTextCtrl& field, const char* prompt,
                     DirectoryTest looksRight, const Question& whenItDoesNot)
{
    // No wxDD_CHANGE_DIR: the installation takes its package from the working directory.
    wxDirDialog chooser(&wizard, prompt, wxEmptyString, wxDD_DEFAULT_STYLE, wxDefaultPosition,
                        wxDefaultSize, wxDirDialogNameStr);
    if (chooser.ShowModal() == wxID_CANCEL)
        return;

    const fs::path chosen = PathFromField(chooser.GetPath());
    if (looksRight(chosen) || Ask(wizard, whenItDoesNot) == wxID_YES)
        field.SetValue(FieldFromPath(chosen));
}

} // namespace

fs::path PathFromField(const wxString& text)
{
    return PathFromUserText(text.utf8_string());
}

wxString MissingMachineMessage(const std::vector<std::string>& placesLooked)
{
    wxString message = "Unable to Find a Wine Prefix.\n\nThe Sims 4 runs inside a Wine or Proton "
                       "prefix, and the installer found none. It looked at:\n";
    for (const std::string& place : placesLooked)
        message += "\n    " + wxString::FromUTF8(place);
    message += "\n\nStart the installer with WINEPREFIX set to the game's prefix "
               "(WINEPREFIX=/path/to/prefix velt-installer), or run the game once through Steam "
               "so that its Proton prefix exists, then open the installer again. You can also "
               "choose both directories yourself.";
    return message;
}

bool CheckWindowsMachine()
{
    const WindowsMachineSearch machine = FindWindowsMachine();
    if (machine.found)
        return true;
    wxMessageBox(MissingMachineMessage(machine.placesLooked), MissingMachineCaption,
                 wxICON_ERROR);
    return false;
}

wxString FieldFromPath(const fs::path& path)
{
    const std::string utf8 = PathText(path);
    wxString text = wxString::FromUTF8(utf8);
    // A name that is not UTF-8 is shown in the system's narrow encoding instead.
    if (text.empty() && !utf8.empty())
        text = wxString(path.string());
    return text;
}

int Ask(wxWindow& wizard, const Question& question)
{
    wxMessageDialog box(&wizard, question.message, question.caption, wxYES_NO);
    return box.ShowModal();
}

void DetectGameDirectories(wxTextCtrl& installDirField, wxTextCtrl& documentsDirField,
                           const DirectoryPageTexts& texts, const PresetDirectories& presets)
{
    FillDetected(installDirField, presets.install ? presets.install : FindGameInstallDir(),
                 texts.installDirNotFound);
    FillDetected(documentsDirField, presets.documents ? presets.documents : FindGameDocumentsDir(),
                 texts.documentsDirNotFound);
}

bool GameDirectoriesFilled(const wxTextCtrl& installDirField, const wxTextCtrl& documentsDirField,
                           const Notice& formIncomplete)
{
    if (!installDirField.IsEmpty() && !documentsDirField.IsEmpty())
        return true;
    Show(formIncomplete);
    return false;
}

bool ConfirmGameDirectories(wxWindow& wizard, const wxTextCtrl& installDirField,
                            const wxTextCtrl& documentsDirField, const DirectoryPageTexts& texts,
                            InstallFlags flags)
{
    if (!GameDirectoriesFilled(installDirField, documentsDirField, texts.formIncomplete))
        return false;
    if (Ask(wizard, texts.confirmation) == wxID_NO)
        return false;
    return WaitUntilRunMayChange(wizard, PathFromField(installDirField.GetValue()),
                                 PathFromField(documentsDirField.GetValue()), flags);
}

bool WaitUntilRunMayChange(wxWindow& wizard, const fs::path& installDir,
                           const fs::path& documentsDir, InstallFlags flags)
{
    // A simulated run changes nothing, so the game may stay open; the run's log says it runs.
    if ((flags & Simulate) == 0 && !WaitForGameToClose(wizard))
        return false;
    // Not even a simulation runs beside another run: what it reports would be half of that.
    return WaitWhile(
        wizard, [&] { return IsAnotherRunWorking(installDir, documentsDir); }, AnotherRunMessage,
        AnotherRunCaption);
}

bool WaitForGameToClose(wxWindow& wizard)
{
    return WaitWhile(wizard, IsGameRunning, GameRunningMessage, GameRunningCaption);
}

void ChooseInstallDir(wxWindow& wizard, wxTextCtrl& field, const DirectoryPageTexts& texts)
{
    ChooseDirectory(wizard, field, "Choose Sims 4 installation directory.", IsValidGameInstallDir,
                    texts.invalidInstallDir);
}

void ChooseDocumentsDir(wxWindow& wizard, wxTextCtrl& field, const DirectoryPageTexts& texts)
{
    ChooseDirectory(wizard, field, "Choose Sims 4 documents directory.", IsValidGameDocumentsDir,
                    texts.invalidDocumentsDir);
}

} // namespace velt::wizard
