// Where the game is installed, where it keeps its documents, and the fixed names below both.
#include "velt/Installer.h"

#include <string_view>

#include "locations/GameLocationsCache.h"
#include "platform/LocationsPlatform.h"

namespace fs = std::filesystem;
using velt::platform::Locations;

// Relative paths are composed with the native separator so that they mean the same on every
// system. The install folders end with a separator, so a folder the drive search finds does
// too, exactly as it would be typed on Windows.
const std::array<fs::path, 4> GameInstallCandidates = {
    fs::path("Program Files") / "EA Games" / "The Sims 4" / "",
    fs::path("Program Files (x86)") / "Steam" / "steamapps" / "common" / "The Sims 4" / "",
    fs::path("Games") / "The Sims 4" / "",
    fs::path("Program Files (x86)") / "Origin Games" / "The Sims 4" / "",
};
const fs::path GameBinDir = fs::path("Game") / "Bin" / "";
const fs::path GameExecutable = "TS4_x64.exe";
const std::array<fs::path, 2> GameDocumentsMarkers = {fs::path("Mods"), fs::path("Options.ini")};
const fs::path ProxyLibraryName = "d3d11.dll";
const fs::path ModFolderName = "VELT Mod";
const fs::path DocumentsFolderName = "VELT";

namespace
{

constexpr std::wstring_view InstallDirRegistryKey = L"SOFTWARE\\Maxis\\The Sims 4";
constexpr std::wstring_view InstallDirRegistryValue = L"Install Dir";
constexpr std::string_view PublisherFolderName = "Electronic Arts";

// A and B are floppy drives; the game never lives there.
constexpr wchar_t FirstSearchedDrive = L'C';
constexpr wchar_t LastSearchedDrive = L'Z';

struct LocalizedGameFolder
{
    std::wstring_view languageName;
    std::wstring_view languageCode;
    std::string_view folderName;
};

// The game names its documents folder after the system's language. Only bare language names
// and codes match: a name with a region ("es-ES") gets the English folder, as the game does.
constexpr LocalizedGameFolder LocalizedGameFolders[] = {
    {L"Spanish", L"es", "Los Sims 4"},
    {L"French", L"fr", "Les Sims 4"},
    {L"German", L"de", "Die Sims 4"},
    {L"Dutch", L"nl", "De Sims 4"},
};
constexpr std::string_view DefaultGameFolderName = "The Sims 4";
// Every name the game gives its documents folder, tried in this order when the locale's own
// name finds none.
constexpr std::string_view GameFolderNamesInOrder[] = {
    "The Sims 4", "Die Sims 4", "Les Sims 4", "Los Sims 4", "De Sims 4",
};

// The game's folder in a Steam library.
const fs::path SteamGameFolder = fs::path("steamapps") / "common" / "The Sims 4";

std::string_view GameFolderNameForLocale(std::wstring_view localeName)
{
    for (const LocalizedGameFolder& localized : LocalizedGameFolders)
    {
        if (localeName == localized.languageName || localeName == localized.languageCode)
            return localized.folderName;
    }
    return DefaultGameFolderName;
}

// Empty until the first successful query; a failed query leaves it empty so the next call asks
// again.
fs::path& CachedUserDocumentsDir()
{
    static fs::path cached;
    return cached;
}

} // namespace

namespace velt::detail
{

void ForgetUserDocumentsDir()
{
    CachedUserDocumentsDir().clear();
}

} // namespace velt::detail

std::optional<fs::path> ReadInstallDirFromRegistry()
{
    auto& locations = Locations();
    const std::wstring key(InstallDirRegistryKey);
    const std::wstring value(InstallDirRegistryValue);
    std::optional<std::wstring> installDir = locations.ReadMachineRegistryString(key, value);
    // A 32-bit installer of the game writes its key where 32-bit programs see it.
    if (!installDir)
        installDir = locations.ReadMachineRegistryString32(key, value);
    if (!installDir)
        return std::nullopt;
    return locations.NativePath(*installDir);
}

