// The Wine backend of the game locations, on small prefixes that each test builds: registry
// files in Wine's text format, drive links in dosdevices/ and the POSIX locale variables.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "locations/GameLocationsCache.h"
#include "WineScopes.h"
#include "platform/wine/WineLocations.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;
using velt::platform::wine::WineLocations;

namespace
{

// The registry reader has to get past these lines before the first key: the version, a comment and
// an option that belongs to no key.
const char* const RegistryHeader = "WINE REGISTRY Version 2\n"
                                   ";; All keys relative to \\\\Machine\n"
                                   "\n"
                                   "#arch=win64\n"
                                   "\n";

class WineLocationsTest : public ::testing::Test
{
protected:
    // The keys follow the header as given, so they must already have the escapes of the file
    // format. A second call for the same file replaces its content.
    void WriteRegistry(const char* file, const std::string& keys)
    {
        tree.Write(fs::path("prefix") / file, RegistryHeader + keys);
    }

    // dosdevices/<name> pointing at `target` (relative targets are read from dosdevices/).
    void LinkDevice(const std::string& name, const fs::path& target)
    {
        // create_directories can be repeated, but create_symlink throws when the name is taken, so
        // a test can link each drive once. The target need not exist, which the test of the drives
        // makes use of.
        fs::create_directories(prefix / "dosdevices");
        fs::create_symlink(target, prefix / "dosdevices" / name);
    }

    // The usual drive C: a link to drive_c beside dosdevices.
    void MakeDriveC()
    {
        tree.MakeDir("prefix/drive_c");
        LinkDevice("c:", "../drive_c");
    }

    // This gives a string because the tests check exact spelling, trailing separators included.
    std::string UnderPrefix(const std::string& relative) const
    {
        return prefix.string() + "/" + relative;
    }

    // The order is needed: prefix is made in tree, and wine is built on prefix. The folder exists
    // from the start but has no registry files and no drives.
    TempTree tree;
    const fs::path prefix = tree.MakeDir("prefix");
    WineLocations wine{prefix};
    ScopedEnvironment environment;
};

} // namespace

