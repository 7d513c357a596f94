// The question asked when no folder the tool looked in holds the VELT package and an
// installation needs one. A player who starts the tool again after installing (the package
// folder no longer holds what was moved into the game) is offered the check instead.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include <wx/string.h>

inline constexpr const char* PackageNotFoundCaption = "VELT Package Not Found";
inline constexpr const char* PackageChooserPrompt =
    "Choose the VELT package folder (the folder that holds d3d11.dll, VELT and VELT Mod)";

// The box's text for the folders looked in.
wxString PackageNotFoundMessage(const std::vector<std::filesystem::path>& placesLooked);

inline constexpr const char* ChooseFolderLabel = "Choose Folder...";
inline constexpr const char* CheckInsteadLabel = "Check Installation";

// What the player answered: the package's folder, the check of the installation instead, or
// neither (the box cancelled).
struct PackageDirAnswer
{
    std::optional<std::filesystem::path> folder;
    bool checkInstead = false;
};

// Says in a box where the package was looked for, and lets the player choose its folder or
// check the installation instead. A chosen folder is looked in as the others were: one without
// the whole package is added to the box's list and the box is shown again. Cancelling the
// chooser leads back to the box.
PackageDirAnswer AskForPackageDir(std::vector<std::filesystem::path> placesLooked);
