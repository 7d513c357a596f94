// The system-check backend on the live Win32 API: the system directory, the requisite libraries
// found there and image-checked, and the loader's verdict on files that are no library.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveSystem.h"
#include "platform/ChecksPlatform.h"
#include "platform/PeImage.h"
#include "support/LogCapture.h"
#include "support/PeImageBytes.h"
#include "support/TempTree.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;
using velt::platform::Checks;

namespace
{

// The libraries the proxy library needs, in the order the check walks them.
const std::vector<std::string> Requisites = {
    "dbghelp.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll",       "user32.dll",
    "ws2_32.dll",  "dwmapi.dll",   "gdi32.dll",  "dbghelp.dll",       "ole32.dll",
    "windowscodecs.dll",           "D3DCompiler_47.dll",
};

// Builds the three lines one library leaves in the log when it is found and loads. The caller's
// `where` has to end with an opening quote, since the text added after the path closes it.
std::vector<LogLine> FoundAndLoaded(const std::string& where, const fs::path& library,
                                    const std::string& name)
{
    return {InfoLine(where + PathText(library) + "\" for library \"" + name + "\""),
            InfoLine("Testing loading library \"" + PathText(library) + "\"..."),
            InfoLine("Loading succeeded.")};
}

TEST(WindowsChecks, SystemDirectoryIsTheSystems)
{
    // Skips the test when the variable is unset, so nothing below runs on an unprepared machine.
    VELT_REQUIRE_PREPARED(expected, "VELT_TEST_SYSTEM_DIR");

    const std::optional<fs::path> systemDir = Checks().SystemDirectory();
    ASSERT_TRUE(systemDir.has_value());
    // Compared without regard to case, because two spellings of one Windows folder may differ in
    // case only.
    EXPECT_TRUE(SameWindowsName(systemDir->wstring(), expected)) << PathText(*systemDir);
    EXPECT_TRUE(fs::is_directory(*systemDir));
}

TEST(WindowsChecks, RequisiteLibrariesOfTheSystemAreFoundAndImageChecked)
{
    const std::optional<fs::path> systemDir = Checks().SystemDirectory();
    ASSERT_TRUE(systemDir.has_value());
    TempTree game;
    // Bin exists but stays empty, so no local copy can be picked and each name has to resolve to
    // the system directory.
    game.MakeDir(fs::path("Game") / "Bin");

    LogCapture capture;
    EXPECT_TRUE(CheckRequisiteLibraries(game.Root(), capture.Log()));

    std::vector<LogLine> expected;
    for (const std::string& name : Requisites)
    {
        // The repeated dbghelp.dll in the table yields a group of its own each time; the check is
        // expected to log it twice, not to merge the two.
        const std::vector<LogLine> group =
            FoundAndLoaded("System DLL found. Using \"", *systemDir / name, name);
        expected.insert(expected.end(), group.begin(), group.end());
    }
    EXPECT_EQ(capture.Lines(), expected);
}

TEST(WindowsChecks, LocalCopyIsFoundWhateverTheCaseOfItsName)
{
    const std::optional<fs::path> systemDir = Checks().SystemDirectory();
    ASSERT_TRUE(systemDir.has_value());
    TempTree game;
    const fs::path bin = game.MakeDir(fs::path("Game") / "Bin");
    // A real library under a name that differs from the table's in case only.
    fs::copy_file(*systemDir / "dbghelp.dll", bin / "DbgHelp.DLL");

    LogCapture capture;
    EXPECT_TRUE(CheckRequisiteLibraries(game.Root(), capture.Log()));

    const std::vector<LogLine> lines = capture.Lines();
    // Twelve table entries at three lines each make 36. This is an ASSERT because the indexing
    // below would run past the end of a shorter log.
    ASSERT_EQ(lines.size(), 36u);
    // Both dbghelp.dll entries take the local copy and load it.
    for (const std::size_t group : {0u, 8u})
    {
        // The expected path carries the table's spelling, dbghelp.dll, although the file on disk
        // is DbgHelp.DLL.
        const std::vector<LogLine> local =
            FoundAndLoaded("A local DLL was found. Using \"", bin / "dbghelp.dll", "dbghelp.dll");
        EXPECT_EQ(std::vector<LogLine>(lines.begin() + 3 * group, lines.begin() + 3 * group + 3),
                  local);
    }
    EXPECT_EQ(lines[3], InfoLine("System DLL found. Using \"" + PathText(*systemDir / "kernel32.dll") +
                                 "\" for library \"kernel32.dll\""));
}

// One file to offer the loader and the error code expected back; `what` also serves as the file's
// name, as in "a text file.dll".
struct LoadCase
{
    const char* what;
    std::string bytes; // empty: no file at all
    std::uint32_t error;
};

TEST(WindowsChecks, LoaderJudgesFilesWithoutRunningThem)
{
    const std::vector<LoadCase> cases = {
        {"no file", "", velt::platform::ErrorModuleNotFound},
        {"a text file", "not a library\r\n", velt::platform::ErrorBadImageFormat},
        {"a 32-bit library", PeImageBytes(I386Dll()), velt::platform::ErrorBadImageFormat},
        {"a 64-bit program", PeImageBytes(Amd64Exe()), velt::platform::ErrorBadImageFormat},
    };
    TempTree tree;
    for (const LoadCase& loadCase : cases)
    {
        SCOPED_TRACE(loadCase.what);
        const fs::path file = tree / (std::string(loadCase.what) + ".dll");
        // With empty bytes nothing is written, so the path handed to the loader names no file.
        if (!loadCase.bytes.empty())
            WriteFileBytes(file, loadCase.bytes);
        EXPECT_EQ(Checks().TestLoadLibrary(file), loadCase.error);
        if (!loadCase.bytes.empty())
        {
            EXPECT_EQ(ReadFileBytes(file), loadCase.bytes) << "the file is left as it was";
        }
    }

    const std::optional<fs::path> systemDir = Checks().SystemDirectory();
    ASSERT_TRUE(systemDir.has_value());
    // A real system library gives 0, which shows that the codes above come from the files and not
    // from a call that fails on everything.
    EXPECT_EQ(Checks().TestLoadLibrary(*systemDir / "kernel32.dll"), 0u);
}

TEST(WindowsChecks, FailedLoadIsLoggedWithTheLoadersCode)
{
    TempTree tree;
    const fs::path notALibrary = tree.Write("d3d11.dll", "MZ but nothing more");

    LogCapture capture;
    // The free function logs the attempt and returns a bool, where the backend's method of the
    // same name returns the code itself.
    EXPECT_FALSE(TestLoadLibrary(capture.Log(), notALibrary));
    EXPECT_EQ(capture.Lines(),
              (std::vector<LogLine>{
                  InfoLine("Testing loading library \"" + PathText(notALibrary) + "\"..."),
                  ErrorLine("Unable to load library \"" + PathText(notALibrary) +
                            "\". Error code: 193")}));
}

} // namespace