namespace
{

// A candidate of a search. A drive that refuses the status query (a card reader or an
// optical drive without a medium, a network drive that denies access) cannot hold the game as
// far as the search can tell; the search goes on with the next place.
bool HoldsGame(const fs::path& candidate)
{
    try
    {
        return IsValidGameInstallDir(candidate);
    }
    catch (const fs::filesystem_error&)
    {
        return false;
    }
}

bool HoldsGameDocuments(const fs::path& candidate)
{
    try
    {
        return IsValidGameDocumentsDir(candidate);
    }
    catch (const fs::filesystem_error&)
    {
        return false;
    }
}

} // namespace

std::optional<fs::path> SearchDrivesForInstallDir()
{
    auto& locations = Locations();
    const std::uint32_t drives = locations.LogicalDrives();
    // Every drive is searched in full before the next one: drive order outranks the order of
    // the candidates.
    for (wchar_t letter = FirstSearchedDrive; letter <= LastSearchedDrive; ++letter)
    {
        if ((drives & (std::uint32_t{1} << (letter - L'A'))) == 0)
            continue;
        for (const fs::path& location : GameInstallCandidates)
        {
            fs::path candidate = locations.DriveRoot(letter) / location;
            if (HoldsGame(candidate))
                return candidate;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> SearchSteamLibrariesForInstallDir()
{
    for (const fs::path& library : Locations().SteamLibraries())
    {
        fs::path candidate = library / SteamGameFolder;
        if (HoldsGame(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<fs::path> FindGameInstallDir()
{
    // The registry names the folder the game's own installer chose; it is trusted untested.
    if (std::optional<fs::path> installDir = ReadInstallDirFromRegistry())
        return installDir;
    if (std::optional<fs::path> installDir = SearchDrivesForInstallDir())
        return installDir;
    // Steam under Proton writes no registry value and keeps the game outside the prefix's
    // drives; it comes last so that it never changes what the searches above find.
    return SearchSteamLibrariesForInstallDir();
}

const fs::path& GetUserDocumentsDir()
{
    fs::path& cached = CachedUserDocumentsDir();
    if (cached.empty())
    {
        std::optional<fs::path> documents = Locations().UserDocumentsFolder();
        if (!documents)
            throw InstallError("Unable to determine current user's documents directory");
        cached = std::move(*documents);
    }
    return cached;
}

std::optional<fs::path> FindGameDocumentsDir()
{
    const std::optional<std::wstring> localeName = Locations().SystemDefaultLocaleName();
    if (!localeName)
        throw std::runtime_error("Unable to get system locale?!");
    const std::string_view folderName = GameFolderNameForLocale(*localeName);

    const fs::path publisherFolder = GetUserDocumentsDir() / PublisherFolderName;
    fs::path candidate = publisherFolder / folderName;
    // A folder whose status cannot be read is as good as missing for a guess: the player can
    // still name it, and the wizard's check then says what is wrong.
    if (HoldsGameDocuments(candidate))
        return candidate;
    // Windows names locales with their region ("de-DE"), which the table never matches, so the
    // game's folder may still be under another of its names.
    for (const std::string_view otherName : GameFolderNamesInOrder)
    {
        if (otherName == folderName)
            continue;
        candidate = publisherFolder / otherName;
        if (HoldsGameDocuments(candidate))
            return candidate;
    }
    return std::nullopt;
}

bool IsValidGameInstallDir(const fs::path& dir)
{
    // Anything under the executable's name counts, even a folder.
    return fs::exists(dir / GameBinDir / GameExecutable);
}

bool IsValidGameDocumentsDir(const fs::path& dir)
{
    for (const fs::path& marker : GameDocumentsMarkers)
    {
        if (!fs::exists(dir / marker))
            return false;
    }
    return true;
}
