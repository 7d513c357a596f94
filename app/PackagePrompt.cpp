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
    message += "\n\nChoose the VELT package folder. (The installer finds it by itself when it "
               "is started in that folder or unpacked into it, or when it is given "
               "--package-dir.)";
    return message;
}

std::optional<fs::path> AskForPackageDir(std::vector<fs::path> placesLooked)
{
    for (;;)
    {
        wxMessageDialog box(nullptr, PackageNotFoundMessage(placesLooked), PackageNotFoundCaption,
                            wxOK | wxCANCEL | wxICON_WARNING);
        box.SetOKCancelLabels("Choose Folder...", "Cancel");
        if (box.ShowModal() != wxID_OK)
            return std::nullopt;

        // No wxDD_CHANGE_DIR: the working directory stays the one the player started in.
        wxDirDialog chooser(nullptr, PackageChooserPrompt,
                            placesLooked.empty() ? wxString() : FolderText(placesLooked.front()),
                            wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        if (chooser.ShowModal() != wxID_OK)
            continue;
        const fs::path chosen = PathFromText(chooser.GetPath().utf8_string());
        if (HoldsPackage(chosen))
            return chosen;
        if (std::ranges::find(placesLooked, chosen) == placesLooked.end())
            placesLooked.push_back(chosen);
    }
}
