/*
 * Builds small Wine prefixes in a temporary tree and compares what WineChecks reads from their
 * files with what is expected: the system32 folder, the libraries in it and the entry that decides
 * which d3d11 Wine loads. The fixture makes its WineChecks before the prefix has any content, so
 * the answers must come from the files as they are at each call. Two tests put that object in the
 * engine's place for system checks with ScopedOverride, then run CheckRequisiteLibraries and
 * compare the log lines by index. The load order tests write user.reg, ask WineDllLoadOrder for
 * the deciding entry and pass it to LibraryWineLoads for the outcome.
 */
#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wine/WineChecks.h"
#include "support/LogCapture.h"
#include "support/PeImageBytes.h"
#include "support/TempTree.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;
using velt::platform::wine::WineChecks;

namespace
{

// The order and the repeated dbghelp.dll matter: the tests below find a library's log lines by its
// position here. There are 12 entries with 11 different names.
const std::vector<std::string> Requisites = {
    "dbghelp.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll",       "user32.dll",
    "ws2_32.dll",  "dwmapi.dll",   "gdi32.dll",  "dbghelp.dll",       "ole32.dll",
    "windowscodecs.dll",           "D3DCompiler_47.dll",
};

// Wine keeps its libraries under lower-case names.
std::string Lower(std::string name)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char beyond ASCII can be.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// The paths are set up for each test, but no prefix folder is made, so a test can begin without
// one.
class WineChecksTest : public ::testing::Test
{
protected:
    // A prefix as wineboot leaves it, as far as the checks look: system32 with 64-bit libraries.
    void MakeSystem32(const std::vector<std::string>& libraries)
    {
        // With an empty list this leaves an empty system32, which is still a valid system
        // directory.
        tree.MakeDir("prefix/drive_c/windows/system32");
        for (const std::string& library : libraries)
            WriteFileBytes(system32 / library, PeImageBytes(Amd64Dll()));
    }

    // The order of these members counts: prefix is built from tree, system32 and checks from
    // prefix.
    TempTree tree;
    const fs::path prefix = tree / "prefix";
    const fs::path system32 = prefix / "drive_c" / "windows" / "system32";
    WineChecks checks{prefix};
};

} // namespace

TEST_F(WineChecksTest, SystemDirectoryIsThePrefixsSystem32WhenThereIsOne)
{
    EXPECT_EQ(checks.SystemDirectory(), std::nullopt) << "no prefix at all";

    // A plain file under the right name must not pass for the directory.
    tree.Write("prefix/drive_c/windows/system32", "a file where the folder belongs");
    EXPECT_EQ(checks.SystemDirectory(), std::nullopt);

    // The file has to go first, because create_directories fails where a path element exists and
    // is no folder.
    fs::remove(system32);
    MakeSystem32({});
    EXPECT_EQ(checks.SystemDirectory(), std::optional<fs::path>(system32));
}

TEST_F(WineChecksTest, FindsALibraryWhateverTheCaseOfItsName)
{
    MakeSystem32({"d3dcompiler_47.dll"});
    // The result carries the name as stored on disk, not as asked for; on a case-sensitive file
    // system the requested spelling would not open.
    EXPECT_EQ(checks.FindEntry(system32, "D3DCompiler_47.dll"),
              std::optional<fs::path>(system32 / "d3dcompiler_47.dll"));
    EXPECT_EQ(checks.FindEntry(system32, "d3dcompiler_43.dll"), std::nullopt);
    EXPECT_EQ(checks.FindEntry(prefix / "drive_c" / "Game" / "Bin", "dbghelp.dll"), std::nullopt)
        << "a folder that is not there holds nothing";
}

