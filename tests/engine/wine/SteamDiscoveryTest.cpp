// Steam's library lists, the game's Proton prefix in any library, and the game found in a
// library when the prefix's registry does not name it; on home folders that each test builds.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WineScopes.h"
#include "platform/wine/SteamLibraries.h"
#include "platform/wine/VdfReader.h"
#include "platform/wine/WineLocations.h"
#include "platform/wine/WinePrefix.h"
#include "support/TempTree.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;
using namespace velt::platform::wine;

namespace
{

// The newer list, as the client writes it into config/ and steamapps/.
std::string NewerList(const std::vector<fs::path>& libraries)
{
    // The id beside the numbered blocks is a key that the reader has to pass over: what counts as
    // a library is an entry whose key is a number.
    std::string text = "\"libraryfolders\"\n{\n\t\"contentstatsid\"\t\t\"-4215581381432497582\"\n";
    // The blocks are numbered from 0, and callers put the client's own folder first, so two
    // libraries become "0" and "1". OlderList starts at 1 instead.
    for (std::size_t i = 0; i < libraries.size(); ++i)
    {
        // The path goes in unescaped, so callers must pass paths without quotes or backslashes.
        text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + PathText(libraries[i]) +
                "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"totalsize\"\t\t\"0\"\n\t\t\"apps\"\n\t\t{\n"
                "\t\t\t\"1222670\"\t\t\"61823512345\"\n\t\t}\n\t}\n";
    }
    return text + "}\n";
}

// The older list: each library's path as the value of its number.
std::string OlderList(const std::vector<fs::path>& libraries)
{
    // The name of the list is spelled in another case here than in NewerList, and the same reader
    // has to take both.
    std::string text = "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n";
    // Here the number's value is the path itself, not a block: one library gives the line "1"
    // "/mnt/games/Steam Library".
    for (std::size_t i = 0; i < libraries.size(); ++i)
        text += "\t\"" + std::to_string(i + 1) + "\"\t\t\"" + PathText(libraries[i]) + "\"\n";
    return text + "}\n";
}

// This stays relative, because the operator / of fs::path drops its left side when the right side
// is absolute.
const char* const ProtonPrefix = "steamapps/compatdata/1222670/pfx";

// create_directories accepts folders that exist already, so several files can be written to one
// folder in any order.
void WriteWithFolders(const fs::path& file, const std::string& content)
{
    fs::create_directories(file.parent_path());
    WriteFileBytes(file, content);
}

} // namespace

