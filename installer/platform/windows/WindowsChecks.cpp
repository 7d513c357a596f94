// System checks with the Win32 API.
#include <windows.h>

#include <d3d11.h>

#include <string>
#include <string_view>
#include <system_error>

#include "platform/ChecksPlatform.h"
#include "platform/PeImage.h"
#include "platform/windows/RegistryText.h"
#include "platform/windows/SystemPath.h"
#include "platform/windows/WindowsProcesses.h"

namespace fs = std::filesystem;

namespace velt::platform::windows
{

namespace
{

// GetSystemDirectoryW's buffer, in characters, terminating null included.
constexpr UINT SystemDirectoryBufferSize = 254;

class WindowsChecks : public ChecksPlatform
{
public:
    // The program is started from the VELT package's folder, which holds VELT's own d3d11.dll:
    // an import of d3d11 would run that copy, elevated, before any check. So the system's
    // Direct3D 11 is loaded by hand, from the system directory only, and only for the probe.
    bool ProbeD3D11Device() override
    {
        const HMODULE d3d11 = LoadLibraryExW(L"d3d11.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (d3d11 == nullptr)
            return false;
        const auto createDevice = reinterpret_cast<PFN_D3D11_CREATE_DEVICE>(
            reinterpret_cast<void*>(GetProcAddress(d3d11, "D3D11CreateDevice")));
        bool supported = false;
        if (createDevice != nullptr)
        {
            const D3D_FEATURE_LEVEL featureLevels[] = {D3D_FEATURE_LEVEL_11_0};
            ID3D11Device* device = nullptr;
            const HRESULT result =
                createDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, featureLevels, 1,
                             D3D11_SDK_VERSION, &device, nullptr, nullptr);
            // A device can come back beside a failure code; it is released either way, and
            // before the library that made it goes.
            if (device != nullptr)
                device->Release();
            supported = result == S_OK;
        }
        FreeLibrary(d3d11);
        return supported;
    }

    // The package's library is downloaded code and this tool runs elevated: LoadLibrary would
    // run its start-up code here, unchecked. Mapping it as an image resource lets the loader
    // judge the file without executing any of it; the header check then rejects what the
    // loader maps regardless of the process's architecture, such as a 32-bit library.
    std::uint32_t TestLoadLibrary(const fs::path& library) override
    {
        // A relative name would send the loader along its search path, and a bare "d3d11.dll"
        // could even hand back the module this process already uses.
        std::error_code absoluteError;
        fs::path absolute = fs::absolute(library, absoluteError);
        if (absoluteError)
            absolute = library;

        // In its long form: a package folder may lie deeper than 260 characters. Wine maps a
        // data file only by a name that fits in 260 characters, so there a longer one is
        // mapped by its short name, where the file system keeps one.
        const std::wstring longForm = SystemPath(absolute);
        constexpr DWORD flags = LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE;
        HMODULE module = LoadLibraryExW(longForm.c_str(), nullptr, flags);
        if (module == nullptr && longForm.size() >= MAX_PATH)
        {
            const DWORD error = GetLastError();
            std::wstring shortForm(longForm.size() + 1, L'\0');
            const DWORD length = GetShortPathNameW(longForm.c_str(), shortForm.data(),
                                                   static_cast<DWORD>(shortForm.size()));
            if (length > 0 && length < shortForm.size())
            {
                shortForm.resize(length);
                module = LoadLibraryExW(shortForm.c_str(), nullptr, flags);
            }
            if (module == nullptr)
                SetLastError(error);
        }
        if (module == nullptr)
        {
            const DWORD error = GetLastError();
            // Mapped as a data file, a missing library is a missing file; a library load
            // reports it as a missing module, and so does the log on every system.
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                return ErrorModuleNotFound;
            // 0 means success to the caller; a failed load must never read as one.
            return error != 0 ? error : ErrorBadImageFormat;
        }
        FreeLibrary(module);
        return CheckPeImage(absolute);
    }

    std::optional<fs::path> SystemDirectory() override
    {
        wchar_t buffer[SystemDirectoryBufferSize];
        const UINT length = GetSystemDirectoryW(buffer, SystemDirectoryBufferSize);
        // A length that does not fit is the size the buffer would need: nothing was written.
        if (length == 0 || length >= SystemDirectoryBufferSize)
            return std::nullopt;
        return fs::path(std::wstring(buffer, length));
    }

    // Windows' file system ignores case itself, so the name is looked up as it stands.
    std::optional<fs::path> FindEntry(const fs::path& directory, const std::string& name) override
    {
        const fs::path entry = directory / fs::path(std::u8string(name.begin(), name.end()));
        if (fs::exists(fs::symlink_status(entry)))
            return entry;
        return std::nullopt;
    }

    // The game's own process runs its program file, wherever it was installed.
    bool IsGameRunning() override
    {
        const std::string_view name = GameProgramName;
        return AnyProcessRuns(std::wstring(name.begin(), name.end()));
    }

    // Under Wine the program sees the prefix's registry, which has a Software\Wine key of
    // Wine's own; Windows has none.
    std::optional<DllLoadOrder> WineDllLoadOrder(const std::string& library) override
    {
        HKEY wine = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Wine", 0, KEY_READ, &wine) != ERROR_SUCCESS)
            return std::nullopt;
        RegCloseKey(wine);

        DllLoadOrder order =
            DecideDllLoadOrder(library, [](std::wstring_view key, std::wstring_view name) {
                return ReadUserString(std::wstring(key), std::wstring(name));
            });
        order.steamProtonPrefix = IsSteamProtonPrefix(PrefixFolder());
        return order;
    }

private:
    static std::optional<std::wstring> ReadUserString(const std::wstring& key, const std::wstring& name)
    {
        // An entry's value is a short word list ("native,builtin"); a longer one is no entry
        // Wine would take either.
        wchar_t data[256] = {};
        DWORD bytes = sizeof(data) - sizeof(wchar_t);
        if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, data,
                         &bytes) != ERROR_SUCCESS)
            return std::nullopt;
        return RegistryStringText(data, bytes);
    }

    // Wine gives its programs the prefix's folder in WINECONFIGDIR, as an NT path of one of
    // its drives ("\??\Z:\home\...\pfx"); only its last names matter here.
    static std::string PrefixFolder()
    {
        std::wstring folder(32768, L'\0');
        const DWORD length = GetEnvironmentVariableW(L"WINECONFIGDIR", folder.data(),
                                                     static_cast<DWORD>(folder.size()));
        if (length == 0 || length >= folder.size())
            return {};
        folder.resize(length);
        std::string ascii;
        for (const wchar_t c : folder)
            ascii += c > 0 && c < 0x80 ? static_cast<char>(c) : '?';
        return ascii;
    }
};

} // namespace

} // namespace velt::platform::windows

namespace velt::platform
{

ChecksPlatform& NativeChecksPlatform()
{
    static windows::WindowsChecks native;
    return native;
}

} // namespace velt::platform
