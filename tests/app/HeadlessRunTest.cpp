// The program run as a script runs it: a subprocess without any display, on a sandbox machine
// (a Wine prefix with the game, and a package folder to start in), with its exit status, its
// standard output and the disk afterwards.
#ifndef _WIN32

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <velt/Version.h>

#include "ProgramRun.h"
#include "Sandbox.h"
#include "UsageText.h"

namespace fs = std::filesystem;

namespace
{

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Quoted(const fs::path& path)
{
    return "\"" + path.string() + "\"";
}

// Every line of the output names its kind first.
void ExpectOnlyLogLines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
    {
        EXPECT_TRUE(line.starts_with("info: ") || line.starts_with("warning: ") ||
                    line.starts_with("error: ") || line.starts_with("note: "))
            << line;
    }
}

std::vector<std::string> Headless(const char* mode, std::vector<std::string> more = {})
{
    std::vector<std::string> arguments{"--headless", "--mode", mode};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

class HeadlessRun : public testing::Test
{
protected:
    ProgramRun Run(const std::vector<std::string>& arguments)
    {
        return RunInstaller(arguments, sandbox.Setting());
    }

    // Installs for real, for the tests that start from an installed VELT.
    void InstallFirst()
    {
        const ProgramRun install = Run(Headless("install"));
        ASSERT_EQ(install.status, 0) << install.out;
    }

    // The text with "{root}" standing for the sandbox's root folder.
    std::string WithRoot(std::string text) const
    {
        if (const std::size_t at = text.find("{root}"); at != std::string::npos)
            text.replace(at, 6, sandbox.Root().string());
        return text;
    }

    fs::path InstalledLibrary() const { return sandbox.GameDir() / "Game" / "Bin" / "d3d11.dll"; }
    fs::path InstalledMod() const { return sandbox.DocumentsDir() / "Mods" / "VELT Mod"; }
    fs::path InstalledDocuments() const { return sandbox.DocumentsDir() / "VELT"; }

    Sandbox sandbox;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The version, in any mode.

class VersionRequest : public HeadlessRun, public testing::WithParamInterface<std::vector<std::string>>
{
};

TEST_P(VersionRequest, PrintsOneLineAndSucceedsWithoutADisplay)
{
    const std::map<std::string, std::string> before = SnapshotTree(sandbox.Root());
    const ProgramRun run = Run(GetParam());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "velt-installer " VELT_VERSION_STRING "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(SnapshotTree(sandbox.Root()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, VersionRequest,
    testing::Values(std::vector<std::string>{"--version"},
                    std::vector<std::string>{"--mode", "install", "--version"},
                    std::vector<std::string>{"--headless", "--mode", "uninstall", "--version"}));

// ---------------------------------------------------------------------------------------------
// Runs that go through.

TEST_F(HeadlessRun, InstallationPutsVeltInPlaceAndPrintsEveryLineAsPlainText)
{
    const ProgramRun run = Run(Headless("install"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");

    const std::vector<std::string> lines = Lines(run.out);
    ExpectOnlyLogLines(lines);
    ASSERT_GE(lines.size(), 3u) << run.out;
    // The detected directories, as the wizard would have filled them in.
    EXPECT_EQ(lines[0], "info: Sims 4 Install Dir: " + sandbox.GameDir().string());
    EXPECT_EQ(lines[1], "info: Sims 4 Documents Dir: " + sandbox.DocumentsDir().string());
    // A path with characters that HTML escapes reads as the path itself.
    EXPECT_TRUE(HasLine(lines, "info: Testing loading library " +
                                   Quoted(sandbox.PackageDir() / "d3d11.dll") + "..."))
        << run.out;
    EXPECT_EQ(lines.back(), "info: Installation complete. Looks like everything worked ok.");

    EXPECT_TRUE(fs::is_regular_file(InstalledLibrary()));
    EXPECT_TRUE(fs::is_regular_file(InstalledMod() / "VELT.package"));
    EXPECT_TRUE(fs::is_regular_file(InstalledDocuments() / "Settings.ini"));
    EXPECT_FALSE(fs::exists(sandbox.PackageDir() / "d3d11.dll"));
    // The options edit is allowed, as the wizard's ticked box allows it.
    EXPECT_NE(ReadFileBytes(sandbox.OptionsFile()).find("forcedx9 = 0"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(sandbox.OptionsFile().string() + ".backup"),
              Sandbox::OptionsWithDirectX9);
}

TEST_F(HeadlessRun, KeepOptionsLeavesTheGamesOptionsFileAlone)
{
    const ProgramRun run = Run(Headless("install", {"--keep-options"}));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(fs::is_regular_file(InstalledLibrary()));
    EXPECT_EQ(ReadFileBytes(sandbox.OptionsFile()), Sandbox::OptionsWithDirectX9);
    EXPECT_FALSE(fs::exists(sandbox.OptionsFile().string() + ".backup"));
}

TEST_F(HeadlessRun, GivenDirectoriesTakeThePlaceOfDetection)
{
    // Without its registry the prefix names no game; the given directories are all there is.
    // They are given by their own paths, not through the prefix's drive letter.
    const fs::path game = fs::canonical(sandbox.GameDir());
    const fs::path documents = fs::canonical(sandbox.DocumentsDir());
    fs::remove(sandbox.Prefix() / "system.reg");
    fs::remove(sandbox.Prefix() / "user.reg");

    const ProgramRun run =
        Run(Headless("install", {"--game-dir", game.string(), "--docs-dir", documents.string()}));
    EXPECT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "info: Sims 4 Install Dir: " + game.string());
    EXPECT_EQ(lines[1], "info: Sims 4 Documents Dir: " + documents.string());
    EXPECT_TRUE(fs::is_regular_file(game / "Game" / "Bin" / "d3d11.dll"));
}

TEST_F(HeadlessRun, UninstallationRemovesWhatTheInstallationPutThere)
{
    ASSERT_NO_FATAL_FAILURE(InstallFirst());
    const ProgramRun run = Run(Headless("uninstall"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    ExpectOnlyLogLines(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "info: Uninstallation complete. Thanks for trying VELT.");
    EXPECT_FALSE(fs::exists(InstalledLibrary()));
    EXPECT_FALSE(fs::exists(InstalledMod()));
    EXPECT_FALSE(fs::exists(InstalledDocuments()));
}

struct SimulatedCase
{
    const char* name;
    const char* mode;
    bool installedBefore;
    const char* lastLine;
};

void PrintTo(const SimulatedCase& simulated, std::ostream* out) { *out << simulated.name; }

class SimulatedRun : public HeadlessRun, public testing::WithParamInterface<SimulatedCase>
{
};

TEST_P(SimulatedRun, ReportsEverythingAndChangesNothing)
{
    const SimulatedCase& simulated = GetParam();
    if (simulated.installedBefore)
    {
        ASSERT_NO_FATAL_FAILURE(InstallFirst());
    }
    const std::map<std::string, std::string> before = SnapshotTree(sandbox.Root());

    const ProgramRun run = Run(Headless(simulated.mode, {"--simulate"}));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    ExpectOnlyLogLines(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), simulated.lastLine);
    EXPECT_GT(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("note: Simulate: "); }),
              1);
    EXPECT_EQ(SnapshotTree(sandbox.Root()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SimulatedRun,
    testing::Values(SimulatedCase{"Install", "install", false,
                                  "note: Simulate: This is the end of the simulated installation. "
                                  "Absolutely nothing was changed."},
                    SimulatedCase{"Uninstall", "uninstall", true,
                                  "note: Simulate: This is the end of the simulated "
                                  "uninstallation. Absolutely nothing was changed."}),
    [](const testing::TestParamInfo<SimulatedCase>& info) { return std::string(info.param.name); });

TEST_F(HeadlessRun, ForceGoesOnWithoutDirect3D11)
{
    sandbox.RemoveDirect3D11();
    const ProgramRun run = Run(Headless("install", {"--force"}));
    EXPECT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "warning: Your system does not support Direct3D 11, which this version of "
                        "VELT requires. Installing anyway (--force).");
    EXPECT_TRUE(fs::is_regular_file(InstalledLibrary()));
}

// ---------------------------------------------------------------------------------------------
// Runs that fail, and runs that a check stops before anything changes.

struct FailedCase
{
    const char* name;
    // Removed from the sandbox before the run, relative to its root.
    fs::path missing;
    std::string failureReport;
};

void PrintTo(const FailedCase& failed, std::ostream* out) { *out << failed.name; }

class FailedRun : public HeadlessRun, public testing::WithParamInterface<FailedCase>
{
};

TEST_P(FailedRun, EndsWithStatus1AndTheLogsFailureReport)
{
    const FailedCase& failed = GetParam();
    ASSERT_TRUE(fs::remove(sandbox.Root() / failed.missing));

    // Named, so that a package folder without its library is still the one the run takes
    // (it would not be found as a package).
    const ProgramRun run =
        Run(Headless("install", {"--package-dir", sandbox.PackageDir().string()}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    ExpectOnlyLogLines(lines);
    EXPECT_TRUE(HasLine(lines, failed.failureReport)) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FailedRun,
    testing::Values(FailedCase{"WithoutThePackagesLibrary",
                               Sandbox::PackageFolder / "d3d11.dll",
                               "error: Installer failed!: Unable to load the VELT DLL"},
                    FailedCase{"WithoutASystemLibrary",
                               "prefix/drive_c/windows/system32/kernel32.dll",
                               "error: Installer failed!: Requisite library missing"}),
    [](const testing::TestParamInfo<FailedCase>& info) { return std::string(info.param.name); });

struct StoppedCase
{
    const char* name;
    const char* mode;
    enum class Machine { AsMade, WithoutDirect3D11, WithoutGame } machine;
    std::vector<std::string> options;
    std::string message;
};

void PrintTo(const StoppedCase& stopped, std::ostream* out) { *out << stopped.name; }

class StoppedRun : public HeadlessRun, public testing::WithParamInterface<StoppedCase>
{
};

TEST_P(StoppedRun, EndsWithStatus3AndItsMessageBeforeAnythingChanges)
{
    const StoppedCase& stopped = GetParam();
    if (stopped.machine == StoppedCase::Machine::WithoutDirect3D11)
        sandbox.RemoveDirect3D11();
    if (stopped.machine == StoppedCase::Machine::WithoutGame)
        sandbox.ForgetGame();
    std::vector<std::string> options;
    for (const std::string& option : stopped.options)
        options.push_back(WithRoot(option));
    const std::string message = WithRoot(stopped.message);
    const std::map<std::string, std::string> before = SnapshotTree(sandbox.Root());

    const ProgramRun run = Run(Headless(stopped.mode, options));
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    ExpectOnlyLogLines(lines);
    EXPECT_TRUE(HasLine(lines, message)) << run.out;
    EXPECT_EQ(SnapshotTree(sandbox.Root()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, StoppedRun,
    testing::Values(
        StoppedCase{"GameDirPointingNowhere", "install", StoppedCase::Machine::AsMade,
                    {"--game-dir", "{root}/nowhere"},
                    "error: The Sims 4 installation directory \"{root}/nowhere\" does not exist. "
                    "Give the right one with --game-dir."},
        StoppedCase{"GameDirPointingNowhereEvenWithForce", "uninstall",
                    StoppedCase::Machine::AsMade,
                    {"--force", "--game-dir", "{root}/nowhere"},
                    "error: The Sims 4 installation directory \"{root}/nowhere\" does not exist. "
                    "Give the right one with --game-dir."},
        StoppedCase{"DocsDirNotTheGames", "uninstall", StoppedCase::Machine::AsMade,
                    {"--docs-dir", "{root}/home"},
                    "error: \"{root}/home\" does not appear to be a valid Sims 4 documents "
                    "directory. Give the right one with --docs-dir, or add --force to use it "
                    "anyway."},
        StoppedCase{"GameNotDetected", "install", StoppedCase::Machine::WithoutGame,
                    {},
                    "error: Unable to determine the Sims 4 installation directory. Give it with "
                    "--game-dir."},
        StoppedCase{"Direct3D11Missing", "install", StoppedCase::Machine::WithoutDirect3D11,
                    {},
                    "error: Your system does not support Direct3D 11, which this version of VELT "
                    "requires. Add --force to install anyway."}),
    [](const testing::TestParamInfo<StoppedCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The command line.

struct CommandLineCase
{
    const char* name;
    std::vector<std::string> arguments;
    std::string message;
};

void PrintTo(const CommandLineCase& command, std::ostream* out) { *out << command.name; }

class HeadlessCommandLine : public HeadlessRun, public testing::WithParamInterface<CommandLineCase>
{
};

TEST_P(HeadlessCommandLine, ReportsTheErrorThenTheUsageAndEndsWithStatus2)
{
    const CommandLineCase& command = GetParam();
    std::vector<std::string> arguments = command.arguments;
    const std::string expected = WithRoot(command.message);
    for (std::string& argument : arguments)
        argument = WithRoot(argument);
    const std::map<std::string, std::string> before = SnapshotTree(sandbox.Root());

    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::size_t message = run.err.find(expected);
    ASSERT_NE(message, std::string::npos) << run.err;
    EXPECT_EQ(CountOf(run.err, expected), 1u) << run.err;
    EXPECT_LT(message, run.err.find("Usage:")) << run.err;
    ExpectCompleteUsage(run.err);
    EXPECT_EQ(SnapshotTree(sandbox.Root()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HeadlessCommandLine,
    testing::Values(
        CommandLineCase{"ModeMissing", {"--headless"}, "--headless needs --mode install or --mode uninstall."},
        CommandLineCase{"ModeCapitalised",
                        {"--headless", "--mode", "Install"},
                        "Unknown mode 'Install': --mode takes install or uninstall."},
        CommandLineCase{"ModeWithoutItsValue", {"--headless", "--mode"}, "Option 'mode' requires a value."},
        CommandLineCase{"UnknownOption", {"--headless", "-m", "install", "--repair"},
                        "Unknown long option 'repair'"},
        CommandLineCase{"EmptyGameDir", {"--headless", "-m", "install", "--game-dir="},
                        "--game-dir needs a name, not an empty text."},
        CommandLineCase{"LogInAMissingFolder",
                        {"--headless", "-m", "install", "--log", "{root}/missing/run.html"},
                        "The log cannot be written: cannot write \"{root}/missing/run.html\""},
        CommandLineCase{"LogIsAFolder",
                        {"--headless", "-m", "uninstall", "--log", "{root}/home"},
                        "is a folder, not a file"},
        CommandLineCase{"PackageDirPointingNowhere",
                        {"--headless", "-m", "install", "--package-dir", "{root}/nowhere"},
                        "The package folder \"{root}/nowhere\" given with --package-dir does "
                        "not exist."},
        CommandLineCase{"PackageDirIsAFile",
                        {"--headless", "-m", "uninstall", "--package-dir",
                         "{root}/prefix/system.reg"},
                        "The package folder \"{root}/prefix/system.reg\" given with "
                        "--package-dir is not a folder."},
        CommandLineCase{"EmptyPackageDir", {"--headless", "-m", "install", "--package-dir="},
                        "--package-dir needs a name, not an empty text."}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

TEST_F(HeadlessRun, HelpIsTheRunsOutputAndSucceeds)
{
    const ProgramRun run = Run({"--headless", "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(CountOf(run.out, "Usage:"), 1u) << run.out;
    ExpectCompleteUsage(run.out);
}

// ---------------------------------------------------------------------------------------------
// The log file.

TEST_F(HeadlessRun, LogFileGetsTheDocumentOfTheLinesPrinted)
{
    const fs::path logFile = sandbox.Root() / "run.html";
    const ProgramRun run = Run(Headless("install", {"--simulate", "--log", logFile.string()}));
    EXPECT_EQ(run.status, 0);

    const std::string document = ReadFileBytes(logFile);
    EXPECT_TRUE(document.starts_with("<html><body>\n")) << document;
    EXPECT_TRUE(document.ends_with("</body></html>\n")) << document;
    // One fragment for every line printed, the first one with its markup.
    EXPECT_EQ(CountOf(document, "<br />\n"), Lines(run.out).size());
    EXPECT_NE(document.find("<font face=\"Courier New\">Sims 4 Install Dir: " +
                            sandbox.GameDir().string() + "</font><br />\n"),
              std::string::npos)
        << document;
    // The package's path keeps its escaping in the document.
    EXPECT_NE(document.find("VELT &amp; &lt;package&gt;"), std::string::npos) << document;
}

TEST_F(HeadlessRun, LogFileOfAStoppedRunHoldsWhyItStopped)
{
    const fs::path logFile = sandbox.Root() / "run.html";
    WriteFileBytes(logFile, "an earlier run's log");
    const ProgramRun run =
        Run(Headless("install", {"--game-dir", (sandbox.Root() / "nowhere").string(), "--log",
                                 logFile.string()}));
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(ReadFileBytes(logFile),
              "<html><body>\n<font face=\"Courier New\" color=\"#ff0000\"><b>The Sims 4 "
              "installation directory \"" +
                  (sandbox.Root() / "nowhere").string() +
                  "\" does not exist. Give the right one with --game-dir.</b></font><br />\n"
                  "</body></html>\n");
}

#endif // _WIN32
