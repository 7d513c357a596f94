// Finding and recognising the game's two directories, over a fake platform whose drives and
// documents folder are folders of the test.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/FakePlatforms.h"
#include "support/ScopedCurrentDir.h"
#include "support/TempTree.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace
{

constexpr std::uint32_t DriveBit(wchar_t letter)
{
    return std::uint32_t{1} << (letter - L'A');
}

// Relative locations as the drive search must build them, written out independently of the
// engine's constants.
const char* const EaLocation = "Program Files/EA Games/The Sims 4/";
const char* const SteamLocation = "Program Files (x86)/Steam/steamapps/common/The Sims 4/";
const char* const GamesLocation = "Games/The Sims 4/";
const char* const OriginLocation = "Program Files (x86)/Origin Games/The Sims 4/";

// A location in the system's own separators.
std::string NativeText(const char* location)
{
    return fs::path(location).make_preferred().string();
}

class GameLocationsTest : public ::testing::Test
{
protected:
    // A drive root folder of the test; listed in the drive mask only when `present`.
    fs::path AddDrive(wchar_t letter, bool present = true)
    {
        const fs::path root = tree.MakeDir(fs::path("drives") / std::string(1, char(letter))) / "";
        locations.driveRoots[letter] = root;
        if (present)
            locations.driveMask |= DriveBit(letter);
        return root;
    }

    void InstallGameAt(const fs::path& installDir)
    {
        tree.Write(fs::relative(installDir, tree.Root()) / "Game/Bin/TS4_x64.exe", "MZ");
    }

    // The path the search should return: the drive root's text followed by the location's.
    std::string Expected(wchar_t letter, const char* location)
    {
        return locations.driveRoots.at(letter).string() + NativeText(location);
    }

    fs::path MakeGameDocumentsDir(const fs::path& relative)
    {
        tree.MakeDir(relative / "Mods");
        tree.Write(relative / "Options.ini", "[options]\n");
        return tree / relative;
    }

    TempTree tree;
    FakePlatform platform;
    FakeLocations& locations = platform.locations;
};

} // namespace

TEST(GameLocationConstants, NamesAndRelativePathsThatTheProceduresJoin)
{
    EXPECT_EQ(GameBinDir.generic_string(), "Game/Bin/");
    EXPECT_EQ(GameExecutable, fs::path("TS4_x64.exe"));
    EXPECT_EQ(GameDocumentsMarkers[0], fs::path("Mods"));
    EXPECT_EQ(GameDocumentsMarkers[1], fs::path("Options.ini"));
    EXPECT_EQ(ProxyLibraryName, fs::path("d3d11.dll"));
    EXPECT_EQ(ModFolderName, fs::path("VELT Mod"));
    EXPECT_EQ(DocumentsFolderName, fs::path("VELT"));
    // Joined below a directory, the bin folder is one level per name.
    EXPECT_EQ((fs::path("dir") / GameBinDir / ProxyLibraryName).generic_string(),
              "dir/Game/Bin/d3d11.dll");
}

TEST_F(GameLocationsTest, RegistryAnswerIsReturnedUntestedAndNoDriveIsSearched)
{
    // The registry names a folder without the game, with a trailing separator; the game itself
    // sits on drive C where the search would find it.
    const fs::path emptyFolder = tree.MakeDir("registered") / "";
    locations.registryInstallDir = emptyFolder.wstring();
    AddDrive(L'C');
    InstallGameAt(locations.driveRoots[L'C'] / EaLocation);

    const std::optional<fs::path> installDir = FindGameInstallDir();

    ASSERT_TRUE(installDir.has_value());
    EXPECT_EQ(installDir->string(), emptyFolder.string());
    EXPECT_EQ(installDir->native().back(), fs::path::preferred_separator);
    EXPECT_EQ(locations.lastSubKey, L"SOFTWARE\\Maxis\\The Sims 4");
    EXPECT_EQ(locations.lastValueName, L"Install Dir");
    EXPECT_EQ(locations.driveMaskQueries, 0);
    EXPECT_TRUE(locations.drivesTouched.empty());
}

TEST(GameLocationsDriveSearch, FindsEachLocationWithItsTrailingSeparator)
{
    for (const char* location : {EaLocation, SteamLocation, GamesLocation, OriginLocation})
    {
        SCOPED_TRACE(location);
        TempTree tree;
        FakePlatform platform;
        const fs::path root = tree.MakeDir("D") / "";
        platform.locations.driveMask = DriveBit(L'C') | DriveBit(L'D');
        platform.locations.driveRoots[L'C'] = tree.MakeDir("C") / "";
        platform.locations.driveRoots[L'D'] = root;
        tree.Write(fs::path("D") / location / "Game/Bin/TS4_x64.exe", "MZ");

        // No registry value: the finder falls back to the search.
        const std::optional<fs::path> installDir = FindGameInstallDir();

        ASSERT_TRUE(installDir.has_value());
        EXPECT_EQ(installDir->string(), root.string() + NativeText(location));
        EXPECT_EQ(platform.locations.registryQueries, 1);
        EXPECT_EQ(platform.locations.driveMaskQueries, 1);
    }
}

