// The question asked when no folder the tool looked in holds the VELT package and an
// installation needs one.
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

// Says in a box where the package was looked for, and lets the player choose its folder. A
// chosen folder is looked in as the others were: one without the whole package is added to the
// box's list and the box is shown again. Returns the folder, or nothing when the player cancels
// the box. Cancelling the chooser leads back to the box.
std::optional<std::filesystem::path>
AskForPackageDir(std::vector<std::filesystem::path> placesLooked);
