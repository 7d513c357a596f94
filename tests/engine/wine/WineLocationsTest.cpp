// The Wine backend of the game locations, on small prefixes that each test builds: registry
// files in Wine's text format, drive links in dosdevices/ and the POSIX locale variables.
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "GameLocationsCache.h"
#include "platform/wine/WineLocations.h"
#include "support/TempTree.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;
using velt::platform::wine::WineLocations;

namespace
{

const char* const RegistryHeader = "WINE REGISTRY Version 2\n"
                                   ";; All keys relative to \\\\Machine\n"
                                   "\n"
                                   "#arch=win64\n"
                                   "\n";

// Sets environment variables for a test's scope and puts the old values back afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_saved)
            Apply(name, value ? value->c_str() : nullptr);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // A null value unsets the variable.
    void Set(const std::string& name, const char* value)
    {
        if (!m_saved.contains(name))
        {
            const char* old = std::getenv(name.c_str());
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        Apply(name, value);
    }

private:
    static void Apply(const std::string& name, const char* value)
    {
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }

    std::map<std::string, std::optional<std::string>> m_saved;
};

class WineLocationsTest : public ::testing::Test
{
protected:
    void WriteRegistry(const char* file, const std::string& keys)
    {
        tree.Write(fs::path("prefix") / file, RegistryHeader + keys);
    }

    // dosdevices/<name> pointing at `target` (relative targets are read from dosdevices/).
    void LinkDevice(const std::string& name, const fs::path& target)
    {
        fs::create_directories(prefix / "dosdevices");
        fs::create_symlink(target, prefix / "dosdevices" / name);
    }

    // The usual drive C: a link to drive_c beside dosdevices.
    void MakeDriveC()
    {
        tree.MakeDir("prefix/drive_c");
        LinkDevice("c:", "../drive_c");
    }

    std::string UnderPrefix(const std::string& relative) const
    {
        return prefix.string() + "/" + relative;
    }

    TempTree tree;
    const fs::path prefix = tree.MakeDir("prefix");
    WineLocations wine{prefix};
    ScopedEnvironment environment;
};

// Puts a Wine prefix in the engine's hands for a test's scope, with no documents folder cached
// before or after.
class ScopedWinePlatform
{
public:
    explicit ScopedWinePlatform(WineLocations& wine) : m_override(wine)
    {
        velt::detail::ForgetUserDocumentsDir();
    }
    ~ScopedWinePlatform() { velt::detail::ForgetUserDocumentsDir(); }

    ScopedWinePlatform(const ScopedWinePlatform&) = delete;
    ScopedWinePlatform& operator=(const ScopedWinePlatform&) = delete;

private:
    velt::platform::ScopedOverride<velt::platform::LocationsPlatform> m_override;
};

} // namespace

TEST_F(WineLocationsTest, MachineRegistryStrings)
{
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
        std::optional<std::wstring> text;
    };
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
        SCOPED_TRACE(testing::Message() << fs::path(c.key).string() << " / "
                                        << fs::path(c.value).string());
        EXPECT_EQ(wine.ReadMachineRegistryString(c.key, c.value), c.text);
    }
}

TEST_F(WineLocationsTest, RegistryIsReadAfreshOnEveryCall)
{
    const std::wstring key = L"SOFTWARE\\Maxis\\The Sims 4";
    EXPECT_EQ(wine.ReadMachineRegistryString(key, L"Install Dir"), std::nullopt);

    // Written with Windows line ends, as a hand-edited file may be.
    WriteRegistry("system.reg", "[Software\\\\Maxis\\\\The Sims 4] 1797226123\r\n"
                                "\"Install Dir\"=\"D:\\\\Sims\"\r\n");
    EXPECT_EQ(wine.ReadMachineRegistryString(key, L"Install Dir"), L"D:\\Sims");

    WriteRegistry("system.reg", "[Software\\\\Maxis\\\\The Sims 4] 1797226124\n"
                                "\"Install Dir\"=\"E:\\\\Sims\"\n");
    EXPECT_EQ(wine.ReadMachineRegistryString(key, L"Install Dir"), L"E:\\Sims");

    WineLocations missingPrefix(tree / "no prefix");
    EXPECT_EQ(missingPrefix.ReadMachineRegistryString(key, L"Install Dir"), std::nullopt);
}

