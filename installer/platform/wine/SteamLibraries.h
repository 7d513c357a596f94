// Steam's library folders on Linux: each Steam installation's own folder, and every library
// it lists in its libraryfolders.vdf.
#pragma once

#include <filesystem>
#include <vector>

namespace velt::platform::wine
{

// Where a Steam installation may live below a home folder, in the order they are read: the
// native client's two links, its data folder, and the Flatpak client's data folder.
std::vector<std::filesystem::path> SteamRoots(const std::filesystem::path& home);

// Every Steam library folder below the home folder that exists, each once (a folder reached
// through two roots or listed twice counts once, under the name it was first found by): each
// root that exists, followed by the libraries it lists in config/libraryfolders.vdf and then
// in steamapps/libraryfolders.vdf. A list file that is missing, unreadable or malformed is
// passed over.
std::vector<std::filesystem::path> FindSteamLibraries(const std::filesystem::path& home);

} // namespace velt::platform::wine