// Each case goes through LibrariesListedIn, which has to tell a valid list without entries from
// text it cannot read.
TEST(VdfReader, ReadsLibraryListsInBothFormsAndRefusesMalformedText)
{
    struct Case
    {
        const char* what;
        std::string text;
        // An empty vector means a well-formed list that names no library; nullopt means that the
        // text as a whole is refused, even if a good path came before the mistake.
        std::optional<std::vector<std::string>> libraries;
    };
    // In the hand-written case the file text "/a\\b \"c\"" unescapes to /a\b "c". Key "x" is no
    // number, "2" has no path and "3" is empty, so two libraries remain. The nested case has as
    // many closing braces as opening ones, yet braces stand directly inside braces without a key.
    // The noise gets its length of 4 explicitly, since its first byte is a null and would
    // otherwise end the string at once.
    const Case cases[] = {
        {"the newer form", NewerList({"/home/p/.local/share/Steam", "/mnt/sd/SteamLibrary"}),
         std::vector<std::string>{"/home/p/.local/share/Steam", "/mnt/sd/SteamLibrary"}},
        {"the older form", OlderList({"/mnt/games/Steam Library"}),
         std::vector<std::string>{"/mnt/games/Steam Library"}},
        {"escapes, bare words, comments and conditions",
         "// written by hand\nlibraryfolders {\n \"0\" { path \"/a\\\\b \\\"c\\\"\" } [$LINUX]\n"
         " \"1\" \"/d\" // the second\n \"x\" \"/not a library\"\n \"2\" { \"label\" \"no path\" }\n"
         " \"3\" \"\"\n}",
         std::vector<std::string>{"/a\\b \"c\"", "/d"}},
        {"keys compare without case", "\"LIBRARYFOLDERS\" { \"0\" { \"PATH\" \"/x\" } }",
         std::vector<std::string>{"/x"}},
        {"an empty list", "\"libraryfolders\" { }", std::vector<std::string>{}},
        {"no library list", "\"config\" { \"0\" \"/x\" }", std::nullopt},
        {"a value where the list belongs", "\"libraryfolders\" \"/x\"", std::nullopt},
        {"an unclosed block", "\"libraryfolders\" { \"0\" { \"path\" \"/x\" }", std::nullopt},
        {"an unclosed quote", "\"libraryfolders\" { \"0\" \"/x }", std::nullopt},
        {"a stray closing brace", "\"libraryfolders\" { } }", std::nullopt},
        {"a key without value", "\"libraryfolders\" { \"0\" }", std::nullopt},
        {"a block without key", "{ \"0\" \"/x\" }", std::nullopt},
        {"nested beyond any real file",
         "\"libraryfolders\" " + std::string(100000, '{') + std::string(100000, '}'), std::nullopt},
        {"nothing at all", "", std::nullopt},
        {"binary noise", std::string("\0\xff\x01{", 4), std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::optional<std::vector<fs::path>> libraries = LibrariesListedIn(c.text);
        // This must be an ASSERT: once both sides agree, the check for an empty result below also
        // covers the expected value, and neither is dereferenced without content.
        ASSERT_EQ(libraries.has_value(), c.libraries.has_value());
        if (!libraries)
            continue;
        // The paths are compared as text, because fs::path compares element by element and would
        // take /a//b for /a/b.
        std::vector<std::string> texts;
        for (const fs::path& library : *libraries)
            texts.push_back(PathText(library));
        EXPECT_EQ(texts, *c.libraries);
    }
}

// GoogleTest makes a new fixture for each test, so each one starts with an empty home folder and
// adds the roots, libraries and prefixes it needs.
class SteamDiscoveryTest : public ::testing::Test
{
protected:
    // A Steam installation below the home folder, with its own steamapps/.
    fs::path MakeRoot(const fs::path& relative)
    {
        // The folder made is steamapps, and its parent is returned: ".local/share/Steam" gives
        // home/.local/share/Steam below the tree.
        return tree.MakeDir(fs::path("home") / relative / "steamapps").parent_path();
    }

    // Libraries lie in disks/, beside the home folder and not in it, so a search that starts from
    // home reaches them through a list file.
    fs::path MakeLibrary(const std::string& name)
    {
        return tree.MakeDir(fs::path("disks") / name / "steamapps").parent_path();
    }

    // A Proton prefix in the library: drives C: and Z:, no game in its registry, the user's
    // documents with the game's folder.
    fs::path MakeProtonPrefix(const fs::path& library)
    {
        // The result has the same form as the path FindPrefix reports, library / ProtonPrefix, so
        // the tests can compare the two directly.
        const fs::path pfx = library / ProtonPrefix;
        fs::create_directories(pfx / "drive_c" / "users" / "steamuser" / "Documents");
        fs::create_directories(pfx / "dosdevices");
        // A relative link target is resolved from the folder that holds the link, so ../drive_c is
        // pfx/drive_c.
        fs::create_symlink("../drive_c", pfx / "dosdevices" / "c:");
        fs::create_symlink("/", pfx / "dosdevices" / "z:");
        // The four backslashes are two in the file, which is how Wine's registry text writes one.
        // The key has no install directory, so the game has to be found some other way.
        WriteWithFolders(pfx / "system.reg", "WINE REGISTRY Version 2\n\n[Software\\\\Wine] 1\n");
        // "Personal" is the value from which the documents folder is read; it leads to the folder
        // made below, by way of drive C:.
        WriteWithFolders(pfx / "user.reg",
                       "WINE REGISTRY Version 2\n\n"
                       "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell "
                       "Folders] 1\n\"Personal\"=\"C:\\\\users\\\\steamuser\\\\Documents\"\n");
        const fs::path documents =
            pfx / "drive_c/users/steamuser/Documents/Electronic Arts/The Sims 4";
        fs::create_directories(documents / "Mods");
        WriteWithFolders(documents / "Options.ini", "[options]\n");
        return pfx;
    }

    // Nothing is written to a registry here. The two bytes are the whole executable, which is
    // enough because the tests need the file at its place and do not run it.
    fs::path InstallGame(const fs::path& library)
    {
        const fs::path game = library / "steamapps" / "common" / "The Sims 4";
        fs::create_directories(game / "Game" / "Bin");
        WriteWithFolders(game / "Game" / "Bin" / "TS4_x64.exe", "MZ");
        return game;
    }

    std::vector<std::string> LibraryTexts()
    {
        std::vector<std::string> texts;
        for (const fs::path& library : FindSteamLibraries(home))
            texts.push_back(PathText(library));
        return texts;
    }

    // The tree must stay above home: members are initialized in the order of their declaration,
    // and home is made in the tree.
    TempTree tree;
    const fs::path home = tree.MakeDir("home");
    ScopedEnvironment environment;
};

// The result has to be free of duplicates although the same folders are reachable by several names
// and from several lists.
TEST_F(SteamDiscoveryTest, LibrariesFromEveryRootAndBothListFiles)
{
    const fs::path native = MakeRoot(".local/share/Steam");
    // The client's links to its own folder: one library, under the name first met.
    fs::create_directories(home / ".steam");
    // Both links lead to the folder that also exists as .local/share/Steam. The expected result
    // holds it once, as .steam/steam, so that name is met before the other two.
    fs::create_directory_symlink(native, home / ".steam" / "steam");
    fs::create_directory_symlink(native, home / ".steam" / "root");
    const fs::path flatpak = MakeRoot(".var/app/com.valvesoftware.Steam/.local/share/Steam");
    const fs::path sdCard = MakeLibrary("sd card");
    const fs::path external = MakeLibrary("external");
    const fs::path flatpakLibrary = MakeLibrary("flatpak library");
    // The list names the root itself again, which must not add a second entry, and "unplugged",
    // which is not created and so must be left out.
    WriteWithFolders(native / "config" / "libraryfolders.vdf",
                   NewerList({native, sdCard, tree / "disks" / "unplugged"}));
    // The second list of the same root is read too, not just the first one found: "external"
    // stands in this one alone, while "sd card" is in both and counts once.
    WriteWithFolders(native / "steamapps" / "libraryfolders.vdf", OlderList({external, sdCard}));
    WriteWithFolders(flatpak / "config" / "libraryfolders.vdf", NewerList({flatpak, flatpakLibrary}));

    // The order is part of the result: a root, the new libraries of its config list, those of its
    // steamapps list, then the next root with its own.
    EXPECT_EQ(LibraryTexts(), (std::vector<std::string>{
                                  PathText(home / ".steam" / "steam"), PathText(sdCard),
                                  PathText(external), PathText(flatpak), PathText(flatpakLibrary)}));
}

TEST_F(SteamDiscoveryTest, AMalformedOrMissingListIsPassedOver)
{
    const fs::path root = MakeRoot(".local/share/Steam");
    const fs::path listed = MakeLibrary("listed");
    fs::create_directories(root / "config");
    // Cut off in the middle, as a crash while saving leaves it.
    const std::string whole = NewerList({listed});
    // The brace that closes the outer block is at the very end, so half of the text leaves it open
    // and the list is refused. The library "listed" exists, but must not be taken from the
    // readable part.
    WriteWithFolders(root / "config" / "libraryfolders.vdf", whole.substr(0, whole.size() / 2));
    // A folder where the older list would be.
    fs::create_directories(root / "steamapps" / "libraryfolders.vdf");

    // The root counts as a library by itself, without a list that names it.
    EXPECT_EQ(LibraryTexts(), std::vector<std::string>{PathText(root)});
    // A home folder that does not exist gives an empty result and no exception.
    EXPECT_EQ(FindSteamLibraries(tree / "no home"), std::vector<fs::path>{});
}

// One home folder is changed step by step, and FindPrefix is called anew after each change; the
// steps depend on what the earlier ones left.
TEST_F(SteamDiscoveryTest, PrefixSearchOrderAndThePlacesItNames)
{
    const fs::path root = MakeRoot(".local/share/Steam");
    const fs::path second = MakeLibrary("second");
    WriteWithFolders(root / "config" / "libraryfolders.vdf", NewerList({root, second}));
    const fs::path chosen = tree.MakeDir("chosen prefix");

    // WINEPREFIX is the user's word, found or not.
    PrefixSearch search = FindPrefix({chosen, home});
    // An existing empty folder is enough for a chosen prefix to count as found.
    EXPECT_TRUE(search.found);
    EXPECT_EQ(search.prefix, chosen);
    EXPECT_EQ(search.placesLooked, std::vector<std::string>{"WINEPREFIX=" + PathText(chosen)});
    // A chosen prefix that is missing ends the search. The libraries and ~/.wine are not tried in
    // its place, as the single place in the list shows.
    search = FindPrefix({tree / "no such prefix", home});
    EXPECT_FALSE(search.found);
    EXPECT_EQ(search.placesLooked,
              std::vector<std::string>{"WINEPREFIX=" + PathText(tree / "no such prefix")});

    // Nothing anywhere: every library's compatdata and ~/.wine are named.
    search = FindPrefix({std::nullopt, home});
    // The two libraries exist without the prefix folder, and the places are still reported, in the
    // order in which they are searched.
    EXPECT_FALSE(search.found);
    EXPECT_EQ(search.placesLooked,
              (std::vector<std::string>{"WINEPREFIX (not set)", PathText(root / ProtonPrefix),
                                        PathText(second / ProtonPrefix),
                                        PathText(home / ".wine")}));

    // The game's prefix in the second library.
    const fs::path pfx = MakeProtonPrefix(second);
    search = FindPrefix({std::nullopt, home});
    EXPECT_TRUE(search.found);
    EXPECT_EQ(search.prefix, pfx);

    // ~/.wine only when no library has the game's prefix.
    fs::remove_all(pfx);
    // The folder is empty and still accepted. Had the Proton prefix stayed in the second library,
    // it would have won.
    tree.MakeDir("home/.wine");
    search = FindPrefix({std::nullopt, home});
    EXPECT_TRUE(search.found);
    EXPECT_EQ(search.prefix, home / ".wine");
}

TEST_F(SteamDiscoveryTest, NoSteamAtAllStillNamesWhereItsLibraryWouldBe)
{
    const PrefixSearch search = FindPrefix({std::nullopt, home});
    EXPECT_FALSE(search.found);
    std::vector<std::string> expected{"WINEPREFIX (not set)"};
    // The expected places are built from SteamRoots, so the test holds whichever roots that
    // function names. None of them exists in this home folder.
    for (const fs::path& root : SteamRoots(home))
        expected.push_back(PathText(root / ProtonPrefix));
    expected.push_back(PathText(home / ".wine"));
    EXPECT_EQ(search.placesLooked, expected);

    // The places from the prefix search are handed on, so that a failed FindMachine can report the
    // same list.
    WineLocations wine(search.prefix, home, search.placesLooked);
    const WindowsMachineSearch machine = wine.FindMachine();
    EXPECT_FALSE(machine.found);
    EXPECT_EQ(machine.placesLooked, expected);
}

// The game in one library, its prefix in another, each list file in turn; also the Flatpak
// client's folder.
TEST_F(SteamDiscoveryTest, EngineFindsTheGameAndItsDocumentsWithThePrefixInAnotherLibrary)
{
    // The locale decides which translated folder name is looked for. C.UTF-8 is read as en-US,
    // which fits "The Sims 4" in MakeProtonPrefix whatever the locale of the machine that runs the
    // test.
    environment.Set("LC_ALL", "C.UTF-8");
    struct Case
    {
        const char* what;
        const char* root;
        const char* listFile;
    };
    const Case cases[] = {
        {"newer list", ".local/share/Steam", "config/libraryfolders.vdf"},
        {"older list", ".local/share/Steam", "steamapps/libraryfolders.vdf"},
        {"Flatpak client", ".var/app/com.valvesoftware.Steam/.local/share/Steam",
         "config/libraryfolders.vdf"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(home);
        // remove_all deletes symbolic links without following them. That matters here, since the
        // prefix from the case before has a z: link to the root of the file system.
        fs::remove_all(tree / "disks");
        const fs::path root = MakeRoot(c.root);
        const fs::path gameLibrary = MakeLibrary("game disk");
        const fs::path prefixLibrary = MakeLibrary("prefix disk");
        // The list file's folder picks the format. The older form leaves out the root, which is
        // searched without being listed.
        const std::string list = std::string(c.listFile).starts_with("config")
                                     ? NewerList({root, gameLibrary, prefixLibrary})
                                     : OlderList({gameLibrary, prefixLibrary});
        WriteWithFolders(root / c.listFile, list);
        const fs::path pfx = MakeProtonPrefix(prefixLibrary);
        const fs::path game = InstallGame(gameLibrary);

        PrefixSearch search = FindPrefix({std::nullopt, home});
        ASSERT_TRUE(search.found);
        ASSERT_EQ(search.prefix, pfx);
        // The platform override is declared after the locations it is given, so it is destroyed
        // before them.
        WineLocations wine(search.prefix, home, search.placesLooked);
        ScopedWinePlatform platform(wine);

        EXPECT_TRUE(FindWindowsMachine().found);
        // The prefix's registry does not name the game, so this path can come only from the search
        // through the libraries.
        EXPECT_EQ(FindGameInstallDir(), game);
        // The documents folder comes from "Personal" in user.reg, hence the way through
        // dosdevices/c:.
        EXPECT_EQ(FindGameDocumentsDir(),
                  pfx / "dosdevices/c:/users/steamuser/Documents/Electronic Arts/The Sims 4");
        // Corvane, inside the prefix, reaches the game through Z:.
        std::string windows = "Z:" + PathText(fs::canonical(game));
        // The z: link leads to /, so the whole canonical path follows the drive: /tmp/a becomes
        // Z:\tmp\a.
        std::replace(windows.begin(), windows.end(), '/', '\\');
        EXPECT_EQ(wine.WindowsPathText(game), windows);
    }
}
