// What a look through VELT's folders finds: the mod folder's files and how deep they lie, and
// what an interrupted run of the installer left beside the entries it set aside.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace velt::detail
{

// The game reads .package files at most five folders below Mods, and .ts4script files at most
// one.
inline constexpr std::size_t PackageDepthLimit = 5;
inline constexpr std::size_t ScriptDepthLimit = 1;

struct DeepFile
{
    std::filesystem::path path;
    // Folders between Mods and the file: 1 for a file right in VELT Mod.
    std::size_t depth;
    std::size_t limit;
};

struct ModFolderContents
{
    // Regular files anywhere in the folder, set-aside entries not counted.
    std::size_t files = 0;
    bool holdsScriptMod = false;
    std::vector<DeepFile> tooDeep;
    std::vector<std::filesystem::path> setAside;
};

// Walks the mod folder, which lies right in Mods, without following links. A folder that cannot
// be listed throws std::filesystem::filesystem_error.
ModFolderContents ScanModFolder(const std::filesystem::path& modFolder);

// True for the name an entry is set aside under while a run goes on: "<name>.velt-aside-<N>".
bool IsSetAsideName(const std::filesystem::path& name);

// The set-aside entries in the folder, and with `wholeTree` in every folder below it (links not
// followed, set-aside folders not entered). A missing folder has none.
std::vector<std::filesystem::path> FindSetAsideEntries(const std::filesystem::path& folder,
                                                       bool wholeTree);

} // namespace velt::detail
