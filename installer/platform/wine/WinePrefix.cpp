#include "platform/wine/WinePrefix.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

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

fs::path DefaultPrefix()
{
    if (auto prefix = Environment("WINEPREFIX"))
        return *prefix;
    const fs::path home = Environment("HOME").value_or(fs::path("/"));
    for (const fs::path& steam : {home / ".steam/steam", home / ".local/share/Steam"})
    {
        const fs::path proton = steam / ProtonPrefixBelowSteam;
        std::error_code ignored;
        if (fs::is_directory(proton, ignored))
            return proton;
    }
    return home / ".wine";
}

std::optional<fs::path> FindEntryIgnoringCase(const fs::path& directory, std::string_view name)
{
    const fs::path exact = directory / fs::path(std::string(name));
    if (fs::exists(fs::symlink_status(exact)))
        return exact;
    if (!fs::is_directory(directory))
        return std::nullopt;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
    {
        if (SameIgnoringCase(entry.path().filename().string(), name))
            return entry.path();
    }
    return std::nullopt;
}

} // namespace velt::platform::wine
