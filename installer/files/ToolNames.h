// The names the installer gives entries of its own beside the ones it changes. A run's state
// is read from these names alone, so no entry of a package may carry one.
#pragma once

#include <filesystem>
#include <string_view>

namespace velt::detail
{

// What a run builds beside a target before swapping it in: "<target>.velt-new".
inline constexpr std::string_view NewSuffix = ".velt-new";
// What a target was before the swap, removed once the run is through: "<target>.velt-old".
inline constexpr std::string_view OldSuffix = ".velt-old";
// Another program's d3d11.dll that VELT's replaced, kept to be put back at uninstallation.
inline constexpr std::string_view PreviousSuffix = ".velt-previous";
// The content of Options.ini that a staged edit was made from.
inline constexpr std::string_view BaseSuffix = ".velt-base";

std::filesystem::path WithSuffix(const std::filesystem::path& name, std::string_view suffix);

// True for every name the installer makes: any name with ".velt-" in it, and the backups it
// takes ("<file>.backup", "<file>.backup.N").
bool IsToolName(std::string_view name);

} // namespace velt::detail
