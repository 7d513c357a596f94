// Where the "Windows machine" is when the game runs under Wine or Proton.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velt::platform::wine
{

// What the prefix search goes by: $WINEPREFIX and the home folder.
struct WineEnvironment
{
    std::optional<std::filesystem::path> winePrefix;
    std::filesystem::path home;
};

// This process's environment: WINEPREFIX and HOME (unset or empty: nothing, and "/").
WineEnvironment ProcessWineEnvironment();

struct PrefixSearch
{
    // The prefix found; when there is none, the last place looked at.
    std::filesystem::path prefix;
    bool found = false;
    // Every place looked at, in order, as a line for the user.
    std::vector<std::string> placesLooked;
};

// The prefix in use: $WINEPREFIX when it is set (found when it is a folder); else the game's
// Proton prefix, steamapps/compatdata/1222670/pfx, in the first Steam library that has one;
// else ~/.wine.
PrefixSearch FindPrefix(const WineEnvironment& environment);

// The prefix that FindPrefix gives for this process.
std::filesystem::path DefaultPrefix();

// The entry of `directory` whose name equals `name` without regard to case, as Windows finds
// files; the exact name wins. Nothing when there is none. Status queries that fail for a reason
// other than "not found" throw std::filesystem::filesystem_error.
std::optional<std::filesystem::path> FindEntryIgnoringCase(const std::filesystem::path& directory,
                                                           std::string_view name);

} // namespace velt::platform::wine