TEST_F(WineLocationsTest, MachineRegistryStrings)
{
    // The raw string holds backslashes as they are in the file. Around the game's key lie its
    // parent, a subkey and a sibling whose name merely begins the same; the first two values named
    // "Install Dir" or "@" belong to other keys. The line after "Blob" continues its bytes and is
    // no value of its own.
    WriteRegistry("system.reg", R"([Software\\Classes\\.txt] 1797226000
#time=1d9a0b7c1e2f3a4
@="txtfile"

[Software\\Maxis] 1797226123
#time=1d9a0b7c1e2f3a4
"Install Dir"="parent key"

[Software\\Maxis\\The Sims 4] 1797226123
#time=1d9a0b7c1e2f3a4
"Install Dir"="C:\\Program Files\\EA Games\\The Sims 4"
"Quoted"="say \"hi\" \\ done"
"Escapes"="tab\there\nline \x00e9t\x00e9 \x4e2d\xd83d\xde00 \101"
"Cut"="C:\\A\0C:\\B"
"Expandable"=str(2):"%ProgramFiles%\\Game"
"Multi"=str(7):"first\0second\0"
"Number"=dword:00000001
"Blob"=hex:43,00,3a,00,\
  5c,00
@="default value"

[Software\\Maxis\\The Sims 4\\Sub] 1797226123
"Only Below"="sub"

[Software\\Maxis\\The Sims 4 Extra] 1797226123
"Install Dir"="another game"
)");
    const std::wstring game = L"SOFTWARE\\Maxis\\The Sims 4";
    const std::wstring installDir = L"C:\\Program Files\\EA Games\\The Sims 4";
    struct Case
    {
        std::wstring key;
        std::wstring value;
        // nullopt stands for a missing key or value and also for a value of a type that is not
        // text.
        std::optional<std::wstring> text;
    };
    // "Escapes" reads \x with four hex digits as one UTF-16 unit, so \xd83d\xde00 is the pair for
    // U+1F600, and \101 is octal for A. "Cut" and "Multi" end at their first null, giving C:\A and
    // "first". Variables such as %ProgramFiles% are not expanded. An empty value name asks for the
    // default value, written as @. Keys must match as a whole: "The Sims" finds nothing, and a
    // value is inherited neither from a parent nor from a subkey.
    const Case cases[] = {
        {game, L"Install Dir", installDir},
        {L"software\\MAXIS\\the sims 4", L"install dir", installDir},
        {game, L"Quoted", L"say \"hi\" \\ done"},
        {game, L"Escapes", L"tab\there\nline \u00e9t\u00e9 \u4e2d\U0001F600 A"},
        {game, L"Cut", L"C:\\A"},
        {game, L"Expandable", L"%ProgramFiles%\\Game"},
        {game, L"Multi", L"first"},
        {game, L"Number", std::nullopt},
        {game, L"Blob", std::nullopt},
        {game, L"", L"default value"},
        {game, L"Only Below", std::nullopt},
        {game, L"Missing", std::nullopt},
        {L"SOFTWARE\\Maxis", L"Install Dir", L"parent key"},
        {L"SOFTWARE\\Maxis\\The Sims", L"Install Dir", std::nullopt},
        {L"SOFTWARE\\Maxis\\The Sims 4\\Sub", L"Install Dir", std::nullopt},
        {L"SOFTWARE\\Other", L"Install Dir", std::nullopt},
    };
    for (const Case& c : cases)
    {
        // The wide names go through fs::path because a narrow stream cannot print a std::wstring.
        SCOPED_TRACE(testing::Message() << fs::path(c.key).string() << " / "
                                        << fs::path(c.value).string());
        EXPECT_EQ(wine.ReadMachineRegistryString(c.key, c.value), c.text);
    }
}

TEST_F(WineLocationsTest, RegistryIsReadAfreshOnEveryCall)
{
    const std::wstring key = L"SOFTWARE\\Maxis\\The Sims 4";
    // No system.reg exists yet, which counts as a missing value and not as an error.
    EXPECT_EQ(wine.ReadMachineRegistryString(key, L"Install Dir"), std::nullopt);

    // Written with Windows line ends, as a hand-edited file may be.
    WriteRegistry("system.reg", "[Software\\\\Maxis\\\\The Sims 4] 1797226123\r\n"
                                "\"Install Dir\"=\"D:\\\\Sims\"\r\n");
    // The carriage return must not end up in the value or keep the key line from being recognized.
    EXPECT_EQ(wine.ReadMachineRegistryString(key, L"Install Dir"), L"D:\\Sims");

    // The same WineLocations object has to see the new value, so it must not keep what it read
    // before.
    WriteRegistry("system.reg", "[Software\\\\Maxis\\\\The Sims 4] 1797226124\n"
                                "\"Install Dir\"=\"E:\\\\Sims\"\n");
    EXPECT_EQ(wine.ReadMachineRegistryString(key, L"Install Dir"), L"E:\\Sims");

    // A prefix folder that does not exist behaves like one without a registry.
    WineLocations missingPrefix(tree / "no prefix");
    EXPECT_EQ(missingPrefix.ReadMachineRegistryString(key, L"Install Dir"), std::nullopt);
}