TEST_F(GameLocationsTest, DriveOrderComesBeforeLocationOrder)
{
    AddDrive(L'C');
    AddDrive(L'D');
    InstallGameAt(locations.driveRoots[L'C'] / OriginLocation);
    InstallGameAt(locations.driveRoots[L'D'] / EaLocation);

    const std::optional<fs::path> installDir = SearchDrivesForInstallDir();

    ASSERT_TRUE(installDir.has_value());
    EXPECT_EQ(installDir->string(), Expected(L'C', OriginLocation));
    EXPECT_EQ(std::count(locations.drivesTouched.begin(), locations.drivesTouched.end(), L'D'), 0);
}

TEST_F(GameLocationsTest, DrivesWithClearBitsAndFloppyDrivesAreNeverTouched)
{
    // The game is on A, B and C too, but only E may be searched: A and B are floppy drives,
    // C is not in the mask.
    for (wchar_t letter : {L'A', L'B'})
    {
        AddDrive(letter);
        InstallGameAt(locations.driveRoots[letter] / EaLocation);
    }
    AddDrive(L'C', /*present=*/false);
    InstallGameAt(locations.driveRoots[L'C'] / EaLocation);
    AddDrive(L'E');
    InstallGameAt(locations.driveRoots[L'E'] / SteamLocation);

    const std::optional<fs::path> installDir = SearchDrivesForInstallDir();

    ASSERT_TRUE(installDir.has_value());
    EXPECT_EQ(installDir->string(), Expected(L'E', SteamLocation));
    EXPECT_EQ(locations.driveMaskQueries, 1);
    EXPECT_FALSE(locations.drivesTouched.empty());
    EXPECT_TRUE(std::all_of(locations.drivesTouched.begin(), locations.drivesTouched.end(),
                            [](wchar_t letter) { return letter == L'E'; }));
}

TEST_F(GameLocationsTest, NoGameOnAnyDriveAndNoRegistryValueGivesNothing)
{
    AddDrive(L'C');
    // The game's folder exists, but without its executable.
    tree.MakeDir(fs::path("drives/C") / EaLocation / "Game/Bin");
    locations.driveMask |= DriveBit(L'Z');

    EXPECT_EQ(FindGameInstallDir(), std::nullopt);
    EXPECT_EQ(locations.registryQueries, 1);
}

TEST_F(GameLocationsTest, InstallDirValidity)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> files;
        std::vector<const char*> folders;
        bool valid;
    };
    const Case cases[] = {
        {"executable file", {"Game/Bin/TS4_x64.exe"}, {}, true},
        {"a folder under the executable's name", {}, {"Game/Bin/TS4_x64.exe"}, true},
        {"bin folder without the executable", {}, {"Game/Bin"}, false},
        {"executable outside the bin folder", {"Game/TS4_x64.exe", "TS4_x64.exe"}, {}, false},
        {"a file where the bin folder belongs", {"Game/Bin"}, {}, false},
        {"another executable name", {"Game/Bin/TS4.exe"}, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempTree dir;
        for (const char* file : c.files)
            dir.Write(file, "MZ");
        for (const char* folder : c.folders)
            dir.MakeDir(folder);
        EXPECT_EQ(IsValidGameInstallDir(dir.Root()), c.valid);
    }
    EXPECT_FALSE(IsValidGameInstallDir(tree / "missing"));
}

TEST_F(GameLocationsTest, DocumentsDirValidity)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> files;
        std::vector<const char*> folders;
        bool valid;
    };
    const Case cases[] = {
        {"mods folder and options file", {"Options.ini"}, {"Mods"}, true},
        {"kinds swapped", {"Mods"}, {"Options.ini"}, true},
        {"mods folder without options file", {}, {"Mods"}, false},
        {"options file without mods folder", {"Options.ini"}, {}, false},
        {"empty folder", {}, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempTree dir;
        for (const char* file : c.files)
            dir.Write(file, "");
        for (const char* folder : c.folders)
            dir.MakeDir(folder);
        EXPECT_EQ(IsValidGameDocumentsDir(dir.Root()), c.valid);
    }
    EXPECT_FALSE(IsValidGameDocumentsDir(tree / "missing"));
}

