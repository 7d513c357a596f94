/*
 * Tries up to three folders with HoldsPackage, stopping at the first that passes, and separately
 * checks a folder the user named. Both functions only read the file system and return their
 * findings; SearchForPackage also hands back the folders it tried, so that the prompt can list
 * them.
 */
#include "PackageSearch.h"

#include <algorithm>
#include <system_error>

#include <velt/Installer.h>

namespace fs = std::filesystem;

PackageSearch SearchForPackage(const fs::path& programFile)
{
    std::vector<fs::path> places;
    std::error_code noWorkingDir;
    if (const fs::path workingDir = fs::current_path(noWorkingDir); !noWorkingDir)
        places.push_back(workingDir);
    const fs::path programDir = programFile.parent_path();
    // For a program at /games/velt/bin/tool the two folders added here are /games/velt/bin and
    // /games/velt.
    places.push_back(programDir);
    places.push_back(programDir.parent_path());

    PackageSearch search;
    std::vector<fs::path>& looked = search.placesLooked;
    for (const fs::path& place : places)
    {
        // A program started in its own folder, or one at the top of a drive, would name a
        // folder twice.
        if (place.empty() || std::ranges::find(looked, place) != looked.end())
            continue;
        looked.push_back(place);
        if (HoldsPackage(place))
        {
            search.found = place;
            break;
        }
    }
    return search;
}

std::optional<std::string> PackageDirProblem(const fs::path& dir)
{
    if (dir.empty())
        return "--package-dir needs a name, not an empty text.";
    std::error_code failure;
    // The error_code overloads return false on failure instead of throwing, so a failed query
    // falls through to a message.
    if (fs::is_directory(dir, failure))
        return std::nullopt;
    if (fs::exists(dir, failure))
        return "The package folder \"" + PathText(dir) + "\" given with --package-dir is not a "
               "folder.";
    return "The package folder \"" + PathText(dir) + "\" given with --package-dir does not "
           "exist.";
}
