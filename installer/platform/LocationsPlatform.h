// What the game-location logic needs from the system: the registry, drives, the user's
// documents folder, the locale, Steam's libraries, and the two ways between Windows paths and
// this system's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "PlatformOverride.h"
#include "velt/Installer.h"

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
    // The same in the registry view of 32-bit programs (Software\Wow6432Node), where a 32-bit
    // installer writes its keys.
    virtual std::optional<std::wstring> ReadMachineRegistryString32(const std::wstring& subKey,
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
    // The other way: the UTF-8 text of a path of this system as a Windows program sees it, or
    // nothing when no drive reaches it.
    virtual std::optional<std::string> WindowsPathText(const std::filesystem::path& native) = 0;
    // The library folders of the Steam client, each holding steamapps/.
    virtual std::vector<std::filesystem::path> SteamLibraries() = 0;
    // Whether the Windows machine is there to be inspected, and where it was looked for.
    virtual WindowsMachineSearch FindMachine() = 0;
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
