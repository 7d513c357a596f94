// Paths as the Win32 calls take them at any length.
#pragma once

#include <filesystem>
#include <string>

namespace velt::platform::windows
{

// The path's text in the form that passes the 260-character limit whether or not the system
// lifts it: "\\?\C:\..." for a path on a drive, "\\?\UNC\server\share\..." for a network path.
// That form is taken as it stands, so the path is made absolute and normal first (separators
// as backslashes, no "." or ".." left), without GetFullPathNameW's dropping of trailing dots
// and spaces, which would name another entry than the one listed. A path already in a device
// form, and one that cannot be made absolute, is returned as it is.
std::wstring SystemPath(const std::filesystem::path& path);

} // namespace velt::platform::windows
