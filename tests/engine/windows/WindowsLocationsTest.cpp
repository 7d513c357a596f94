// The game-location backend on the live Win32 API: the registry, the logical drives, the
// documents folder and the locale, as the engine's finders see them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveSystem.h"
#include "platform/LocationsPlatform.h"
#include "support/TempTree.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;
using velt::platform::Locations;

namespace
{

// The installation directory that the test runner wrote into the game's registry value.
TEST(WindowsRegistry, GameInstallDirComesFromTheRegistryValue)
{
    VELT_REQUIRE_PREPARED(expected, "VELT_TEST_INSTALL_DIR");

    const std::optional<fs::path> fromRegistry = ReadInstallDirFromRegistry();
    ASSERT_TRUE(fromRegistry.has_value());
    // Compared as wide text: the runner's value holds characters outside ASCII, which an ANSI
    // query would have mangled.
    EXPECT_EQ(fromRegistry->wstring(), expected);
    // Trusted untested: the folder does not exist, and the drive search does not run.
    EXPECT_FALSE(fs::exists(*fromRegistry));
    EXPECT_EQ(FindGameInstallDir(), fromRegistry);
}

// Keys the test runner wrote for 32-bit programs only (reg add /reg:32): one that the 64-bit
// view lacks, and the game's own key with a value of its own, which the 64-bit view outranks.
TEST(WindowsRegistry, The32BitViewAnswersOnlyWhereThe64BitViewHasNoValue)
{
    VELT_REQUIRE_PREPARED(key32, "VELT_TEST_32BIT_KEY");
    VELT_REQUIRE_PREPARED(value32, "VELT_TEST_32BIT_VALUE");
    VELT_REQUIRE_PREPARED(gameValue32, "VELT_TEST_32BIT_INSTALL_DIR");
    VELT_REQUIRE_PREPARED(gameValue64, "VELT_TEST_INSTALL_DIR");

    EXPECT_EQ(Locations().ReadMachineRegistryString(key32, L"Install Dir"), std::nullopt);
    EXPECT_EQ(Locations().ReadMachineRegistryString32(key32, L"Install Dir"), value32);

    const std::wstring gameKey = L"SOFTWARE\\Maxis\\The Sims 4";
    EXPECT_EQ(Locations().ReadMachineRegistryString32(gameKey, L"Install Dir"), gameValue32);
    const std::optional<fs::path> installDir = ReadInstallDirFromRegistry();
    ASSERT_TRUE(installDir.has_value());
    EXPECT_EQ(installDir->wstring(), gameValue64);
}

// A key of the test's own under HKEY_LOCAL_MACHINE, removed with everything in it at the end.
class ScratchRegistryKey
{
public:
    ScratchRegistryKey()
        : m_subKey(L"SOFTWARE\\VELT Installer Tests\\" + std::to_wstring(GetCurrentProcessId()))
    {
        const LSTATUS status =
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_subKey.c_str(), 0, nullptr, 0,
                            KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr);
        if (status != ERROR_SUCCESS)
            throw std::runtime_error("cannot create the scratch registry key: " +
                                     std::to_string(status));
    }
    ~ScratchRegistryKey()
    {
        RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_subKey.c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VELT Installer Tests");
    }
    ScratchRegistryKey(const ScratchRegistryKey&) = delete;
    ScratchRegistryKey& operator=(const ScratchRegistryKey&) = delete;

    const std::wstring& SubKey() const { return m_subKey; }

    // Stores the bytes exactly as given: no terminating null is added.
    void Set(const std::wstring& name, DWORD type, const std::wstring& data)
    {
        const LSTATUS status =
            RegSetValueExW(m_key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size() * sizeof(wchar_t)));
        if (status != ERROR_SUCCESS)
            throw std::runtime_error("cannot set a scratch registry value: " +
                                     std::to_string(status));
    }

private:
    std::wstring m_subKey;
    HKEY m_key = nullptr;
};

struct RegistryCase
{
    const char* what;
    DWORD type;
    std::wstring stored;                 // bytes of the value, terminating null included if any
    std::optional<std::wstring> expected;
};