TEST_F(WineChecksTest, D3D11IsSupportedWhenSystem32HoldsAValid64BitD3D11Library)
{
    // The columns combine into one entry of system32: name and bytes make a file, name without
    // bytes a folder, and no name makes nothing.
    const struct
    {
        const char* what;
        bool makeSystem32;
        const char* name;              // nullptr: no d3d11 entry
        std::optional<std::string> bytes; // nothing: the entry is a folder
        bool expected;
    } cases[] = {
        {"valid library", true, "d3d11.dll", PeImageBytes(Amd64Dll()), true},
        {"valid library under another case", true, "D3D11.DLL", PeImageBytes(Amd64Dll()), true},
        {"32-bit library", true, "d3d11.dll", PeImageBytes(I386Dll()), false},
        {"not an image", true, "d3d11.dll", std::string("#!/bin/sh\n"), false},
        {"a folder of that name", true, "d3d11.dll", std::nullopt, false},
        {"no library", true, nullptr, std::nullopt, false},
        {"no system32", false, nullptr, std::nullopt, false},
    };
    for (const auto& probe : cases)
    {
        SCOPED_TRACE(probe.what);
        // Each case has a tree of its own, so a library from an earlier case cannot answer for a
        // later one.
        TempTree caseTree;
        const fs::path caseSystem32 = caseTree / "drive_c" / "windows" / "system32";
        if (probe.makeSystem32)
            fs::create_directories(caseSystem32);
        // Bytes are tested along with the name, since dereferencing an empty optional is
        // undefined. The case "a folder of that name" takes the branch below.
        if (probe.name != nullptr && probe.bytes)
            WriteFileBytes(caseSystem32 / probe.name, *probe.bytes);
        else if (probe.name != nullptr)
            fs::create_directory(caseSystem32 / probe.name);

        // Here the root of the tree is itself the prefix, without the prefix/ folder that the
        // fixture uses.
        WineChecks caseChecks(caseTree.Root());
        EXPECT_EQ(caseChecks.ProbeD3D11Device(), probe.expected);
    }
}

TEST_F(WineChecksTest, LoadTestJudgesTheImageWithoutLoadingIt)
{
    MakeSystem32({"ole32.dll"});
    WriteFileBytes(system32 / "x86.dll", PeImageBytes(I386Dll()));
    // The results are Windows error codes: 0 for success, 193 (ERROR_BAD_EXE_FORMAT) for the
    // 32-bit image and 126 (ERROR_MOD_NOT_FOUND) for the missing file.
    EXPECT_EQ(checks.TestLoadLibrary(system32 / "ole32.dll"), 0u);
    EXPECT_EQ(checks.TestLoadLibrary(system32 / "x86.dll"), 193u);
    EXPECT_EQ(checks.TestLoadLibrary(system32 / "missing.dll"), 126u);
}

TEST_F(WineChecksTest, RequisiteLibrariesPassInAPrefixThatStoresLowerCaseNames)
{
    // The engine asks for "D3DCompiler_47.dll", while the disk has "d3dcompiler_47.dll".
    // dbghelp.dll occurs twice and is simply written twice.
    std::vector<std::string> stored;
    for (const std::string& name : Requisites)
        stored.push_back(Lower(name));
    MakeSystem32(stored);
    const fs::path installDir = prefix / "drive_c" / "Program Files" / "EA Games" / "The Sims 4";
    const fs::path localDbghelp = installDir / "Game" / "Bin" / "dbghelp.dll";
    // TempTree::Write is given paths relative to the tree's root, so the absolute path is cut down
    // first. system32 has a dbghelp.dll too, which lets the first log line show which of them is
    // preferred.
    tree.Write(localDbghelp.lexically_relative(tree.Root()), PeImageBytes(Amd64Dll()));
    velt::platform::ScopedOverride<velt::platform::ChecksPlatform> override(checks);
    LogCapture capture;

    EXPECT_TRUE(CheckRequisiteLibraries(installDir, capture.Log()));

    const std::vector<LogLine> lines = capture.Lines();
    // Each of the 12 entries logs three lines when it passes: which file is used, that loading is
    // tested and that it succeeded.
    ASSERT_EQ(lines.size(), 36u);
    // The copy beside the game wins over the one in system32.
    EXPECT_EQ(lines[0], InfoLine("A local DLL was found. Using \"" + PathText(localDbghelp) +
                                 "\" for library \"dbghelp.dll\""));
    // The logged path is the entry found, the name the one the library is known by.
    const fs::path compiler = system32 / "d3dcompiler_47.dll";
    // The last entry has index 11, so its three lines start at 11 * 3 = 33.
    EXPECT_EQ(lines[33], InfoLine("System DLL found. Using \"" + PathText(compiler) +
                                  "\" for library \"D3DCompiler_47.dll\""));
    EXPECT_EQ(lines[34], InfoLine("Testing loading library \"" + PathText(compiler) + "\"..."));
    EXPECT_EQ(lines[35], InfoLine("Loading succeeded."));
}

