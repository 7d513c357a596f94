// Game locations as Windows programs see them inside a Wine prefix: the registry files, the
// drive links in dosdevices/ and the POSIX locale.
#pragma once

#include <filesystem>

#include "platform/LocationsPlatform.h"

namespace velt::platform::wine
{

// Reads the prefix afresh on every call: a wizard that is left open sees the game appear when
// it is installed meanwhile.
class WineLocations final : public LocationsPlatform
{
public:
    explicit WineLocations(std::filesystem::path prefix);

    // From system.reg, which holds HKEY_LOCAL_MACHINE.
    std::optional<std::wstring> ReadMachineRegistryString(const std::wstring& subKey,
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

private:
    std::filesystem::path m_prefix;
};

} // namespace velt::platform::wine
