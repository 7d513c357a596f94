// What the game-location logic needs from the system: the registry, drives, the user's
// documents folder and the locale.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "PlatformOverride.h"

namespace velt::platform
{

class LocationsPlatform
{
public:
    virtual ~LocationsPlatform() = default;

    // A string value under HKEY_LOCAL_MACHINE, or nothing when the key or value is missing or
    // the query fails in any way.
    virtual std::optional<std::wstring> ReadMachineRegistryString(const std::wstring& subKey,
                                                                  const std::wstring& valueName) = 0;
    // Bit 0 for drive A, bit 1 for B, and so on.
    virtual std::uint32_t LogicalDrives() = 0;
    // The root of a drive, ending with a separator: "C:\" on Windows.
    virtual std::filesystem::path DriveRoot(wchar_t upperCaseLetter) = 0;
    // The current user's documents folder, or nothing when the system cannot say.
    virtual std::optional<std::filesystem::path> UserDocumentsFolder() = 0;
    // The system default locale name ("en-US"), or nothing when the system cannot say.
    virtual std::optional<std::wstring> SystemDefaultLocaleName() = 0;
    // A path as Windows writes it ("C:\Games\The Sims 4"), as this system opens it.
    virtual std::filesystem::path NativePath(const std::wstring& windowsPath) = 0;
};

// The backend of the system the program runs on.
LocationsPlatform& NativeLocationsPlatform();

// The backend in force: a test's override, else the native one.
inline LocationsPlatform& Locations()
{
    LocationsPlatform* replacement = OverrideSlot<LocationsPlatform>();
    return replacement ? *replacement : NativeLocationsPlatform();
}

} // namespace velt::platform