TEST(WindowsRegistry, ValueTextFollowsTheReturnedData)
{
    // Writing under HKEY_LOCAL_MACHINE is only for a machine prepared for it.
    VELT_REQUIRE_PREPARED(installDir, "VELT_TEST_INSTALL_DIR");
    ScratchRegistryKey scratch;

    const std::wstring longest(129, L'x'); // 129 characters and the null fill the 260 bytes
    const std::vector<RegistryCase> cases = {
        {"a string with its null", REG_SZ, std::wstring(L"D:\\Games\\The Sims 4\\") + L'\0',
         L"D:\\Games\\The Sims 4\\"},
        {"a string without a null", REG_SZ, L"D:\\Games", L"D:\\Games"},
        {"binary data, type not examined", REG_BINARY, L"E:\\Sims", L"E:\\Sims"},
        {"text after an inner null", REG_SZ, std::wstring(L"F:\\A") + L'\0' + L"B" + L'\0',
         L"F:\\A"},
        {"an expandable string, unexpanded", REG_EXPAND_SZ,
         std::wstring(L"%ProgramFiles%\\The Sims 4") + L'\0', L"%ProgramFiles%\\The Sims 4"},
        {"the longest value that fits", REG_SZ, longest + L'\0', longest},
        {"one character too long", REG_SZ, longest + L"y" + L'\0', std::nullopt},
        {"an empty string", REG_SZ, std::wstring(1, L'\0'), L""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        scratch.Set(L"Value " + std::to_wstring(i), cases[i].type, cases[i].stored);

    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(Locations().ReadMachineRegistryString(scratch.SubKey(),
                                                        L"Value " + std::to_wstring(i)),
                  cases[i].expected);
    }
    EXPECT_EQ(Locations().ReadMachineRegistryString(scratch.SubKey(), L"Absent Value"),
              std::nullopt);
    EXPECT_EQ(Locations().ReadMachineRegistryString(scratch.SubKey() + L"\\Absent Key", L"Value 0"),
              std::nullopt);
}

// A game placed on the drive that the test runner mapped to an empty folder of its own.
class WindowsDriveSearch : public ::testing::Test
{
protected:
    void TearDown() override
    {
        std::error_code ignored;
        if (!m_created.empty())
            fs::remove_all(m_created, ignored);
    }

    // Makes `location` on the drive hold the game's executable; removed after the test.
    fs::path PlaceGame(const fs::path& driveRoot, const fs::path& firstFolder,
                       const fs::path& location)
    {
        m_created = driveRoot / firstFolder;
        if (fs::exists(m_created))
            throw std::runtime_error("the prepared drive is not empty: " + PathText(m_created));
        fs::create_directories(driveRoot / location / GameBinDir);
        WriteFileBytes(driveRoot / location / GameBinDir / GameExecutable, "game");
        return driveRoot / location;
    }

private:
    fs::path m_created;
};

TEST_F(WindowsDriveSearch, FindsTheGameOnAMappedDrive)
{
    VELT_REQUIRE_PREPARED(driveLetter, "VELT_TEST_DRIVE");
    ASSERT_EQ(driveLetter.size(), 1u);
    const wchar_t letter = driveLetter[0];

    const std::uint32_t drives = Locations().LogicalDrives();
    EXPECT_NE(drives & (1u << (L'C' - L'A')), 0u) << "the system drive";
    ASSERT_NE(drives & (1u << (letter - L'A')), 0u) << "the prepared drive";

    const fs::path root = Locations().DriveRoot(letter);
    EXPECT_EQ(root.wstring(), std::wstring{letter} + L":\\");
    EXPECT_EQ(Locations().NativePath(root.wstring()), root);

    // The third of the usual locations; the drives before it hold no game.
    const fs::path game = PlaceGame(root, "Games", GameInstallCandidates[2]);
    const std::optional<fs::path> found = SearchDrivesForInstallDir();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->wstring(), std::wstring{letter} + L":\\Games\\The Sims 4\\");
    EXPECT_EQ(*found, game);
    EXPECT_TRUE(IsValidGameInstallDir(*found));
}

// The documents folder and the locale, and the game's documents folder found through both.
class WindowsDocuments : public ::testing::Test
{
protected:
    void TearDown() override
    {
        std::error_code ignored;
        if (!m_created.empty())
            fs::remove_all(m_created, ignored);
    }

    // Creates the publisher's folder below the documents folder; removed after the test.
    fs::path MakePublisherFolder(const fs::path& documents)
    {
        const fs::path publisher = documents / "Electronic Arts";
        if (fs::exists(publisher))
            throw std::runtime_error("the documents folder already holds " + PathText(publisher));
        fs::create_directory(publisher);
        m_created = publisher;
        return publisher;
    }

private:
    fs::path m_created;
};

TEST_F(WindowsDocuments, DocumentsFolderAndLocaleAreTheSystemsOwn)
{
    VELT_REQUIRE_PREPARED(documents, "VELT_TEST_DOCUMENTS");
    VELT_REQUIRE_PREPARED(locale, "VELT_TEST_LOCALE");

    const std::optional<fs::path> folder = Locations().UserDocumentsFolder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(SameWindowsName(folder->wstring(), documents)) << PathText(*folder);
    EXPECT_TRUE(fs::is_directory(*folder));
    EXPECT_EQ(GetUserDocumentsDir(), *folder);

    EXPECT_EQ(Locations().SystemDefaultLocaleName(), locale);
}

TEST_F(WindowsDocuments, GameDocumentsFolderIsFoundUnderTheLocalesName)
{
    VELT_REQUIRE_PREPARED(documents, "VELT_TEST_DOCUMENTS");
    VELT_REQUIRE_PREPARED(locale, "VELT_TEST_LOCALE");
    // The runner's locale carries a region, which matches no localized folder name: the English
    // name comes first, the others after it.
    ASSERT_EQ(locale, L"de-DE");

    const fs::path publisher = MakePublisherFolder(GetUserDocumentsDir());
    EXPECT_EQ(FindGameDocumentsDir(), std::nullopt);

    for (const char* name : {"Die Sims 4", "The Sims 4"})
    {
        fs::create_directories(publisher / name / "Mods");
        WriteFileBytes(publisher / name / "Options.ini", "[options]\n");
    }
    EXPECT_EQ(FindGameDocumentsDir(), publisher / "The Sims 4");

    // The locale's folder incomplete: the game's folder under another of its names.
    fs::remove(publisher / "The Sims 4" / "Options.ini");
    EXPECT_EQ(FindGameDocumentsDir(), publisher / "Die Sims 4");

    fs::remove(publisher / "Die Sims 4" / "Options.ini");
    EXPECT_EQ(FindGameDocumentsDir(), std::nullopt) << "Mods alone does not make the folder";
}

} // namespace
