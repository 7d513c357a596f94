// Finding and recognising the game's two directories, over a fake platform whose drives and
// documents folder are folders of the test.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileSystemAbilities.h"
#include "support/FakePlatforms.h"
#include "support/ScopedCurrentDir.h"
#include "support/TempTree.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace
{

// Bit 0 stands for A, as in the Windows drive mask, so L'C' gives 1 << 2 = 4 and L'Z' gives 1 <<
// 25. The letter must be an upper-case one: L'a' lies 32 above L'A', and a shift by 32 is
// undefined for this type.
constexpr std::uint32_t DriveBit(wchar_t letter)
{
    return std::uint32_t{1} << (letter - L'A');
}

// Relative locations as the drive search must build them, written out independently of the
// engine's constants.
const char* const EaLocation = "Program Files/EA Games/The Sims 4/";
// Each location ends in a slash, since the search is expected to hand back its folder with the
// trailing separator kept.
const char* const SteamLocation = "Program Files (x86)/Steam/steamapps/common/The Sims 4/";
const char* const GamesLocation = "Games/The Sims 4/";
const char* const OriginLocation = "Program Files (x86)/Origin Games/The Sims 4/";

// A location in the system's own separators.
std::string NativeText(const char* location)
{
    // make_preferred turns the slashes into backslashes on Windows and changes nothing on Linux.
    // The result is text because comparing paths ignores which separator is used, or a doubled
    // one, while comparing strings does not.
    return fs::path(location).make_preferred().string();
}

// The finders take no arguments, so a test steers them through the fields of `locations` and
// builds the matching folders in `tree`. The counters and recorded letters in `locations` then
// show which sources were asked and which were left alone.
class GameLocationsTest : public ::testing::Test
{
protected:
    // A drive root folder of the test; listed in the drive mask only when `present`.
    fs::path AddDrive(wchar_t letter, bool present = true)
    {
        // Appending an empty name adds a trailing separator, so drive C becomes ".../drives/C/",
        // the form of a real root such as "C:\".
        const fs::path root = tree.MakeDir(fs::path("drives") / std::string(1, char(letter))) / "";
        // The root is recorded even for a drive that is not present. A search that ignored the
        // mask would then find a real folder there and be caught.
        locations.driveRoots[letter] = root;
        if (present)
            locations.driveMask |= DriveBit(letter);
        return root;
    }

    void InstallGameAt(const fs::path& installDir)
    {
        // The content is a token: InstallDirValidity shows that even a folder of this name is
        // accepted. `installDir` must lie inside the tree, since it is rewritten relative to the
        // tree's root.
        tree.Write(fs::relative(installDir, tree.Root()) / "Game/Bin/TS4_x64.exe", "MZ");
    }

    // The path the search should return: the drive root's text followed by the location's.
    std::string Expected(wchar_t letter, const char* location)
    {
        // The root already ends in a separator, so the two texts are simply joined. at() throws
        // for a letter that has no root, where operator[] would quietly add an empty one.
        return locations.driveRoots.at(letter).string() + NativeText(location);
    }

    fs::path MakeGameDocumentsDir(const fs::path& relative)
    {
        // Both markers are needed for the folder to be recognised; with one of them missing it
        // counts as not found.
        tree.MakeDir(relative / "Mods");
        tree.Write(relative / "Options.ini", "[options]\n");
        return tree / relative;
    }

    TempTree tree;
    FakePlatform platform;
    // A reference, so that what a test sets reaches the platform the finders ask. It must be
    // declared after `platform`, because members are initialised in order of declaration.
    FakeLocations& locations = platform.locations;
};

} // namespace

TEST(GameLocationConstants, NamesAndRelativePathsThatTheProceduresJoin)
{
    // generic_string gives forward slashes on every system, so one expected text serves them all.
    // The trailing slash is part of the constant.
    EXPECT_EQ(GameBinDir.generic_string(), "Game/Bin/");
    EXPECT_EQ(GameExecutable, fs::path("TS4_x64.exe"));
    // The position in the array is checked along with the name: the folder comes first, the file
    // second.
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
    // The folder is left empty on purpose: returning it shows that the registry's answer is taken
    // without looking for the executable.
    locations.registryInstallDir = emptyFolder.wstring();
    AddDrive(L'C');
    InstallGameAt(locations.driveRoots[L'C'] / EaLocation);

    const std::optional<fs::path> installDir = FindGameInstallDir();

    ASSERT_TRUE(installDir.has_value());
    // Compared as text, so that a change of separators would also show.
    EXPECT_EQ(installDir->string(), emptyFolder.string());
    EXPECT_EQ(installDir->native().back(), fs::path::preferred_separator);
    EXPECT_EQ(locations.lastSubKey, L"SOFTWARE\\Maxis\\The Sims 4");
    EXPECT_EQ(locations.lastValueName, L"Install Dir");
    // Zero mask queries together with no touched drive show that the search did not even begin,
    // although it would have succeeded on C.
    EXPECT_EQ(locations.driveMaskQueries, 0);
    EXPECT_TRUE(locations.drivesTouched.empty());
}

