// Values from Wine's text registry files (system.reg, user.reg), read as Windows would answer.
#pragma once

#include <cstdint>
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

// The registry file's text with the string value `valueName` of the key `keyPath` set to
// `value`: an entry of that name in the key (names compared without regard to case) is
// replaced as a whole line, else one is added as the key's first value, else the key is
// added at the end of the text with `unixTime` as its time (an empty text gets the first line
// Wine needs). Every other line stays byte for byte. Wine's server rewrites the file from
// memory while a program of the prefix runs, so the file is to be written only while none does.
std::string SetRegistryString(std::string_view text, std::wstring_view keyPath,
                              std::wstring_view valueName, std::wstring_view value,
                              std::int64_t unixTime);

} // namespace velt::platform::wine
