/*
 * Answers the installer's system checks from files in a Wine prefix and from the process list,
 * without loading a library. The prefix and the process folder are fixed at construction, and each
 * question looks at the disk anew. The registry and load order rules live in the helpers called
 * here; this code supplies their paths and turns what they report into the platform's answers.
 */
#include "platform/wine/WineChecks.h"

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
    // Checks the file's format in place of loading it; ProbeD3D11Device takes 0 from the same
    // check as a yes.
    return CheckPeImage(library);
}

std::optional<fs::path> WineChecks::SystemDirectory()
{
    fs::path system32 = m_prefix / "drive_c" / "windows" / "system32";
    std::error_code error;
    if (!fs::is_directory(system32, error))
        return std::nullopt;
    // Returned unresolved, so links in the prefix's path stay as they were given.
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
    DllLoadOrder order =
        DecideDllLoadOrder(library, [&](std::wstring_view key, std::wstring_view name) {
            return ReadRegistryString(userRegistry, key, name);
        });
    // Set after the decision, whose result would otherwise overwrite it. The path is normalised
    // first, so "/a/./b" and "/a/b" are judged alike.
    order.steamProtonPrefix = IsSteamProtonPrefix(m_prefix.lexically_normal().string());
    return order;
}

std::string UserRegistryLoadingGamesLibrary(std::string_view userRegistry,
                                            std::string_view library, std::int64_t unixTime)
{
    // Each byte becomes one wide character, which is right only for ASCII library names.
    const std::wstring name = L"*" + std::wstring(library.begin(), library.end());
    return SetRegistryString(userRegistry, GameDllOverridesKey, name, L"native,builtin", unixTime);
}

} // namespace velt::platform::wine

namespace velt::platform
{

ChecksPlatform& NativeChecksPlatform()
{
    // Built on the first call; the default prefix found then serves until the process ends.
    static wine::WineChecks native(wine::DefaultPrefix());
    return native;
}

} // namespace velt::platform