TEST_F(WineLocationsTest, DrivesAreTheDeviceLinksThatLeadSomewhere)
{
    EXPECT_EQ(wine.LogicalDrives(), 0u) << "no dosdevices folder";

    // Three links lead to folders, e: leads nowhere, and "c::" and "com1" have targets but are not
    // named as a letter and one colon. Just the first three may count.
    MakeDriveC();
    LinkDevice("d:", tree.MakeDir("second disk"));
    LinkDevice("z:", tree.Root());
    LinkDevice("e:", "../nowhere");
    LinkDevice("c::", "/dev/null");
    LinkDevice("com1", "/dev/null");

    // Bit 0 stands for A, as in Windows' GetLogicalDrives: C is bit 2, D bit 3 and Z bit 25.
    constexpr std::uint32_t c = 1u << 2, d = 1u << 3, z = 1u << 25;
    EXPECT_EQ(wine.LogicalDrives(), c | d | z);
    // The letter is given in upper case and the link is named in lower case. The path stays on the
    // link and is not resolved to the "second disk" folder.
    EXPECT_EQ(wine.DriveRoot(L'D').string(), UnderPrefix("dosdevices/d:/"));
}

TEST_F(WineLocationsTest, WindowsPathsBecomePathsThroughTheDriveLinks)
{
    MakeDriveC();
    tree.MakeDir("prefix/drive_c/Program Files/EA Games");
    // Two folders that differ in case alone show which one is taken, so this test needs a
    // case-sensitive file system.
    tree.MakeDir("prefix/drive_c/Games");
    tree.MakeDir("prefix/drive_c/games");

    struct Case
    {
        std::wstring windowsPath;
        std::string native;
    };
    // Each name is looked up in its folder, exact spelling first, then without case. From the
    // first name that is not there, the rest is kept as given, as with "Missing". D: has no link
    // in this test and is still mapped to dosdevices/d:. A bare "C:" means the root of the drive
    // and gets a slash, and a path without a drive has its separators turned and nothing else.
    const Case cases[] = {
        {L"C:\\Program Files\\EA Games\\The Sims 4",
         UnderPrefix("dosdevices/c:/Program Files/EA Games/The Sims 4")},
        // Names found as Windows finds them; the trailing separator stays.
        {L"c:\\PROGRAM FILES\\ea games\\The Sims 4\\",
         UnderPrefix("dosdevices/c:/Program Files/EA Games/The Sims 4/")},
        // The exact name wins over another case.
        {L"C:\\games\\x", UnderPrefix("dosdevices/c:/games/x")},
        {L"C:/Program Files//EA Games", UnderPrefix("dosdevices/c:/Program Files/EA Games")},
        {L"C:\\Missing\\PROGRAM FILES", UnderPrefix("dosdevices/c:/Missing/PROGRAM FILES")},
        {L"D:\\Sims", UnderPrefix("dosdevices/d:/Sims")},
        {L"C:", UnderPrefix("dosdevices/c:/")},
        {L"C:\\J\u00fcrgen\\Documents", UnderPrefix("dosdevices/c:/J\xc3\xbcrgen/Documents")},
        {L"\\\\server\\share\\dir", "//server/share/dir"},
        {L"relative\\dir", "relative/dir"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.native);
        // Comparing strings catches a doubled separator, which comparing fs::path objects would
        // not.
        EXPECT_EQ(wine.NativePath(c.windowsPath).string(), c.native);
    }
}

TEST_F(WineLocationsTest, DocumentsFolderFromTheShellFoldersKey)
{
    MakeDriveC();
    tree.MakeDir("prefix/drive_c/users/steamuser/Documents");
    // There is no users/someone folder, so a result built from the user name instead of the
    // registry would fail the test.
    environment.Set("USER", "someone");
    WriteRegistry("user.reg", R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1797226123
#time=1d9a0b7c1e2f3a4
"Desktop"="C:\\users\\steamuser\\Desktop"
"Personal"="C:\\Users\\SteamUser\\Documents"

[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders] 1797226123
"Personal"=str(2):"%USERPROFILE%\\Documents"
)");

    // The registry says Users\SteamUser, and the result has the spelling on disk. The second key
    // also has a "Personal", with an unexpanded variable, and it must not be used.
    EXPECT_EQ(wine.UserDocumentsFolder(),
              fs::path(UnderPrefix("dosdevices/c:/users/steamuser/Documents")));
}

