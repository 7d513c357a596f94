/*
 * Runs the installer's system checks (Direct3D 11 support, a trial load of one library, and the
 * walk over the libraries the proxy needs) against fake platform answers and folders in a
 * temporary tree. The fixture creates an empty system folder and an empty local one and points the
 * fake at the first; a test then places files or sets failures and calls the check. Helpers build
 * the expected log from the same paths, so runs are compared line by line, while the fake's record
 * of load tests shows which copy was tried and where the walk stopped.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/FakePlatforms.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace
{

// The libraries the proxy library needs, in the order the check walks them.
const std::vector<std::string> Requisites = {
    "dbghelp.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll",       "user32.dll",
    "ws2_32.dll",  "dwmapi.dll",   "gdi32.dll",  "dbghelp.dll",       "ole32.dll",
    "windowscodecs.dll",           "D3DCompiler_47.dll",
};

void Append(std::vector<LogLine>& lines, const std::vector<LogLine>& more)
{
    lines.insert(lines.end(), more.begin(), more.end());
}

std::vector<LogLine> LoadLines(const fs::path& library)
{
    return {InfoLine("Testing loading library \"" + PathText(library) + "\"..."),
            InfoLine("Loading succeeded.")};
}

// The code is passed as text, so a test states the expected decimal form itself instead of
// repeating the conversion it checks.
std::vector<LogLine> FailedLoadLines(const fs::path& library, const std::string& code)
{
    return {InfoLine("Testing loading library \"" + PathText(library) + "\"..."),
            ErrorLine("Unable to load library \"" + PathText(library) + "\". Error code: " + code)};
}

LogLine LocalFoundLine(const fs::path& library, const std::string& name)
{
    return InfoLine("A local DLL was found. Using \"" + PathText(library) + "\" for library \"" +
                    name + "\"");
}

LogLine SystemFoundLine(const fs::path& library, const std::string& name)
{
    return InfoLine("System DLL found. Using \"" + PathText(library) + "\" for library \"" + name +
                    "\"");
}

class SystemChecksTest : public ::testing::Test
{
protected:
    // Both folders start empty, so a library counts as missing in both places until a test writes
    // it.
    SystemChecksTest()
    {
        platform.checks.systemDirectory = systemDir;
        tree.MakeDir(systemDir.lexically_relative(tree.Root()));
        tree.MakeDir(localDir.lexically_relative(tree.Root()));
    }

    // A name listed twice rewrites the same file: the twelve entries of Requisites, with
    // dbghelp.dll in them twice, leave eleven files.
    void PutSystemLibraries(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            WriteFileBytes(systemDir / name, "system " + name);
    }

    // The three lines of a library taken from the system directory and loaded.
    std::vector<LogLine> SystemGroup(const std::string& name) const
    {
        std::vector<LogLine> lines{SystemFoundLine(systemDir / name, name)};
        Append(lines, LoadLines(systemDir / name));
        return lines;
    }

    // The local counterpart of SystemGroup: the same three lines, but with the local wording and
    // the path under Game/Bin.
    std::vector<LogLine> LocalGroup(const std::string& name) const
    {
        std::vector<LogLine> lines{LocalFoundLine(localDir / name, name)};
        Append(lines, LoadLines(localDir / name));
        return lines;
    }

    // Members are initialised in the order they are declared. The paths below are built from tree,
    // and localDir from installDir, so tree must stay above them and installDir above localDir.
    TempTree tree;
    FakePlatform platform;
    LogCapture capture;
    const fs::path installDir = tree / PathFromText("Spiele/The Sims 4");
    const fs::path localDir = installDir / "Game" / "Bin";
    const fs::path systemDir = tree / "Windows" / "System32";
};

} // namespace

TEST_F(SystemChecksTest, D3D11SupportIsTheProbesAnswer)
{
    for (const bool supported : {true, false})
    {
        platform.checks.d3d11Supported = supported;
        EXPECT_EQ(CheckD3D11Support(), supported);
    }
    // Two calls make two probes, so an answer kept from the first call would fail here.
    EXPECT_EQ(platform.checks.d3d11Probes, 2);
}

TEST_F(SystemChecksTest, LoadTestThatSucceedsWritesTwoInfoLines)
{
    const fs::path library = tree.Write(PathFromText("Zoë/d3d11.dll"), "library");
    EXPECT_TRUE(TestLoadLibrary(capture.Log(), library));
    EXPECT_EQ(capture.Lines(), LoadLines(library));
    EXPECT_EQ(platform.checks.loadsTested, std::vector<fs::path>{library});
}

// The two large codes have their top bit set. Printed as signed numbers, 0x80070002 would read
// -2147024894 and 0xffffffff would read -1.
TEST_F(SystemChecksTest, LoadTestThatFailsWritesItsCodeAsAnUnsignedDecimal)
{
    const struct
    {
        std::uint32_t code;
        const char* printed;
    } cases[] = {
        {126, "126"},
        {193, "193"},
        {5, "5"},
        {0x80070002u, "2147942402"},
        {0xffffffffu, "4294967295"},
    };
    for (const auto& failure : cases)
    {
        SCOPED_TRACE(failure.printed);
        // A log for each case keeps the lines of earlier cases out of the comparison; the library
        // path stays the same and its failure code is overwritten.
        LogCapture log;
        const fs::path library = tree.Write("d3d11.dll", "library");
        platform.checks.failingLoads[library] = failure.code;
        EXPECT_FALSE(TestLoadLibrary(log.Log(), library));
        EXPECT_EQ(log.Lines(), FailedLoadLines(library, failure.printed));
    }
}

TEST_F(SystemChecksTest, CompleteRunWritesThreeLinesForEachOfTheTwelveEntries)
{
    PutSystemLibraries(Requisites);

    EXPECT_TRUE(CheckRequisiteLibraries(installDir, capture.Log()));

    std::vector<LogLine> expected;
    std::vector<fs::path> tested;
    for (const std::string& name : Requisites)
    {
        Append(expected, SystemGroup(name));
        tested.push_back(systemDir / name);
    }
    const std::vector<LogLine> lines = capture.Lines();
    EXPECT_EQ(lines.size(), 36u);
    EXPECT_EQ(lines, expected);
    // Three lines a group put the ninth group at index 8 * 3 = 24. The repeated entry is looked
    // up, loaded and logged again, not skipped as already done.
    EXPECT_EQ(lines[0], lines[24]) << "dbghelp.dll is checked in the first and the ninth group";
    EXPECT_EQ(platform.checks.loadsTested, tested);
}

// Both copies exist for the two local names, so the result depends on the order of the lookup and
// not on what is present.
TEST_F(SystemChecksTest, LocalCopyWinsOverTheSystemCopyAndIsTheOneTested)
{
    PutSystemLibraries(Requisites);
    WriteFileBytes(localDir / "dbghelp.dll", "local dbghelp");
    WriteFileBytes(localDir / "D3DCompiler_47.dll", "local compiler");

    EXPECT_TRUE(CheckRequisiteLibraries(installDir, capture.Log()));

    std::vector<LogLine> expected;
    for (const std::string& name : Requisites)
    {
        const bool local = name == "dbghelp.dll" || name == "D3DCompiler_47.dll";
        Append(expected, local ? LocalGroup(name) : SystemGroup(name));
    }
    EXPECT_EQ(capture.Lines(), expected);
    // Stops the test on a wrong count, because the indexes below read up to element 11.
    ASSERT_EQ(platform.checks.loadsTested.size(), 12u);
    EXPECT_EQ(platform.checks.loadsTested[0], localDir / "dbghelp.dll");
    EXPECT_EQ(platform.checks.loadsTested[8], localDir / "dbghelp.dll");
    EXPECT_EQ(platform.checks.loadsTested[11], localDir / "D3DCompiler_47.dll");
}

TEST_F(SystemChecksTest, LibraryMissingInBothPlacesEndsTheRunNamingTheBareLibrary)
{
    // The first entry, one in the middle (user32.dll) and the last: a walk that ends at once, part
    // way, and after all others have loaded.
    for (const std::size_t missing : {std::size_t{0}, std::size_t{4}, std::size_t{11}})
    {
        const std::string& name = Requisites[missing];
        SCOPED_TRACE(name);
        // A new system folder for each case, so that a library written for the case before cannot
        // stand in for the one now missing.
        TempTree systemTree;
        platform.checks.systemDirectory = systemTree.Root();
        platform.checks.loadsTested.clear();
        for (const std::string& present : Requisites)
        {
            // Compares names, not positions, so leaving out dbghelp.dll removes it for both of its
            // entries.
            if (present != name)
                WriteFileBytes(systemTree / present, present);
        }

        LogCapture log;
        EXPECT_FALSE(CheckRequisiteLibraries(installDir, log.Log()));

        std::vector<LogLine> expected;
        // Entries before the missing one are logged in full. For index 4 that is 4 * 3 = 12 lines,
        // followed by the single error and nothing for the entries after it.
        for (std::size_t i = 0; i < missing; ++i)
        {
            expected.push_back(SystemFoundLine(systemTree / Requisites[i], Requisites[i]));
            Append(expected, LoadLines(systemTree / Requisites[i]));
        }
        expected.push_back(ErrorLine("No local DLL found. No system DLL found. We can't find "
                                     "library \"" + name +
                                     "\", which VELT needs in order to function."));
        EXPECT_EQ(log.Lines(), expected);
        EXPECT_EQ(platform.checks.loadsTested.size(), missing) << "the missing library is not tested";
    }
}

// A good ole32.dll is in the system folder too, yet the broken local copy ends the run: a failed
// load does not fall back to the other place.
TEST_F(SystemChecksTest, FailedLoadWritesItsCodeLineThenTheRequisiteErrorAndStops)
{
    PutSystemLibraries(Requisites);
    WriteFileBytes(localDir / "ole32.dll", "a local library that does not load");
    platform.checks.failingLoads[localDir / "ole32.dll"] = 193;

    EXPECT_FALSE(CheckRequisiteLibraries(installDir, capture.Log()));

    std::vector<LogLine> expected;
    // ole32.dll is at index 9, so nine full groups (27 lines) come before the four lines of the
    // failure.
    for (std::size_t i = 0; i < 9; ++i)
        Append(expected, SystemGroup(Requisites[i]));
    expected.push_back(LocalFoundLine(localDir / "ole32.dll", "ole32.dll"));
    Append(expected, FailedLoadLines(localDir / "ole32.dll", "193"));
    expected.push_back(ErrorLine("Requsite library found, but loading it failed"));
    EXPECT_EQ(capture.Lines(), expected);
    // Nine loads that succeeded and the one that failed; the last two entries are never tried.
    EXPECT_EQ(platform.checks.loadsTested.size(), 10u);
}

// All the libraries lie in the local folder, so the run could succeed without a system directory.
// It fails because the directory is required before the first lookup.
TEST_F(SystemChecksTest, UnknownSystemDirectoryWritesOneErrorAndLooksAtNoLibrary)
{
    platform.checks.systemDirectory.reset();
    for (const std::string& name : Requisites)
        WriteFileBytes(localDir / name, "local " + name);

    EXPECT_FALSE(CheckRequisiteLibraries(installDir, capture.Log()));

    EXPECT_EQ(capture.Lines(),
              std::vector<LogLine>{ErrorLine("Unable to determine Windows' system directory")});
    EXPECT_TRUE(platform.checks.loadsTested.empty());
}

namespace
{

// A system directory whose status cannot be read, as when access to it is denied.
class UnreadableSystemDirectory : public FakeChecks
{
public:
    // Throws for the system directory alone; local lookups go on to the base class, which lets a
    // run get part of the way before it fails.
    std::optional<fs::path> FindEntry(const fs::path& directory, const std::string& name) override
    {
        if (directory == systemDirectory)
            throw fs::filesystem_error("status", directory / name,
                                       std::make_error_code(std::errc::permission_denied));
        return FakeChecks::FindEntry(directory, name);
    }
};

} // namespace

TEST_F(SystemChecksTest, LookupFailuresOtherThanNotFoundReachTheCaller)
{
    UnreadableSystemDirectory checks;
    // This object takes the place of the fixture's checks, so the directory set in the fixture's
    // constructor has to be given to it again.
    checks.systemDirectory = systemDir;
    velt::platform::ScopedOverride<velt::platform::ChecksPlatform> override(checks);
    // With just this file in place, the first entry is found locally and loaded. The second,
    // kernel32.dll, has no local copy, so its lookup goes to the system directory and throws.
    WriteFileBytes(localDir / "dbghelp.dll", "local dbghelp");

    EXPECT_THROW(CheckRequisiteLibraries(installDir, capture.Log()), fs::filesystem_error);
    // What was found before the failure stays in the log.
    std::vector<LogLine> expected{LocalFoundLine(localDir / "dbghelp.dll", "dbghelp.dll")};
    Append(expected, LoadLines(localDir / "dbghelp.dll"));
    EXPECT_EQ(capture.Lines(), expected);
}