TEST_F(WineLocationsTest, DrivesAreTheDeviceLinksThatLeadSomewhere)
{
    EXPECT_EQ(wine.LogicalDrives(), 0u) << "no dosdevices folder";

    MakeDriveC();
    LinkDevice("d:", tree.MakeDir("second disk"));
    LinkDevice("z:", tree.Root());
    LinkDevice("e:", "../nowhere");
    LinkDevice("c::", "/dev/null");
    LinkDevice("com1", "/dev/null");

    constexpr std::uint32_t c = 1u << 2, d = 1u << 3, z = 1u << 25;
    EXPECT_EQ(wine.LogicalDrives(), c | d | z);
    EXPECT_EQ(wine.DriveRoot(L'D').string(), UnderPrefix("dosdevices/d:/"));
}

TEST_F(WineLocationsTest, WindowsPathsBecomePathsThroughTheDriveLinks)
{
    MakeDriveC();
    tree.MakeDir("prefix/drive_c/Program Files/EA Games");
    tree.MakeDir("prefix/drive_c/Games");
    tree.MakeDir("prefix/drive_c/games");

    struct Case
    {
        std::wstring windowsPath;
        std::string native;
    };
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
        EXPECT_EQ(wine.NativePath(c.windowsPath).string(), c.native);
    }
}

TEST_F(WineLocationsTest, DocumentsFolderFromTheShellFoldersKey)
{
    MakeDriveC();
    tree.MakeDir("prefix/drive_c/users/steamuser/Documents");
    environment.Set("USER", "someone");
    WriteRegistry("user.reg", R"([Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1797226123
#time=1d9a0b7c1e2f3a4
"Desktop"="C:\\users\\steamuser\\Desktop"
"Personal"="C:\\Users\\SteamUser\\Documents"

[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders] 1797226123
"Personal"=str(2):"%USERPROFILE%\\Documents"
)");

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
    EXPECT_EQ(wine.UserDocumentsFolder(), std::nullopt) << "the fallback folder is missing";

    const fs::path documents = tree.MakeDir("prefix/drive_c/users/tester/Documents");
    EXPECT_EQ(wine.UserDocumentsFolder(), documents);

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
        environment.Set("LC_ALL", c.lcAll);
        environment.Set("LC_MESSAGES", c.lcMessages);
        environment.Set("LANG", c.lang);
        EXPECT_EQ(wine.SystemDefaultLocaleName(), c.name);
    }
}

TEST_F(WineLocationsTest, EngineFindsTheGameThroughThePrefix)
{
    MakeDriveC();
    environment.Set("LC_ALL", "es");
    environment.Set("USER", "tester");
    tree.Write("prefix/drive_c/Program Files/EA Games/The Sims 4/Game/Bin/TS4_x64.exe", "MZ");
    tree.MakeDir("prefix/drive_c/users/tester/Documents/Electronic Arts/Los Sims 4/Mods");
    tree.Write("prefix/drive_c/users/tester/Documents/Electronic Arts/Los Sims 4/Options.ini", "");
    WriteRegistry("system.reg", R"([Software\\Maxis\\The Sims 4] 1797226123
"Install Dir"="C:\\program files\\EA Games\\The Sims 4"
)");
    ScopedWinePlatform platform(wine);

    const std::optional<fs::path> installDir = FindGameInstallDir();
    ASSERT_TRUE(installDir.has_value());
    EXPECT_EQ(installDir->string(), UnderPrefix("dosdevices/c:/Program Files/EA Games/The Sims 4"));
    EXPECT_TRUE(IsValidGameInstallDir(*installDir));

    EXPECT_EQ(FindGameDocumentsDir(),
              fs::path(UnderPrefix("drive_c/users/tester/Documents/Electronic Arts/Los Sims 4")));
}

TEST_F(WineLocationsTest, EngineSearchesThePrefixDrivesWithoutARegistryValue)
{
    MakeDriveC();
    const fs::path disk = tree.MakeDir("second disk");
    LinkDevice("d:", disk);
    tree.Write("second disk/Games/The Sims 4/Game/Bin/TS4_x64.exe", "MZ");
    environment.Set("USER", "nobody-here");
    ScopedWinePlatform platform(wine);

    const std::optional<fs::path> installDir = FindGameInstallDir();
    ASSERT_TRUE(installDir.has_value());
    EXPECT_EQ(installDir->string(), UnderPrefix("dosdevices/d:/Games/The Sims 4/"));

    // Neither user.reg nor a users folder: the engine cannot name the documents folder.
    EXPECT_THROW(FindGameDocumentsDir(), InstallError);
}
