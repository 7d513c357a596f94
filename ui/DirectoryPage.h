// The steps that both wizards' directories pages share: filling the two fields from the
// engine's finders, the form check with its confirmation, and the two "Choose..." pickers.
// Each wizard brings its own wording of the boxes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>

#include <velt/Installer.h>

class wxTextCtrl;
class wxWindow;

namespace velt::wizard
{

// A box that only informs; it has no parent and an OK button.
struct Notice
{
    const char* caption;
    const char* message;
    long style;
};

// A Yes/No box parented to the wizard.
struct Question
{
    const char* caption;
    const char* message;
};

struct DirectoryPageTexts
{
    Notice installDirNotFound;
    Notice documentsDirNotFound;
    Notice formIncomplete;
    Question confirmation;
    Question invalidInstallDir;
    Question invalidDocumentsDir;
};

// A field's text is the path, unchanged, except that under Wine a Windows path with one of the
// prefix's drive letters is mapped into the prefix; a path is shown as its native text.
std::filesystem::path PathFromField(const wxString& text);
wxString FieldFromPath(const std::filesystem::path& path);

// Returns the button the user answered with, wxID_YES or wxID_NO.
int Ask(wxWindow& wizard, const Question& question);

// When there is no Windows machine to inspect (Linux without a Wine prefix), tells the user in
// one box where it was looked for and how to point the program at one, and returns false: the
// probes and searches that would follow could only fail. True when the machine is there.
bool CheckWindowsMachine();

// The box's text for the places looked at.
wxString MissingMachineMessage(const std::vector<std::string>& placesLooked);
inline constexpr const char* MissingMachineCaption = "No Wine Prefix Found";

// Directories named on the command line; each one takes the place of its detection.
struct PresetDirectories
{
    std::optional<std::filesystem::path> install;
    std::optional<std::filesystem::path> documents;
};

// Puts each directory the engine finds, or the preset one, into its field, replacing what the
// field held. A directory that is not found is announced, and its field keeps its text.
void DetectGameDirectories(wxTextCtrl& installDirField, wxTextCtrl& documentsDirField,
                           const DirectoryPageTexts& texts, const PresetDirectories& presets = {});

// True when both fields hold some text; otherwise tells the user that the form is incomplete.
bool GameDirectoriesFilled(const wxTextCtrl& installDirField, const wxTextCtrl& documentsDirField,
                           const Notice& formIncomplete);

// Decides whether the directories page may be left forward: both fields must hold some text
// (whether it names a directory is the engine's business), the user must not decline the
// confirmation, and the game must be closed for a run that changes files (see
// WaitForGameToClose).
bool ConfirmGameDirectories(wxWindow& wizard, const wxTextCtrl& installDirField,
                            const wxTextCtrl& documentsDirField, const DirectoryPageTexts& texts,
                            InstallFlags flags);

// True once a run that changes files (not a simulated one) may start: the game closed and no
// other run of the installer working on these folders. While either holds, a box asks the user
// to wait; Retry looks again, Cancel gives up (false).
bool WaitUntilRunMayChange(wxWindow& wizard, const std::filesystem::path& installDir,
                           const std::filesystem::path& documentsDir, InstallFlags flags);

// True once the game is closed. While it runs, a box asks the user to close it; Retry looks
// again, Cancel gives up (false).
bool WaitForGameToClose(wxWindow& wizard);

// Lets the user pick a directory for the field. A pick that does not look like the game's
// directory goes into the field only when the user insists.
void ChooseInstallDir(wxWindow& wizard, wxTextCtrl& field, const DirectoryPageTexts& texts);
void ChooseDocumentsDir(wxWindow& wizard, wxTextCtrl& field, const DirectoryPageTexts& texts);

} // namespace velt::wizard
