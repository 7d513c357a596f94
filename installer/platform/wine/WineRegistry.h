// Values from Wine's text registry files (system.reg, user.reg), read as Windows would answer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velt::platform::wine
{

// The string value `valueName` of the key `keyPath` (single backslashes, relative to the file's
// root) in the registry file. Key and value names compare without regard to case. Plain and
// str(N) strings count as text, up to their first null character; other value kinds, and a
// missing file, key or value, are nothing.
std::optional<std::wstring> ReadRegistryString(const std::filesystem::path& registryFile,
                                               std::wstring_view keyPath,
                                               std::wstring_view valueName);

// The same value's whole stored text, inner null characters and what follows them included, but
// without the terminating null that the file leaves implicit.
std::optional<std::wstring> ReadRegistryStringData(const std::filesystem::path& registryFile,
                                                   std::wstring_view keyPath,
                                                   std::wstring_view valueName);

} // namespace velt::platform::wine
