// The steps that both wizards' directories pages share: filling the two fields from the
// engine's finders, the form check with its confirmation, and the two "Choose..." pickers.
// Each wizard brings its own wording of the boxes.
#pragma once

#include <filesystem>

#include <wx/string.h>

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

// A field's text is the path, unchanged; a path is shown as its native text.
std::filesystem::path PathFromField(const wxString& text);
wxString FieldFromPath(const std::filesystem::path& path);

// Returns the button the user answered with, wxID_YES or wxID_NO.
int Ask(wxWindow& wizard, const Question& question);

// Puts each directory the engine finds into its field, replacing what the field held. A
// directory that is not found is announced, and its field keeps its text.
void DetectGameDirectories(wxTextCtrl& installDirField, wxTextCtrl& documentsDirField,
                           const DirectoryPageTexts& texts);

// Decides whether the directories page may be left forward: both fields must hold some text
// (whether it names a directory is the engine's business), and the user must not decline the
// confirmation.
bool ConfirmGameDirectories(wxWindow& wizard, const wxTextCtrl& installDirField,
                            const wxTextCtrl& documentsDirField, const DirectoryPageTexts& texts);

// Lets the user pick a directory for the field. A pick that does not look like the game's
// directory goes into the field only when the user insists.
void ChooseInstallDir(wxWindow& wizard, wxTextCtrl& field, const DirectoryPageTexts& texts);
void ChooseDocumentsDir(wxWindow& wizard, wxTextCtrl& field, const DirectoryPageTexts& texts);

} // namespace velt::wizard