TEST_F(WineChecksTest, A32BitRequisiteLibraryFailsWithTheBadFormatCode)
{
    MakeSystem32(Requisites);
    // This replaces the 64-bit file just written. kernel32.dll is the second entry, so one library
    // passes before the failure.
    WriteFileBytes(system32 / "kernel32.dll", PeImageBytes(I386Dll()));
    // The install folder is empty, so no local copy is found and system32 is used for each library
    // tried.
    const fs::path installDir = tree.MakeDir("The Sims 4");
    velt::platform::ScopedOverride<velt::platform::ChecksPlatform> override(checks);
    LogCapture capture;

    EXPECT_FALSE(CheckRequisiteLibraries(installDir, capture.Log()));

    const std::vector<LogLine> lines = capture.Lines();
    // Three lines for dbghelp.dll, then four for kernel32.dll: found, testing, the error with its
    // code and the closing error. The check stops there, as the ten remaining entries log nothing.
    ASSERT_EQ(lines.size(), 7u);
    const std::string kernel32 = PathText(system32 / "kernel32.dll");
    EXPECT_EQ(lines[5], ErrorLine("Unable to load library \"" + kernel32 + "\". Error code: 193"));
    EXPECT_EQ(lines[6], ErrorLine("Requsite library found, but loading it failed"));
}

// The table holds what Wine 8 was seen to load, row by row, under scripts/test-windows.
TEST_F(WineChecksTest, D3D11LoadOrderIsReadAsWineReadsIt)
{
    const std::string header =
        "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21\n\n";
    // The entries of one key as user.reg holds them, beside another library's.
    const auto key = [](const std::string& name, const std::string& entries) {
        // The entry for d3dcompiler_47 is in each key, even when the table gives no others, and
        // must not influence the answer for d3d11.
        std::string text = "[" + name + "] 1797226123\n\"d3dcompiler_47\"=\"native\"\n";
        std::istringstream list(entries);
        std::string entry;
        while (std::getline(list, entry, ';'))
        {
            // "*d3d11=native;d3d11=builtin" becomes two lines, "*d3d11"="native" and
            // "d3d11"="builtin". An entry needs its equals sign: without one, npos + 1 wraps to 0
            // and the whole entry would be name and value at once.
            const std::size_t equals = entry.find('=');
            text += "\"" + entry.substr(0, equals) + "\"=\"" + entry.substr(equals + 1) + "\"\n";
        }
        return text + "\n";
    };
    // The first field of a row is looked up here with at(), so a word other than these three
    // throws instead of passing as some default.
    const std::map<std::string, velt::platform::LoadedLibrary> outcomes{
        {"velt", velt::platform::LoadedLibrary::TheGames},
        {"wine", velt::platform::LoadedLibrary::Wines},
        {"none", velt::platform::LoadedLibrary::None}};

    std::ifstream table(VELT_D3D11_LOAD_ORDER_TABLE);
    ASSERT_TRUE(table.is_open()) << VELT_D3D11_LOAD_ORDER_TABLE;
    // The tool's own environment is not the game's.
    setenv("WINEDLLOVERRIDES", "d3d11=b", 1);
    int rows = 0;
    for (std::string line; std::getline(table, line);)
    {
        if (line.empty() || line.front() == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream row(line);
        // getline gives an empty field between two bars but none after a closing bar, so the
        // fourth field must have content for the count below to hold. It is counted and not used
        // otherwise.
        for (std::string field; std::getline(row, field, '|');)
            fields.push_back(field);
        ASSERT_EQ(fields.size(), 4u) << line;
        SCOPED_TRACE(line);
        ++rows;
        // user.reg is written anew for each row, with the game's own key from the second field and
        // the general key from the third.
        tree.Write("prefix/user.reg",
                   header + key("Software\\\\Wine\\\\AppDefaults\\\\TS4_x64.exe\\\\DllOverrides", fields[1]) +
                       key("Software\\\\Wine\\\\DllOverrides", fields[2]));
        const std::optional<velt::platform::DllLoadOrder> order = checks.WineDllLoadOrder("d3d11");
        ASSERT_TRUE(order.has_value());
        EXPECT_FALSE(order->steamProtonPrefix);
        EXPECT_EQ(velt::platform::LibraryWineLoads(*order), outcomes.at(fields[0]))
            << "decided by \"" << order->name << "\"=\"" << order->value << "\" under "
            << order->key;
    }
    unsetenv("WINEDLLOVERRIDES");
    // Without a lower bound, a table with nothing but comments would pass, since the loop would
    // check nothing.
    EXPECT_GE(rows, 15);
}

TEST_F(WineChecksTest, D3D11LoadOrderNamesTheEntryThatDecidedAndAProtonPrefix)
{
    using Order = velt::platform::DllLoadOrder;
    fs::remove(prefix / "user.reg");
    // Without user.reg there is still a result. Its empty key says that no entry decided, which
    // differs from the lack of a result.
    const std::optional<Order> none = checks.WineDllLoadOrder("d3d11");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->key.empty());
    EXPECT_FALSE(none->steamProtonPrefix);

    const fs::path proton = tree / "steam/steamapps/compatdata/1222670/pfx";
    tree.Write("steam/steamapps/compatdata/1222670/pfx/user.reg",
               "WINE REGISTRY Version 2\n\n[Software\\\\Wine\\\\AppDefaults\\\\TS4_x64.exe\\\\DllOverrides] 1\n"
               "\"d3d11\"=\"native\"\n\n[Software\\\\Wine\\\\DllOverrides] 1\n\"*D3D11\"=\"builtin\"\n\n");
    // The general key's starred entry beats the unstarred one under the game's own key, although
    // that key is the more specific. The name comes back in lower case, while the file has
    // "*D3D11".
    const std::optional<Order> order = WineChecks(proton).WineDllLoadOrder("d3d11");
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(order->key, "Software\\Wine\\DllOverrides");
    EXPECT_EQ(order->name, "*d3d11");
    EXPECT_EQ(order->value, "builtin");
    EXPECT_TRUE(order->steamProtonPrefix);
    // Only a prefix folder of Steam's own.
    EXPECT_FALSE(velt::platform::IsSteamProtonPrefix("/home/p/steamapps/compatdata/latest/pfx"));
    EXPECT_FALSE(velt::platform::IsSteamProtonPrefix("/home/p/steamapps/compatdata/1222670"));
    EXPECT_TRUE(velt::platform::IsSteamProtonPrefix("\\??\\Z:\\home\\p\\SteamApps\\compatdata\\12\\pfx\\"));
}

