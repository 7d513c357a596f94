// A look at a library file's headers that tells whether Windows could load it into this
// 64-bit process, without mapping it or running any of its code.
#pragma once

#include <cstdint>
#include <filesystem>

namespace velt::platform
{

// The Windows error codes the check answers with, so that the log reads the same on every system.
inline constexpr std::uint32_t ErrorModuleNotFound = 126; // ERROR_MOD_NOT_FOUND
inline constexpr std::uint32_t ErrorBadImageFormat = 193; // ERROR_BAD_EXE_FORMAT

// 0 when `file` is a 64-bit x86 Windows DLL (a PE32+ image for AMD64 marked as a DLL);
// ErrorModuleNotFound when there is no such file; ErrorBadImageFormat for anything else,
// including headers that are cut short (ending before the optional header they declare) or
// cannot be read, and anything that is not a regular file, which is never opened. Reads only
// the headers it needs.
std::uint32_t CheckPeImage(const std::filesystem::path& file);

} // namespace velt::platform