TEST_F(WineLocationsTest, DocumentsFolderFallsBackToTheUsersFolder)
{
    MakeDriveC();
    environment.Set("USER", "tester");
    // Only the unexpanded form, as a fresh prefix holds it.
    WriteRegistry("user.reg", R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders] 1797226123
"Personal"=str(2):"%USERPROFILE%\\Documents"
)");
    // The path could be built from the user name, but it is not returned while the folder does not
    // exist.
    EXPECT_EQ(wine.UserDocumentsFolder(), std::nullopt) << "the fallback folder is missing";

    const fs::path documents = tree.MakeDir("prefix/drive_c/users/tester/Documents");
    // The fallback names the folder through drive_c directly, unlike paths from the registry,
    // which go through dosdevices/c:.
    EXPECT_EQ(wine.UserDocumentsFolder(), documents);

    // A null pointer unsets the variable. The folder from the step before still exists, so the
    // missing name alone makes the difference.
    environment.Set("USER", nullptr);
    EXPECT_EQ(wine.UserDocumentsFolder(), std::nullopt) << "no user name";
}

TEST_F(WineLocationsTest, LocaleNameFromThePosixLocale)
{
    struct Case
    {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::wstring name;
    };
    // LC_ALL goes before LC_MESSAGES and that before LANG, and an empty variable counts as unset.
    // What follows a dot or an @ is dropped and the underscore becomes a hyphen: sr_RS.UTF-8@latin
    // gives sr-RS. C and POSIX, with or without a codeset, give en-US, and so does having no
    // variable at all; a "C" in LC_ALL settles it even when LANG names a language.
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", L"de-DE"},
        {nullptr, nullptr, "es", L"es"},
        {nullptr, nullptr, "nl_NL@euro", L"nl-NL"},
        {nullptr, nullptr, "sr_RS.UTF-8@latin", L"sr-RS"},
        {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", L"fr-FR"},
        {"es_ES.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", L"es-ES"},
        {"", "", "nl", L"nl"},
        {"C", nullptr, "de_DE.UTF-8", L"en-US"},
        {nullptr, nullptr, "POSIX", L"en-US"},
        {nullptr, nullptr, "C.UTF-8", L"en-US"},
        {nullptr, nullptr, "", L"en-US"},
        {nullptr, nullptr, nullptr, L"en-US"},
    };
    for (const Case& c : cases)
    {
        auto shown = [](const char* value) { return value ? value : "(unset)"; };
        SCOPED_TRACE(testing::Message() << "LC_ALL=" << shown(c.lcAll) << " LC_MESSAGES="
                                        << shown(c.lcMessages) << " LANG=" << shown(c.lang));
        // All three are set in each case, so nothing remains from the case before or from the
        // machine's own locale.
        environment.Set("LC_ALL", c.lcAll);
        environment.Set("LC_MESSAGES", c.lcMessages);
        environment.Set("LANG", c.lang);
        EXPECT_EQ(wine.SystemDefaultLocaleName(), c.name);
    }
}

