/*
 * Chooses the Wine prefix folder and finds directory entries by name without regard to case. The
 * process environment is first turned into a plain value, which the search takes as its argument.
 * Candidates are then tried in a fixed order until one is a folder. Nothing is cached, so each
 * call looks at the disk again.
 */
#include "platform/wine/WinePrefix.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/wine/SteamLibraries.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace velt::platform::wine
{

namespace
{

// The Sims 4's Steam application id names its Proton prefix.
constexpr std::string_view ProtonPrefixBelowSteam = "steamapps/compatdata/1222670/pfx";

std::optional<fs::path> Environment(const char* name)
{
    const char* value = std::getenv(name);
    // An empty HOME must count as unset: kept as an empty path, it would make ".wine" relative to
    // the current folder.
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return fs::path(value);
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

WineEnvironment ProcessWineEnvironment()
{
    return {Environment("WINEPREFIX"), Environment("HOME").value_or(fs::path("/"))};
}

PrefixSearch FindPrefix(const WineEnvironment& environment)
{
    PrefixSearch search;
    auto lookAt = [&](const fs::path& candidate, std::string place) {
        search.placesLooked.push_back(std::move(place));
        // Overwritten by each try, so a failed search still returns the last candidate with
        // `found` false.
        search.prefix = candidate;
        std::error_code ignored;
        // With the error code, a candidate that cannot be queried counts as not found instead of
        // throwing.
        search.found = fs::is_directory(candidate, ignored);
        return search.found;
    };

    if (environment.winePrefix)
    {
        // The user's explicit choice is the only place looked at, found or not.
        lookAt(*environment.winePrefix, "WINEPREFIX=" + PathText(*environment.winePrefix));
        return search;
    }
    search.placesLooked.push_back("WINEPREFIX (not set)");
    std::vector<fs::path> libraries = FindSteamLibraries(environment.home);
    // Without any Steam, the places where its first library would be are named all the same.
    if (libraries.empty())
        libraries = SteamRoots(environment.home);
    for (const fs::path& library : libraries)
    {
        const fs::path proton = library / ProtonPrefixBelowSteam;
        if (lookAt(proton, PathText(proton)))
            return search;
    }
    // The result needs no check: `search` already holds it, found or not.
    lookAt(environment.home / ".wine", PathText(environment.home / ".wine"));
    return search;
}

fs::path DefaultPrefix()
{
    return FindPrefix(ProcessWineEnvironment()).prefix;
}

std::optional<fs::path> FindEntryIgnoringCase(const fs::path& directory, std::string_view name)
{
    const fs::path exact = directory / fs::path(std::string(name));
    // The link itself is queried, not its target, so a dangling link with the exact name is still
    // returned.
    if (fs::exists(fs::symlink_status(exact)))
        return exact;
    if (!fs::is_directory(directory))
        return std::nullopt;
    // Listing order is unspecified: of "Mods" and "MODS", either may answer a search for "mods".
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
    {
        if (SameIgnoringCase(entry.path().filename().string(), name))
            return entry.path();
    }
    return std::nullopt;
}

} // namespace velt::platform::wine