TEST_F(GameLocationsTest, The32BitRegistryViewAnswersOnlyWhenThe64BitOneHasNoValue)
{
    AddDrive(L'C');
    InstallGameAt(locations.driveRoots[L'C'] / EaLocation);
    // Neither folder is created, so these cases also rely on the registry's answer being returned
    // without a test of the disk.
    const std::wstring view64 = L"D:\\Games64\\The Sims 4";
    const std::wstring view32 = L"E:\\Games32\\The Sims 4";

    struct Case
    {
        const char* what;
        std::optional<std::wstring> in64;
        std::optional<std::wstring> in32;
        std::optional<std::wstring> found;
        // How often the 32-bit view may be asked: not at all once the 64-bit view has answered.
        int queries32;
    };
    const Case cases[] = {
        {"64-bit view only", view64, std::nullopt, view64, 0},
        {"both views: 64-bit wins", view64, view32, view64, 0},
        {"32-bit view only", std::nullopt, view32, view32, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        locations.registryInstallDir = c.in64;
        locations.registryInstallDir32 = c.in32;
        // The fake lives through the whole loop, so this counter must start again for each case;
        // otherwise a query from an earlier case would be added to the next.
        locations.registryQueries32 = 0;

        const std::optional<fs::path> installDir = FindGameInstallDir();
        ASSERT_TRUE(installDir.has_value());
        EXPECT_EQ(installDir->wstring(), *c.found);
        EXPECT_EQ(locations.registryQueries32, c.queries32);
        // This counter is not reset between cases, so zero here covers every case run so far.
        EXPECT_EQ(locations.driveMaskQueries, 0) << "the registry's answer is enough";
    }
    // These values were recorded by the last case, the one in which the 32-bit view is asked.
    EXPECT_EQ(locations.lastSubKey32, L"SOFTWARE\\Maxis\\The Sims 4");
    EXPECT_EQ(locations.lastValueName32, L"Install Dir");

    // Neither view: the drive search runs.
    locations.registryInstallDir.reset();
    locations.registryInstallDir32.reset();
    // The game placed on C at the start had no effect while a view answered; now it is the result.
    EXPECT_EQ(FindGameInstallDir(), locations.driveRoots[L'C'] / NativeText(EaLocation));
}

TEST_F(GameLocationsTest, SteamLibrariesComeAfterTheRegistryAndTheDriveSearch)
{
    const auto library = [&](const char* name) { return tree.MakeDir(fs::path("libraries") / name); };
    const fs::path empty = library("empty");
    const fs::path halfInstalled = library("half");
    const fs::path withGame = library("with game");
    const fs::path alsoWithGame = library("also with game");
    // This library has the bin folder but no executable, so it must be passed over just like the
    // empty one.
    tree.MakeDir("libraries/half/steamapps/common/The Sims 4/Game/Bin");
    InstallGameAt(withGame / "steamapps/common/The Sims 4");
    InstallGameAt(alsoWithGame / "steamapps/common/The Sims 4");
    // The order matters: two libraries hold the game, and the earlier of them must win after two
    // that do not qualify.
    locations.steamLibraries = {empty, halfInstalled, withGame, alsoWithGame};

    // The first library that holds the game's executable.
    EXPECT_EQ(FindGameInstallDir(), withGame / "steamapps" / "common" / "The Sims 4");
    // Called directly, the library search gives the same answer, which shows that the finder took
    // its result from there.
    EXPECT_EQ(SearchSteamLibrariesForInstallDir(), withGame / "steamapps" / "common" / "The Sims 4");

    // A game the drive search finds is still the answer, as is the registry's.
    AddDrive(L'D');
    InstallGameAt(locations.driveRoots[L'D'] / GamesLocation);
    EXPECT_EQ(FindGameInstallDir()->string(), Expected(L'D', GamesLocation));
    locations.registryInstallDir = L"F:\\Registered";
    // All three sources now have an answer: the registry's beats drive D, which in turn beat the
    // libraries.
    EXPECT_EQ(FindGameInstallDir(), fs::path(L"F:\\Registered"));

    locations.registryInstallDir.reset();
    // The game's folder on D still exists; clearing the mask is what hides it from the drive
    // search.
    locations.driveMask = 0;
    locations.steamLibraries = {empty, halfInstalled};
    EXPECT_EQ(FindGameInstallDir(), std::nullopt);
}

// Tree and platform are made anew for each location instead of coming from the fixture, so no game
// from an earlier round can be found and the query counters start at zero.
TEST(GameLocationsDriveSearch, FindsEachLocationWithItsTrailingSeparator)
{
    for (const char* location : {EaLocation, SteamLocation, GamesLocation, OriginLocation})
    {
        SCOPED_TRACE(location);
        TempTree tree;
        FakePlatform platform;
        const fs::path root = tree.MakeDir("D") / "";
        // C is present but empty, so the search has to move on to D before it can succeed.
        platform.locations.driveMask = DriveBit(L'C') | DriveBit(L'D');
        platform.locations.driveRoots[L'C'] = tree.MakeDir("C") / "";
        platform.locations.driveRoots[L'D'] = root;
        tree.Write(fs::path("D") / location / "Game/Bin/TS4_x64.exe", "MZ");

        // No registry value: the finder falls back to the search.
        const std::optional<fs::path> installDir = FindGameInstallDir();

        ASSERT_TRUE(installDir.has_value());
        // The text comparison includes the trailing separator and the system's own separators.
        EXPECT_EQ(installDir->string(), root.string() + NativeText(location));
        EXPECT_EQ(platform.locations.registryQueries, 1);
        EXPECT_EQ(platform.locations.driveMaskQueries, 1);
    }
}

TEST_F(GameLocationsTest, DriveOrderComesBeforeLocationOrder)
{
    AddDrive(L'C');
    AddDrive(L'D');
    // C has the game in the location listed last above and D in the one listed first. A search
    // that tried one location on all drives before the next would return D.
    InstallGameAt(locations.driveRoots[L'C'] / OriginLocation);
    InstallGameAt(locations.driveRoots[L'D'] / EaLocation);

    const std::optional<fs::path> installDir = SearchDrivesForInstallDir();

    ASSERT_TRUE(installDir.has_value());
    EXPECT_EQ(installDir->string(), Expected(L'C', OriginLocation));
    // The search stops at its first find, so D is not even queried.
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
    // C has a root folder and the game but no bit in the mask, whereas A and B have their bits set
    // and must be skipped for their letters alone.
    AddDrive(L'C', /*present=*/false);
    InstallGameAt(locations.driveRoots[L'C'] / EaLocation);
    AddDrive(L'E');
    InstallGameAt(locations.driveRoots[L'E'] / SteamLocation);

    const std::optional<fs::path> installDir = SearchDrivesForInstallDir();

    ASSERT_TRUE(installDir.has_value());
    EXPECT_EQ(installDir->string(), Expected(L'E', SteamLocation));
    EXPECT_EQ(locations.driveMaskQueries, 1);
    // all_of is true for an empty list, so without this check the next one would pass even if no
    // touched drive had been recorded.
    EXPECT_FALSE(locations.drivesTouched.empty());
    EXPECT_TRUE(std::all_of(locations.drivesTouched.begin(), locations.drivesTouched.end(),
                            [](wchar_t letter) { return letter == L'E'; }));
}

TEST_F(GameLocationsTest, NoGameOnAnyDriveAndNoRegistryValueGivesNothing)
{
    AddDrive(L'C');
    // The game's folder exists, but without its executable.
    tree.MakeDir(fs::path("drives/C") / EaLocation / "Game/Bin");
    // Z is in the mask without a root folder of its own, so the search also meets a listed drive
    // with nothing behind it, at the end of the alphabet.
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
    // The second case shows that existence is enough and the kind of entry is not looked at. In
    // the fifth, looking below a file counts as "not found", so the answer is false and not an
    // exception.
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
        // A tree for each case, so that the entries of one cannot make the next valid.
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
    // Both names must exist, but as above their kinds are not compared: a file "Mods" beside a
    // folder "Options.ini" passes.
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
    // An empty path joined with "Game/Bin/TS4_x64.exe" stays relative, so the system resolves it
    // against the working directory, which is the tree's root here.
    ScopedCurrentDir workingDirectory(tree.Root());

    EXPECT_TRUE(IsValidGameInstallDir(fs::path()));
    EXPECT_TRUE(IsValidGameDocumentsDir(fs::path()));
}

TEST_F(GameLocationsTest, StatusFailuresOtherThanNotFoundPropagate)
{
    // A link to itself cannot be resolved: that is no "not found".
    std::error_code linkError;
    // The link's text is relative to the folder that holds the link, so "install/Game" points at
    // itself and resolving it ends in a loop error.
    fs::create_symlink("Game", tree.MakeDir("install") / "Game", linkError);
    if (!linkError)
        fs::create_symlink("Mods", tree.MakeDir("documents") / "Mods", linkError);
    // The second link is tried only after the first succeeded, so `linkError` holds whichever
    // failure came first.
    if (linkError)
        GTEST_SKIP() << "links cannot be made here: " << linkError.message();

    EXPECT_THROW(IsValidGameInstallDir(tree / "install"), fs::filesystem_error);
    EXPECT_THROW(IsValidGameDocumentsDir(tree / "documents"), fs::filesystem_error);
}

// A folder whose status query is refused, as a drive without a medium or one that denies access
// refuses it: a name longer than any file system takes.
fs::path RefusingFolder(const TempTree& tree)
{
    // Common file systems allow 255 characters in a name, so 300 make the query fail with "name
    // too long" and not with "not found". The folder is never created.
    return tree / std::string(300, 'x') / "";
}

// The drive search passes over a place that refuses its status query and goes on, where the
// refusal used to end the whole search with an error.
TEST_F(GameLocationsTest, DriveSearchPassesOverARefusingDrive)
{
    // The precondition is tested on an entry below the folder, as the search itself looks below a
    // drive's root; the overlong name within the path is what gets refused.
    if (!StatusQueryIsRefused(RefusingFolder(tree) / "probe"))
        GTEST_SKIP() << "this system answers a status query for any name";
    struct Case
    {
        const char* name;
        wchar_t refusing;     // the drive whose root refuses every query
        wchar_t gameDrive;    // where the game is
        const char* location; // and in which location
    };
    // The second case walks the whole row: C is empty, D refuses, E is empty and F has the game.
    // In the third the game on C comes before the refusing drive Y.
    const Case cases[] = {
        {"refusing drive before the game's", L'C', L'D', EaLocation},
        {"refusing drive between drives without the game", L'D', L'F', OriginLocation},
        {"refusing drive after the game's", L'Y', L'C', GamesLocation},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drives C to F of this case's own, the game on one of them, and the refusing one.
        const fs::path drives = tree.MakeDir("case" + std::to_string(index++));
        locations.driveRoots.clear();
        locations.driveMask = 0;
        for (wchar_t letter = L'C'; letter <= L'F'; ++letter)
        {
            locations.driveRoots[letter] = tree.MakeDir(drives / std::string(1, char(letter))) / "";
            locations.driveMask |= DriveBit(letter);
        }
        InstallGameAt(locations.driveRoots[c.gameDrive] / c.location);
        // This replaces the real folder made for C or D in the first two cases, and adds a new
        // drive Y in the third.
        locations.driveRoots[c.refusing] = RefusingFolder(tree);
        // The bit is already set for C and D, where this changes nothing; Y needs it to be
        // searched at all.
        locations.driveMask |= DriveBit(c.refusing);

        EXPECT_EQ(SearchDrivesForInstallDir(), fs::path(Expected(c.gameDrive, c.location)));
    }
}

TEST_F(GameLocationsTest, DriveSearchWithOnlyRefusingDrivesFindsNothing)
{
    if (!StatusQueryIsRefused(RefusingFolder(tree) / "probe"))
        GTEST_SKIP() << "this system answers a status query for any name";
    for (const wchar_t letter : {L'C', L'D'})
    {
        locations.driveRoots[letter] = RefusingFolder(tree);
        locations.driveMask |= DriveBit(letter);
    }

    // The registry and the Steam libraries have no answer here either, so the finder goes through
    // all its sources and must return empty instead of throwing.
    EXPECT_EQ(FindGameInstallDir(), std::nullopt);
}

// The documents lookup only guesses: a documents folder that refuses its status query means
// the game's folder is not found there, not an error box.
TEST_F(GameLocationsTest, RefusingDocumentsFolderIsReportedAsNotFound)
{
    if (!StatusQueryIsRefused(RefusingFolder(tree) / "probe"))
        GTEST_SKIP() << "this system answers a status query for any name";
    locations.documentsFolder = RefusingFolder(tree);

    EXPECT_EQ(FindGameDocumentsDir(), std::nullopt);
    // A directory the player names is still checked with the refusal showing.
    EXPECT_THROW(IsValidGameDocumentsDir(RefusingFolder(tree)), fs::filesystem_error);
}

TEST_F(GameLocationsTest, LocaleNameChoosesTheDocumentsFolderName)
{
    const fs::path documents = tree.MakeDir("Documents");
    locations.documentsFolder = documents;
    // Every folder is made complete, so the locale alone decides which one is returned.
    for (const char* folder : {"Los Sims 4", "Les Sims 4", "Die Sims 4", "De Sims 4", "The Sims 4"})
        MakeGameDocumentsDir(fs::path("Documents/Electronic Arts") / folder);

    // A locale name must match whole and in its exact case: "es" and "Spanish" choose "Los Sims
    // 4", while "es-ES", "ES" and "spanish" match nothing and fall back to "The Sims 4".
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

TEST_F(GameLocationsTest, TheLocalesFolderComesFirstThenEveryOtherNameInOrder)
{
    const fs::path documents = tree.MakeDir("Documents");
    locations.documentsFolder = documents;
    const fs::path publisher = documents / "Electronic Arts";

    struct Case
    {
        const char* what;
        const wchar_t* locale;
        // Folders that qualify; each other name is a folder with Mods but no Options.ini.
        std::vector<const char*> complete;
        std::optional<const char*> found;
    };
    // In the third case "Los Sims 4" lacks its options file, so the names are tried in order and
    // "The Sims 4" wins although "Les Sims 4" is complete too. In the second, "de-DE" first means
    // "The Sims 4", which is incomplete, and "Die Sims 4" is found next.
    const Case cases[] = {
        {"the locale's folder wins over an earlier name", L"es", {"The Sims 4", "Los Sims 4"},
         "Los Sims 4"},
        {"Windows' de-DE finds the German folder", L"de-DE", {"Die Sims 4"}, "Die Sims 4"},
        {"the locale's folder incomplete: the first complete other name", L"es",
         {"Les Sims 4", "The Sims 4"}, "The Sims 4"},
        {"the names in their order", L"en-US", {"De Sims 4", "Los Sims 4", "Les Sims 4"},
         "Les Sims 4"},
        {"the last name", L"fr", {"De Sims 4"}, "De Sims 4"},
        {"no folder complete", L"de-DE", {}, std::nullopt},
    };
    const char* const allNames[] = {"The Sims 4", "Die Sims 4", "Les Sims 4", "Los Sims 4",
                                    "De Sims 4"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Removes the options files of the previous case, which would keep its folders complete.
        // In the first case there is nothing to remove, and remove_all accepts that.
        fs::remove_all(publisher);
        for (const char* name : allNames)
            tree.MakeDir(fs::path("Documents/Electronic Arts") / name / "Mods");
        for (const char* name : c.complete)
            MakeGameDocumentsDir(fs::path("Documents/Electronic Arts") / name);
        locations.localeName = c.locale;

        // The first branch names the optional type because the two branches, a path and nullopt,
        // have no common type of their own.
        const std::optional<fs::path> expected =
            c.found ? std::optional<fs::path>(publisher / *c.found) : std::nullopt;
        EXPECT_EQ(FindGameDocumentsDir(), expected);
    }
}

TEST_F(GameLocationsTest, LocaleFailureIsAPlainRuntimeErrorRaisedBeforeTheDocumentsQuery)
{
    locations.localeName.reset();
    // Both queries are set to fail, so the error that arrives tells which of them came first.
    locations.documentsFolder.reset();

    try
    {
        FindGameDocumentsDir();
        FAIL() << "no exception";
    }
    catch (const InstallError& error)
    {
        // This handler must stand before the one for std::runtime_error, since handlers are tried
        // in order and one for a base class would take the derived error as well.
        FAIL() << "an InstallError: " << error.what();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Unable to get system locale?!");
    }
    // Reached only after the expected error, because FAIL returns from the test; zero shows that
    // the locale is asked before the documents folder.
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
    // A failed query counts as well, so the numbers below go on from 1.
    EXPECT_EQ(locations.documentsQueries, 1);

    // The failure was not remembered: the next call asks again, and keeps the answer.
    const fs::path first = tree.MakeDir("first");
    const fs::path game = MakeGameDocumentsDir("first/Electronic Arts/The Sims 4");
    locations.documentsFolder = first;
    EXPECT_EQ(FindGameDocumentsDir(), game);
    EXPECT_EQ(locations.documentsQueries, 2);

    // The second folder has no game in it, so a renewed query would change both answers below; the
    // count staying at 2 shows that none was made.
    locations.documentsFolder = tree.MakeDir("second");
    EXPECT_EQ(GetUserDocumentsDir(), first);
    EXPECT_EQ(FindGameDocumentsDir(), game);
    EXPECT_EQ(locations.documentsQueries, 2);
}