TEST_F(WineLocationsTest, EngineFindsTheGameThroughThePrefix)
{
    MakeDriveC();
    // The locale "es" makes the engine look for the folder "Los Sims 4", the only one this test
    // creates.
    environment.Set("LC_ALL", "es");
    environment.Set("USER", "tester");
    tree.Write("prefix/drive_c/Program Files/EA Games/The Sims 4/Game/Bin/TS4_x64.exe", "MZ");
    tree.MakeDir("prefix/drive_c/users/tester/Documents/Electronic Arts/Los Sims 4/Mods");
    tree.Write("prefix/drive_c/users/tester/Documents/Electronic Arts/Los Sims 4/Options.ini", "");
    WriteRegistry("system.reg", R"([Software\\Maxis\\The Sims 4] 1797226123
"Install Dir"="C:\\program files\\EA Games\\The Sims 4"
)");
    ScopedWinePlatform platform(wine);

    // The registry spells "program files" in lower case, and the result has the folder's real
    // name. It has no trailing separator, since the registry value has none.
    const std::optional<fs::path> installDir = FindGameInstallDir();
    ASSERT_TRUE(installDir.has_value());
    EXPECT_EQ(installDir->string(), UnderPrefix("dosdevices/c:/Program Files/EA Games/The Sims 4"));
    EXPECT_TRUE(IsValidGameInstallDir(*installDir));

    // Without a user.reg the fallback through USER supplies the documents folder, so this path
    // goes through drive_c while the one above goes through dosdevices.
    EXPECT_EQ(FindGameDocumentsDir(),
              fs::path(UnderPrefix("drive_c/users/tester/Documents/Electronic Arts/Los Sims 4")));
}

TEST_F(WineLocationsTest, EngineSearchesThePrefixDrivesWithoutARegistryValue)
{
    MakeDriveC();
    const fs::path disk = tree.MakeDir("second disk");
    LinkDevice("d:", disk);
    tree.Write("second disk/Games/The Sims 4/Game/Bin/TS4_x64.exe", "MZ");
    // This user has no folder in the prefix, which closes the fallback for the documents folder
    // checked at the end.
    environment.Set("USER", "nobody-here");
    ScopedWinePlatform platform(wine);

    const std::optional<fs::path> installDir = FindGameInstallDir();
    ASSERT_TRUE(installDir.has_value());
    // Without system.reg the drives are searched, and d: has the game one folder down. A path
    // found this way ends with a separator, unlike one from the registry.
    EXPECT_EQ(installDir->string(), UnderPrefix("dosdevices/d:/Games/The Sims 4/"));

    // Neither user.reg nor a users folder: the engine cannot name the documents folder.
    EXPECT_THROW(FindGameDocumentsDir(), InstallError);
}

TEST_F(WineLocationsTest, The32BitViewIsTheWow6432NodeAndBothViewsRefuseAValueTooLong)
{
    // 129 characters and the terminating null fill the 260 bytes Windows programs read into.
    const std::string fits(129, 'x');
    // One character more needs 131 units with the null, which is 262 bytes and no longer fits.
    const std::string tooLong(130, 'x');
    // With the null this is 150 units of two bytes, 300 bytes in all.
    const std::string threeHundredBytes(149, 'x');
    // A character beyond the BMP takes two UTF-16 units: 127 + 2 + null = 130 units.
    const std::string fitsWithPair = std::string(127, 'x') + "\\xd83d\\xde00";
    // 128 + 2 + 1 = 131 units, one over the limit, although there are just 129 characters.
    // Counting characters instead of UTF-16 units would let it through.
    const std::string tooLongWithPair = std::string(128, 'x') + "\\xd83d\\xde00";
    // The raw string is closed and reopened around each long value. The last value of the first
    // key has 4 characters, a null and 140 more, so it is too long even though its text up to the
    // null is just C:\A.
    WriteRegistry("system.reg", R"([Software\\Maxis\\The Sims 4] 1797226123
"Install Dir"="C:\\Games64"
"Fits"=")" + fits + R"("
"Too Long"=")" + tooLong + R"("
"Three Hundred"=")" + threeHundredBytes + R"("
"Fits With Pair"=")" + fitsWithPair + R"("
"Too Long With Pair"=")" + tooLongWithPair + R"("
"Counted Whole"="C:\\A\0)" + std::string(140, 'y') + R"("

[Software\\Wow6432Node\\Maxis\\The Sims 4] 1797226123
"Install Dir"="C:\\Games32"
"Only32"="D:\\Sims32"
"Too Long"=")" + tooLong + R"("

[System\\Shared] 1797226123
"Value"="shared"
)");
    const std::wstring game = L"SOFTWARE\\Maxis\\The Sims 4";
    struct Case
    {
        // This picks the method that is called: ReadMachineRegistryString32 when true,
        // ReadMachineRegistryString when false.
        bool view32;
        std::wstring key;
        std::wstring value;
        std::optional<std::wstring> text;
    };
    // The keys are given without Wow6432Node; the 32-bit method has to insert it after Software,
    // whatever the case of the key. "Only32" shows that the 64-bit view does not fall back to the
    // other one.
    const Case cases[] = {
        {false, game, L"Install Dir", L"C:\\Games64"},
        {true, game, L"Install Dir", L"C:\\Games32"},
        {true, L"software\\maxis\\the sims 4", L"only32", L"D:\\Sims32"},
        {false, game, L"Only32", std::nullopt},
        {false, game, L"Fits", std::wstring(129, L'x')},
        {false, game, L"Too Long", std::nullopt},
        {true, game, L"Too Long", std::nullopt},
        {false, game, L"Three Hundred", std::nullopt},
        {false, game, L"Fits With Pair", std::wstring(127, L'x') + L"\U0001F600"},
        {false, game, L"Too Long With Pair", std::nullopt},
        // The stored data counts, not the text up to its first null.
        {false, game, L"Counted Whole", std::nullopt},
        // Keys outside Software are the same in both views.
        {true, L"System\\Shared", L"Value", L"shared"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.view32 ? "32-bit " : "64-bit ")
                                        << PathText(fs::path(c.value)));
        // A value that is too long gives nullopt, the same as a missing one, and not a shortened
        // text.
        EXPECT_EQ(c.view32 ? wine.ReadMachineRegistryString32(c.key, c.value)
                           : wine.ReadMachineRegistryString(c.key, c.value),
                  c.text);
    }
}