// The entry the fix can write: afterwards Wine loads the game's own library, whatever else
// user.reg says, and every other line is as it was.
TEST_F(WineChecksTest, GamesOwnEntryMakesWineLoadTheLibraryBesideTheGame)
{
    const std::string header = "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21\n\n";
    const std::string machine = "[Software\\\\Wine\\\\DllOverrides] 1797226123\n#time=1d9a\n"
                                "\"*d3d11\"=\"builtin\"\n\"d3dcompiler_47\"=\"native\"\n\n";
    const std::string gameKey =
        "[Software\\\\Wine\\\\AppDefaults\\\\TS4_x64.exe\\\\DllOverrides] 1797226123\n#time=1d9a\n";
    const std::string game = gameKey + "\"d3d11\"=\"builtin\"\n";
    const std::string entry = "\"*d3d11\"=\"native,builtin\"";
    // New keys get the given time 42, while a key that exists keeps its own 1797226123. With the
    // game's key there, the entry goes in after the #time line and before the old "d3d11", which
    // stays. The starred entry "*D3D11" matches without regard to case and is replaced where it
    // stands.
    const struct
    {
        const char* name;
        std::string before;
        std::string after;
    } cases[]{
        {"no file", "", "WINE REGISTRY Version 2\n\n[Software\\\\Wine\\\\AppDefaults\\\\TS4_x64.exe\\\\DllOverrides] 42\n" + entry + "\n"},
        {"the machine's starred entry against it", header + machine,
         header + machine + "[Software\\\\Wine\\\\AppDefaults\\\\TS4_x64.exe\\\\DllOverrides] 42\n" + entry + "\n"},
        {"the game's key there", header + game + "\n" + machine,
         header + gameKey + entry + "\n\"d3d11\"=\"builtin\"\n\n" + machine},
        {"the game's starred entry replaced", header + game + "\"*D3D11\"=\"b\"\n\n" + machine,
         header + game + entry + "\n\n" + machine},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::string after =
            velt::platform::wine::UserRegistryLoadingGamesLibrary(test.before, "d3d11", 42);
        EXPECT_EQ(after, test.after);
        // The text is also read back through WineChecks, so the test covers its effect as well as
        // its spelling. In two cases the starred entry has to win over a starred "builtin" in the
        // general key and in two over an unstarred one in the game's own.
        tree.Write("prefix/user.reg", after);
        const std::optional<velt::platform::DllLoadOrder> order = checks.WineDllLoadOrder("d3d11");
        ASSERT_TRUE(order.has_value());
        EXPECT_EQ(velt::platform::LibraryWineLoads(*order), velt::platform::LoadedLibrary::TheGames);
    }
}
