// Game locations as Windows programs see them inside a Wine prefix: the registry files, the
// drive links in dosdevices/ and the POSIX locale.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/LocationsPlatform.h"

namespace velt::platform::wine
{

// Reads the prefix afresh on every call: a wizard that is left open sees the game appear when
// it is installed meanwhile.
class WineLocations final : public LocationsPlatform
{
public:
    // The prefix to read; the home folder whose Steam libraries count (none without one); the
    // places looked at to find the prefix, for the user to be told when it is missing (the
    // prefix alone when none are given).
    explicit WineLocations(std::filesystem::path prefix,
                           std::optional<std::filesystem::path> home = std::nullopt,
                           std::vector<std::string> placesLooked = {});

    // From system.reg, which holds HKEY_LOCAL_MACHINE. A value whose stored data would not fit
    // the 260 bytes that Windows programs read it into is no value, as it is for them.
    std::optional<std::wstring> ReadMachineRegistryString(const std::wstring& subKey,
                                                          const std::wstring& valueName) override;
    // Software\Wow6432Node\... for a key below Software; other keys are shared by both views.
    std::optional<std::wstring> ReadMachineRegistryString32(const std::wstring& subKey,
                                                            const std::wstring& valueName) override;
    // One bit for each dosdevices/<letter>: entry that leads somewhere.
    std::uint32_t LogicalDrives() override;
    // dosdevices/<lower-case letter>:/
    std::filesystem::path DriveRoot(wchar_t upperCaseLetter) override;
    // The shell's "Personal" folder from user.reg, else drive_c/users/$USER/Documents when it
    // exists.
    std::optional<std::filesystem::path> UserDocumentsFolder() override;
    // From LC_ALL, LC_MESSAGES or LANG, in Windows form ("de_DE.UTF-8" is "de-DE"); "en-US"
    // when the POSIX locale is unset or the portable C locale.
    std::optional<std::wstring> SystemDefaultLocaleName() override;
    // "C:\a\b" through the prefix's drive links, each folder found without regard to case as
    // Windows finds it; a path without a drive letter only has its separators turned round.
    std::filesystem::path NativePath(const std::wstring& windowsPath) override;
    // Through the drive whose folder holds the path, links resolved: the one with the deepest
    // folder, Z: (which Wine points at /) only when no other drive reaches the path. Nothing when
    // no drive does. A trailing separator stays.
    std::optional<std::string> WindowsPathText(const std::filesystem::path& native) override;
    // Those below the home folder, read afresh on every call.
    std::vector<std::filesystem::path> SteamLibraries() override;
    // Found when the prefix is a folder.
    WindowsMachineSearch FindMachine() override;

private:
    std::optional<std::wstring> ReadMachineValue(const std::wstring& subKey,
                                                 const std::wstring& valueName);

    std::filesystem::path m_prefix;
    std::optional<std::filesystem::path> m_home;
    std::vector<std::string> m_placesLooked;
};

} // namespace velt::platform::wine