TEST_F(WineLocationsTest, EngineReadsThe32BitViewOnlyWhenThe64BitOneHasNoInstallDir)
{
    MakeDriveC();
    // One override serves all the cases, because the registry is read again at each call.
    ScopedWinePlatform platform(wine);
    struct Case
    {
        const char* what;
        std::string keys;
        std::optional<std::string> found;
    };
    const std::string key64 = "[Software\\\\Maxis\\\\The Sims 4] 1\n";
    const std::string key32 = "[Software\\\\Wow6432Node\\\\Maxis\\\\The Sims 4] 1\n";
    // A value of more than 300 characters is over the limit and counts as absent, so the third
    // case goes on to the 32-bit key. The last case has no 32-bit key, which leaves nothing to
    // find.
    const Case cases[] = {
        {"32-bit view only", key32 + "\"Install Dir\"=\"C:\\\\Games32\"\n", "Games32"},
        {"both views", key64 + "\"Install Dir\"=\"C:\\\\Games64\"\n\n" + key32 +
                           "\"Install Dir\"=\"C:\\\\Games32\"\n",
         "Games64"},
        {"the 64-bit value too long", key64 + "\"Install Dir\"=\"C:\\\\" + std::string(300, 'x') +
                                          "\"\n\n" + key32 + "\"Install Dir\"=\"C:\\\\Games32\"\n",
         "Games32"},
        {"both too long", key64 + "\"Install Dir\"=\"C:\\\\" + std::string(300, 'x') + "\"\n",
         std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteRegistry("system.reg", c.keys);
        const std::optional<fs::path> installDir = ReadInstallDirFromRegistry();
        // The expected text is relative to drive C:. The folders are not created, so the registry
        // value is turned into a path whether or not it exists.
        if (c.found)
            EXPECT_EQ(installDir, fs::path(UnderPrefix("dosdevices/c:/" + *c.found)));
        else
            EXPECT_EQ(installDir, std::nullopt);
    }
}

TEST_F(WineLocationsTest, GermanWindowsLocaleFindsTheGermanDocumentsFolder)
{
    MakeDriveC();
    // de_DE.UTF-8 becomes de-DE, which selects "Die Sims 4". The Documents folder above it keeps
    // its English name.
    environment.Set("LC_ALL", "de_DE.UTF-8");
    environment.Set("USER", "tester");
    const std::string german = "prefix/drive_c/users/tester/Documents/Electronic Arts/Die Sims 4";
    tree.MakeDir(german + "/Mods");
    tree.Write(german + "/Options.ini", "[options]\n");
    ScopedWinePlatform platform(wine);

    // A wrong locale would make the folder check below fail for a misleading reason, so the test
    // ends here in that case.
    ASSERT_EQ(wine.SystemDefaultLocaleName(), L"de-DE");
    EXPECT_EQ(FindGameDocumentsDir(), tree / german);
}

TEST_F(WineLocationsTest, CorvaneGetsTheInstallDirectoryThroughThePrefixsDrives)
{
    MakeDriveC();
    const fs::path secondDisk = tree.MakeDir("second disk");
    LinkDevice("d:", secondDisk);
    // A drive inside drive C's folder: the deeper drive names what lies in it.
    const fs::path nested = tree.MakeDir("prefix/drive_c/nested games");
    // The folder can be named both as C:\nested games and as N:\, and the expected text takes the
    // drive whose root is nearest.
    LinkDevice("n:", nested);
    // This drive reaches every absolute path, so it must be used only when no other drive contains
    // the folder.
    LinkDevice("z:", "/");
    const fs::path outside = tree.MakeDir("outside");
    const fs::path velt = tree.MakeDir("VELT");
    ScopedWinePlatform platform(wine);

    // canonical resolves links in the location of the temporary tree, because the name through Z:
    // is built from the real path.
    const std::string outsideWindows = [&] {
        std::string text = "Z:" + PathText(fs::canonical(outside));
        std::replace(text.begin(), text.end(), '/', '\\');
        return text;
    }();
    struct Case
    {
        const char* what;
        fs::path installDir;
        // This is the text as it stands in the file, with each backslash doubled. It is empty when
        // it depends on where the temporary tree lies and has to be built in the loop.
        std::string written;
    };
    const Case cases[] = {
        {"on C: as the drive search names it", UnderPrefix("dosdevices/c:/Program Files/EA Games/The Sims 4"),
         R"(C:\\Program Files\\EA Games\\The Sims 4)"},
        {"on C: through drive_c", prefix / "drive_c" / "Games" / "The Sims 4",
         R"(C:\\Games\\The Sims 4)"},
        {"a trailing separator stays", UnderPrefix("dosdevices/c:/Games/The Sims 4/"),
         R"(C:\\Games\\The Sims 4\\)"},
        {"on another mapped drive", secondDisk / "Games" / "J\xc3\xbcrgens Sims 4",
         "D:\\\\Games\\\\J\xc3\xbcrgens Sims 4"},
        {"the root of a drive", secondDisk, R"(D:\\)"},
        {"on a drive inside another", nested / "The Sims 4", R"(N:\\The Sims 4)"},
        {"on no drive but Z:", outside / "The Sims 4", std::string()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // For paths through dosdevices/c: this follows the link and creates the folders in
        // drive_c.
        fs::create_directories(c.installDir);
        LogCapture capture;
        WriteCorvaneSettings(velt, c.installDir, 0, capture.Log());

        std::string written = c.written;
        if (written.empty())
        {
            // With the tree at /tmp/t this gives Z:\tmp\t\outside\The Sims 4, and the loop below
            // doubles each backslash as the settings file needs it.
            written = outsideWindows + "\\The Sims 4";
            std::string doubled;
            for (const char ch : written)
                doubled += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
            written = doubled;
        }
        // The comparison covers the whole file, so each call has to replace what the case before
        // wrote. There is no line end after the closing quote.
        EXPECT_EQ(ReadFileBytes(velt / "Corvane.ini"),
                  "[general]\ninstallDirectory = \"" + written + "\"");
        // A single line also shows that no warning is given when a drive reaches the folder.
        EXPECT_EQ(capture.Lines(),
                  std::vector<LogLine>{InfoLine("Writing VELT Corvane settings file...")});
    }
}

TEST_F(WineLocationsTest, CorvaneGetsTheLinuxPathWithAWarningWhenNoDriveReachesIt)
{
    // C: is the one drive here. Without a z: link nothing outside drive_c has a Windows name.
    MakeDriveC();
    const fs::path outside = tree.MakeDir("outside/The Sims 4");
    const fs::path velt = tree.MakeDir("VELT");
    ScopedWinePlatform platform(wine);

    // The real run comes first and writes the file. The simulated one must give the same warning,
    // so the user learns of the problem before anything is changed.
    for (const InstallFlags flags : {InstallFlags{0}, Simulate})
    {
        SCOPED_TRACE(flags);
        LogCapture capture;
        WriteCorvaneSettings(velt, outside, flags, capture.Log());
        const LogLine writing = InfoLine("Writing VELT Corvane settings file...");
        const LogLine warning = WarningLine("No drive of the Wine prefix reaches \"" +
                                            LogPath(outside) +
                                            "\": Corvane may not find the game there.");
        // Simulate adds a note to the log. The file's content is not compared in this branch,
        // since the file from the first run is still there.
        if (flags == Simulate)
            EXPECT_EQ(capture.Lines(),
                      (std::vector<LogLine>{writing, warning,
                                            NoteLine("Simulate: Write inital settings file for Corvane")}));
        else
        {
            EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{writing, warning}));
            // The Linux path is written with its forward slashes, so there is nothing to double.
            EXPECT_EQ(ReadFileBytes(velt / "Corvane.ini"),
                      "[general]\ninstallDirectory = \"" + PathText(outside) + "\"");
        }
    }
}

