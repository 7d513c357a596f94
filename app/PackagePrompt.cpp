/*
 * Asks the player for the package folder when the search found none. AskForPackageDir loops
 * between a message box and a folder chooser and tests each choice with HoldsPackage; a folder
 * that fails joins the list PackageNotFoundMessage prints in the next box. The answer goes back as
 * a value, and the caller sets the package folder.
 */
#include "PackagePrompt.h"

#include <algorithm>

#include <wx/dirdlg.h>
#include <wx/msgdlg.h>

#include <velt/Installer.h>

namespace fs = std::filesystem;

namespace
{

wxString FolderText(const fs::path& folder)
{
    return wxString::FromUTF8(PathText(folder));
}

} // namespace

wxString PackageNotFoundMessage(const std::vector<fs::path>& placesLooked)
{
    wxString message = "Unable to Find the VELT Package.\n\nThe VELT package is a folder that "
                       "holds d3d11.dll, VELT and VELT Mod. None of the folders the installer "
                       "looked in holds all three:\n";
    for (const fs::path& place : placesLooked)
        message += "\n    " + FolderText(place);
    // The label comes from the constant that also names the button, so text and button cannot
    // drift apart.
    message += "\n\nChoose the VELT package folder. (The installer finds it by itself when it "
               "is started in that folder or unpacked into it, or when it is given "
               "--package-dir.)\n\nAlready installed VELT? Installing moves the package's "
               "files into the game, so the folder no longer holds them: choose \"" +
               wxString(CheckInsteadLabel) +
               "\" to see whether VELT is ready and why it might not show up in the game.";
    return message;
}

PackageDirAnswer AskForPackageDir(std::vector<fs::path> placesLooked)
{
    for (;;)
    {
        wxMessageDialog box(nullptr, PackageNotFoundMessage(placesLooked), PackageNotFoundCaption,
                            wxYES_NO | wxCANCEL | wxICON_WARNING);
        box.SetYesNoCancelLabels(ChooseFolderLabel, CheckInsteadLabel, "Cancel");
        const int answer = box.ShowModal();
        // The Yes button carries the choose label and No the check label; any other result returns
        // an answer with no folder and checkInstead false.
        if (answer == wxID_NO)
            return {std::nullopt, true};
        if (answer != wxID_YES)
            return {};

        // No wxDD_CHANGE_DIR: the working directory stays the one the player started in.
        wxDirDialog chooser(nullptr, PackageChooserPrompt,
                            placesLooked.empty() ? wxString() : FolderText(placesLooked.front()),
                            wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        if (chooser.ShowModal() != wxID_OK)
            continue;
        const fs::path chosen = PathFromText(chooser.GetPath().utf8_string());
        if (HoldsPackage(chosen))
            return {chosen, false};
        // Paths compare by spelling, so a folder picked twice under the same name is listed once.
        // New ones go at the end, so front(), where the chooser opens, stays the same once the
        // list has an entry.
        if (std::ranges::find(placesLooked, chosen) == placesLooked.end())
            placesLooked.push_back(chosen);
    }
}
