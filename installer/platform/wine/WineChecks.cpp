#include "platform/wine/WineChecks.h"

#include <array>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/PeImage.h"
#include "platform/wine/WinePrefix.h"
#include "platform/wine/WineProcesses.h"
#include "platform/wine/WineRegistry.h"

namespace fs = std::filesystem;

namespace velt::platform::wine
{

namespace
{

// The game's own entries win over the machine's, as Wine looks them up.
constexpr std::array<std::wstring_view, 2> DllOverrideKeys{
    L"Software\\Wine\\AppDefaults\\TS4_x64.exe\\DllOverrides",
    L"Software\\Wine\\DllOverrides",
};

// The values that matter ("native", "builtin", "n,b") are plain ASCII; anything else is only
// shown, and shown safely.
std::string AsciiText(std::wstring_view text)
{
    std::string ascii;
    for (const wchar_t c : text)
        ascii += c > 0 && c < 0x80 ? static_cast<char>(c) : '?';
    return ascii;
}

std::wstring Widened(std::string_view ascii)
{
    std::wstring wide;
    for (const char c : ascii)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

} // namespace

WineChecks::WineChecks(fs::path prefix, fs::path procRoot)
    : m_prefix(std::move(prefix)), m_procRoot(std::move(procRoot))
{
}

bool WineChecks::ProbeD3D11Device()
{
    const std::optional<fs::path> systemDirectory = SystemDirectory();
    if (!systemDirectory)
        return false;
    // The probe answers yes or no; a prefix it cannot read means no, as a failed device
    // creation would.
    try
    {
        const std::optional<fs::path> library = FindEntry(*systemDirectory, "d3d11.dll");
        return library && CheckPeImage(*library) == 0;
    }
    catch (const fs::filesystem_error&)
    {
        return false;
    }
}

std::uint32_t WineChecks::TestLoadLibrary(const fs::path& library)
{
    return CheckPeImage(library);
}

std::optional<fs::path> WineChecks::SystemDirectory()
{
    fs::path system32 = m_prefix / "drive_c" / "windows" / "system32";
    std::error_code error;
    if (!fs::is_directory(system32, error))
        return std::nullopt;
    return system32;
}

std::optional<fs::path> WineChecks::FindEntry(const fs::path& directory, const std::string& name)
{
    return FindEntryIgnoringCase(directory, name);
}

bool WineChecks::IsGameRunning()
{
    return AnyProcessNames(m_procRoot, GameProgramName);
}

std::optional<DllLoadOrder> WineChecks::WineDllLoadOrder(const std::string& library)
{
    const fs::path userRegistry = m_prefix / "user.reg";
    const std::wstring wideLibrary = Widened(library);
    for (const std::wstring_view key : DllOverrideKeys)
    {
        // Wine takes an entry by the bare name, or by the name after a "*", which means the
        // library wherever it is loaded from.
        for (const std::wstring& name : {wideLibrary, L"*" + wideLibrary})
        {
            if (const auto value = ReadRegistryString(userRegistry, key, name))
                return DllLoadOrder{AsciiText(key), AsciiText(*value)};
        }
    }
    return DllLoadOrder{};
}

} // namespace velt::platform::wine

namespace velt::platform
{

ChecksPlatform& NativeChecksPlatform()
{
    static wine::WineChecks native(wine::DefaultPrefix());
    return native;
}

} // namespace velt::platform
