// Where the "Windows machine" is when the game runs under Wine or Proton.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace velt::platform::wine
{

// The prefix in use: $WINEPREFIX, else the game's Steam Proton prefix, else ~/.wine.
std::filesystem::path DefaultPrefix();

// The entry of `directory` whose name equals `name` without regard to case, as Windows finds
// files; the exact name wins. Nothing when there is none. Status queries that fail for a reason
// other than "not found" throw std::filesystem::filesystem_error.
std::optional<std::filesystem::path> FindEntryIgnoringCase(const std::filesystem::path& directory,
                                                           std::string_view name);

} // namespace velt::platform::wine