TEST_F(WineLocationsTest, TypedWindowsPathsAreMappedIntoThePrefix)
{
    MakeDriveC();
    tree.MakeDir("prefix/drive_c/Program Files/EA Games/The Sims 4");
    const fs::path secondDisk = tree.MakeDir("second disk");
    LinkDevice("d:", secondDisk);
    // PathFromUserText takes just the text, so the prefix it maps into has to come from the
    // platform set here.
    ScopedWinePlatform platform(wine);

    struct Case
    {
        std::string typed;
        std::string path;
    };
    // Names are matched to the folders on disk as for registry paths, and a trailing backslash
    // becomes a trailing slash. A bare "C:" is the root of the drive, but "C:relative" is not an
    // absolute path and stays. Unlike NativePath, which maps a drive without a link all the same,
    // this leaves Q:\Games as it was typed.
    const Case cases[] = {
        {R"(C:\Program Files\EA Games\The Sims 4)",
         UnderPrefix("dosdevices/c:/Program Files/EA Games/The Sims 4")},
        {R"(c:\program files\ea games\the sims 4\)",
         UnderPrefix("dosdevices/c:/Program Files/EA Games/The Sims 4/")},
        {"C:/Program Files", UnderPrefix("dosdevices/c:/Program Files")},
        {R"(D:\Spiele\Die Sims 4)", UnderPrefix("dosdevices/d:/Spiele/Die Sims 4")},
        {"C:", UnderPrefix("dosdevices/c:/")},
        // No such drive in the prefix, or no drive form at all: the text stays as typed.
        {R"(Q:\Games)", R"(Q:\Games)"},
        {"/home/player/Games/The Sims 4", "/home/player/Games/The Sims 4"},
        {R"(C:relative)", R"(C:relative)"},
        {"relative/dir", "relative/dir"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // An empty text stays empty and does not turn into the prefix or the current folder.
        EXPECT_EQ(PathText(PathFromUserText(c.typed)), c.path);
    }
}