TEST_F(GameLocationsTest, EmptyDirectoryIsLookedUpInTheWorkingDirectory)
{
    tree.Write("Game/Bin/TS4_x64.exe", "MZ");
    MakeGameDocumentsDir(".");
    ScopedCurrentDir workingDirectory(tree.Root());

    EXPECT_TRUE(IsValidGameInstallDir(fs::path()));
    EXPECT_TRUE(IsValidGameDocumentsDir(fs::path()));
}

TEST_F(GameLocationsTest, StatusFailuresOtherThanNotFoundPropagate)
{
    // A link to itself cannot be resolved: that is no "not found".
    std::error_code linkError;
    fs::create_symlink("Game", tree.MakeDir("install") / "Game", linkError);
    if (!linkError)
        fs::create_symlink("Mods", tree.MakeDir("documents") / "Mods", linkError);
    if (linkError)
        GTEST_SKIP() << "links cannot be made here: " << linkError.message();

    EXPECT_THROW(IsValidGameInstallDir(tree / "install"), fs::filesystem_error);
    EXPECT_THROW(IsValidGameDocumentsDir(tree / "documents"), fs::filesystem_error);
}

TEST_F(GameLocationsTest, LocaleNameChoosesTheDocumentsFolderName)
{
    const fs::path documents = tree.MakeDir("Documents");
    locations.documentsFolder = documents;
    for (const char* folder : {"Los Sims 4", "Les Sims 4", "Die Sims 4", "De Sims 4", "The Sims 4"})
        MakeGameDocumentsDir(fs::path("Documents/Electronic Arts") / folder);

    const std::pair<const wchar_t*, const char*> cases[] = {
        {L"Spanish", "Los Sims 4"}, {L"es", "Los Sims 4"},     {L"French", "Les Sims 4"},
        {L"fr", "Les Sims 4"},      {L"German", "Die Sims 4"}, {L"de", "Die Sims 4"},
        {L"Dutch", "De Sims 4"},    {L"nl", "De Sims 4"},      {L"es-ES", "The Sims 4"},
        {L"de-DE", "The Sims 4"},   {L"ES", "The Sims 4"},     {L"spanish", "The Sims 4"},
        {L"en-US", "The Sims 4"},   {L"", "The Sims 4"},
    };
    for (const auto& [locale, folder] : cases)
    {
        SCOPED_TRACE(testing::Message() << "locale " << fs::path(locale).string());
        locations.localeName = locale;
        EXPECT_EQ(FindGameDocumentsDir(), documents / "Electronic Arts" / folder);
    }
}

TEST_F(GameLocationsTest, OnlyTheLocalizedFolderIsTried)
{
    locations.documentsFolder = tree.MakeDir("Documents");
    locations.localeName = L"es";
    // The Spanish folder exists but lacks the options file; the English one is complete.
    tree.MakeDir("Documents/Electronic Arts/Los Sims 4/Mods");
    MakeGameDocumentsDir("Documents/Electronic Arts/The Sims 4");

    EXPECT_EQ(FindGameDocumentsDir(), std::nullopt);
}

TEST_F(GameLocationsTest, LocaleFailureIsAPlainRuntimeErrorRaisedBeforeTheDocumentsQuery)
{
    locations.localeName.reset();
    locations.documentsFolder.reset();

    try
    {
        FindGameDocumentsDir();
        FAIL() << "no exception";
    }
    catch (const InstallError& error)
    {
        FAIL() << "an InstallError: " << error.what();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Unable to get system locale?!");
    }
    EXPECT_EQ(locations.documentsQueries, 0);
}

TEST_F(GameLocationsTest, DocumentsFolderIsCachedAfterTheFirstSuccessOnly)
{
    locations.documentsFolder.reset();
    try
    {
        FindGameDocumentsDir();
        FAIL() << "no exception";
    }
    catch (const InstallError& error)
    {
        EXPECT_STREQ(error.what(), "Unable to determine current user's documents directory");
    }
    EXPECT_EQ(locations.documentsQueries, 1);

    // The failure was not remembered: the next call asks again, and keeps the answer.
    const fs::path first = tree.MakeDir("first");
    const fs::path game = MakeGameDocumentsDir("first/Electronic Arts/The Sims 4");
    locations.documentsFolder = first;
    EXPECT_EQ(FindGameDocumentsDir(), game);
    EXPECT_EQ(locations.documentsQueries, 2);

    locations.documentsFolder = tree.MakeDir("second");
    EXPECT_EQ(GetUserDocumentsDir(), first);
    EXPECT_EQ(FindGameDocumentsDir(), game);
    EXPECT_EQ(locations.documentsQueries, 2);
}
