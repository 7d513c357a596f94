// Game locations from the Win32 API.
#include <windows.h>
#include <shlobj.h>

#include "platform/LocationsPlatform.h"
#include "platform/windows/RegistryText.h"

namespace fs = std::filesystem;

namespace velt::platform
{

namespace
{

// The game's registry value is a folder path; a longer value is no path we could use.
constexpr DWORD RegistryValueBufferBytes = 260;
// LOCALE_NAME_MAX_LENGTH, which older headers lack.
constexpr int LocaleNameBufferLength = 85;

// Keeps no state between calls. A registry value, folder or locale name that cannot be had comes
// back as nullopt, not as an exception.
class WindowsLocations final : public LocationsPlatform
{
public:
    std::optional<std::wstring> ReadMachineRegistryString(const std::wstring& subKey,
                                                          const std::wstring& valueName) override
    {
        return ReadValue(subKey, valueName, KEY_READ);
    }

    std::optional<std::wstring> ReadMachineRegistryString32(const std::wstring& subKey,
                                                            const std::wstring& valueName) override
    {
        // Forces the 32-bit view of the registry, where 32-bit programs' values land on 64-bit
        // Windows; without the flag, a 64-bit process would read the 64-bit view.
        return ReadValue(subKey, valueName, KEY_READ | KEY_WOW64_32KEY);
    }

    // One bit per drive letter, A being bit 0: 0x0C means C: and D:. Zero means the call failed.
    std::uint32_t LogicalDrives() override { return GetLogicalDrives(); }

    fs::path DriveRoot(wchar_t upperCaseLetter) override
    {
        // The backslash matters: "C:" alone names the current folder on that drive, not its root.
        return fs::path(std::wstring{upperCaseLetter, L':', L'\\'});
    }

    std::optional<fs::path> UserDocumentsFolder() override
    {
        wchar_t folder[MAX_PATH] = {};
        // Asks for the current location, so a Documents folder the user has moved is found.
        // S_FALSE, a folder that does not exist, also gives nullopt.
        if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
            return std::nullopt;
        return fs::path(folder);
    }

    std::optional<std::wstring> SystemDefaultLocaleName() override
    {
        wchar_t name[LocaleNameBufferLength] = {};
        // The length is in characters and includes the terminating null; a return of 0 means
        // failure.
        if (GetSystemDefaultLocaleName(name, LocaleNameBufferLength) == 0)
            return std::nullopt;
        return std::wstring(name);
    }

    fs::path NativePath(const std::wstring& windowsPath) override { return fs::path(windowsPath); }

    std::optional<std::string> WindowsPathText(const fs::path& native) override
    {
        return PathText(native);
    }

    // The registry names the game's folder here; Steam's libraries add nothing.
    std::vector<fs::path> SteamLibraries() override { return {}; }

    // The machine is this one.
    WindowsMachineSearch FindMachine() override { return {true, {}}; }

private:
    static std::optional<std::wstring> ReadValue(const std::wstring& subKey,
                                                 const std::wstring& valueName, REGSAM access)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, access, &key) != ERROR_SUCCESS)
            return std::nullopt;
        wchar_t buffer[RegistryValueBufferBytes / sizeof(wchar_t)] = {};
        DWORD byteCount = RegistryValueBufferBytes;
        const LSTATUS status = RegQueryValueExW(key, valueName.c_str(), nullptr, nullptr,
                                                reinterpret_cast<LPBYTE>(buffer), &byteCount);
        // Closed before the status is looked at, so that neither return below leaks the key.
        RegCloseKey(key);
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        // byteCount now holds the bytes stored, not the buffer's size. Registry strings need not
        // end in a null, so the count goes along with the text.
        return windows::RegistryStringText(buffer, byteCount);
    }
};

} // namespace

LocationsPlatform& NativeLocationsPlatform()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static WindowsLocations windowsLocations;
    return windowsLocations;
}

} // namespace velt::platform
