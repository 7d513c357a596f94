/*
 * Gathers the Steam library folders below a home folder by walking the candidate roots in order
 * and reading two list files under each. One closure does the adding for roots and listed folders
 * alike, so both pass the same tests for being absolute, existing and new. The parsing is left to
 * LibrariesListedIn, and a list that gives nothing just adds nothing.
 */
#include "platform/wine/SteamLibraries.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/wine/VdfReader.h"

namespace fs = std::filesystem;

namespace velt::platform::wine
{

namespace
{

// Far above any real list; a bigger file is not Steam's.
constexpr std::uintmax_t MaxListFileBytes = 4 * 1024 * 1024;

std::optional<std::string> ReadListFile(const fs::path& file)
{
    std::error_code error;
    // The size is asked before anything is read. 4194304 bytes still pass, one more does not, and
    // a folder or pipe at this path is refused by the first test.
    if (!fs::is_regular_file(file, error) || fs::file_size(file, error) > MaxListFileBytes || error)
        return std::nullopt;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::ostringstream content;
    content << stream.rdbuf();
    if (stream.bad())
        return std::nullopt;
    return content.str();
}

// The folder's identity for spotting one library reached twice; the path itself when it
// cannot be resolved.
fs::path Identity(const fs::path& folder)
{
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(folder, error);
    return error ? folder.lexically_normal() : resolved;
}

} // namespace

std::vector<fs::path> SteamRoots(const fs::path& home)
{
    return {
        home / ".steam" / "steam",
        home / ".steam" / "root",
        home / ".local" / "share" / "Steam",
        home / ".var" / "app" / "com.valvesoftware.Steam" / ".local" / "share" / "Steam",
    };
}

std::vector<fs::path> FindSteamLibraries(const fs::path& home)
{
    std::vector<fs::path> libraries;
    std::vector<fs::path> seen;
    auto add = [&](const fs::path& folder) {
        std::error_code error;
        if (!folder.is_absolute() || !fs::is_directory(folder, error))
            return;
        // Folders are compared by their resolved path but returned as given. If .steam/steam links
        // to .local/share/Steam, the link's name is kept and the data folder is dropped later as
        // already seen.
        fs::path identity = Identity(folder);
        if (std::find(seen.begin(), seen.end(), identity) != seen.end())
            return;
        seen.push_back(std::move(identity));
        libraries.push_back(folder);
    };

    for (const fs::path& root : SteamRoots(home))
    {
        add(root);
        for (const fs::path& listFile :
             {root / "config" / "libraryfolders.vdf", root / "steamapps" / "libraryfolders.vdf"})
        {
            // Tried even when the root was not added; under a missing root both reads simply come
            // back empty.
            const std::optional<std::string> text = ReadListFile(listFile);
            if (!text)
                continue;
            for (const fs::path& listed : LibrariesListedIn(*text).value_or(std::vector<fs::path>{}))
                add(listed);
        }
    }
    return libraries;
}

} // namespace velt::platform::wine
