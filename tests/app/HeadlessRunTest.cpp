// The program run as a script runs it: a subprocess without any display, on a sandbox machine
// (a Wine prefix with the game, and a package folder to start in), with its exit status, its
// standard output and the disk afterwards.
#ifndef _WIN32

#include <algorithm>
#include <array>
#include <filesystem>
#include <chrono>
#include <future>
#include <map>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <velt/Version.h>

#include "ProgramRun.h"
#include "support/ProcessRunLock.h"
#include "support/TempTree.h"
#include "Sandbox.h"
#include "UsageText.h"

namespace fs = std::filesystem;

namespace
{

// Splits at line feeds. A final line feed adds no empty line: "a\nb\n" gives "a" and "b", "a\n\nb"
// gives an empty line in the middle, and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        // Without a further line feed the rest of the text was the last line. Going on would add 1
        // to npos, which wraps to 0, and start again from the beginning.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// Compares whole lines, the kind in front included: "Installation complete." would not match
// "info: Installation complete.".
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
    // An empty line fails as well, since it starts with none of the four kinds.
    for (const std::string& line : lines)
    {
        EXPECT_TRUE(line.starts_with("info: ") || line.starts_with("warning: ") ||
                    line.starts_with("error: ") || line.starts_with("note: "))
            << line;
    }
}

// The mode comes first and the further options after it: Headless("install", {"--force"}) gives
// --headless --mode install --force.
std::vector<std::string> Headless(const char* mode, std::vector<std::string> more = {})
{
    std::vector<std::string> arguments{"--headless", "--mode", mode};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// GoogleTest makes a new fixture object for each test, and with it a new sandbox, so a test may
// install for real or break the machine without touching the next one.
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
        // A failed ASSERT leaves this helper alone, not the test that called it. Callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE to stop there too.
        const ProgramRun install = Run(Headless("install"));
        ASSERT_EQ(install.status, 0) << install.out;
    }

    // The text with "{root}" standing for the sandbox's root folder.
    std::string WithRoot(std::string text) const
    {
        // The first "{root}" is replaced and no later one, so a text can hold one at most.
        if (const std::size_t at = text.find("{root}"); at != std::string::npos)
            text.replace(at, 6, sandbox.Root().string());
        return text;
    }

    // The three places an installation fills and an uninstallation empties: one in the game's
    // folder, two in the documents folder.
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
    // Taken before the run and compared after it: two of the requests also name a mode, and
    // neither may be carried out.
    const std::map<std::string, std::string> before = SnapshotTree(sandbox.Root());
    const ProgramRun run = Run(GetParam());
    EXPECT_EQ(run.status, 0);
    // The version is joined in as a string literal, so the whole output is compared, its line feed
    // included.
    EXPECT_EQ(run.out, "velt-installer " VELT_VERSION_STRING "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(SnapshotTree(sandbox.Root()), before);
}

// The version is asked for alone, beside a mode without --headless, and in a complete headless
// uninstallation. It must win over the mode in both of the latter.
INSTANTIATE_TEST_SUITE_P(
    Modes, VersionRequest,
    testing::Values(std::vector<std::string>{"--version"},
                    std::vector<std::string>{"--mode", "install", "--version"},
                    std::vector<std::string>{"--headless", "--mode", "uninstall", "--version"}));

// ---------------------------------------------------------------------------------------------
// Runs that go through.

TEST_F(HeadlessRun, InstallationPutsVeltInPlaceAndPrintsEveryLineAsPlainText)
{
    // No directories are given, so this run depends on detecting them in the sandbox's Wine
    // prefix.
    const ProgramRun run = Run(Headless("install"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");

    const std::vector<std::string> lines = Lines(run.out);
    ExpectOnlyLogLines(lines);
    // Guards the indexes below. Three lines are the least that keep the two directories and the
    // closing line apart.
    ASSERT_GE(lines.size(), 3u) << run.out;
    // The detected directories, as the wizard would have filled them in.
    EXPECT_EQ(lines[0], "info: Sims 4 Install Dir: " + sandbox.GameDir().string());
    EXPECT_EQ(lines[1], "info: Sims 4 Documents Dir: " + sandbox.DocumentsDir().string());
    // A path with characters that HTML escapes reads as the path itself.
    EXPECT_TRUE(HasLine(lines, "info: Testing loading library " +
                                   Quoted(sandbox.PackageDir() / "d3d11.dll") + "..."))
        << run.out;
    EXPECT_EQ(lines.back(), "info: Installation complete. Looks like everything worked ok.");

    // One file of each of the three targets stands for the whole: the library, the mod's folder
    // and VELT's documents folder.
    EXPECT_TRUE(fs::is_regular_file(InstalledLibrary()));
    EXPECT_TRUE(fs::is_regular_file(InstalledMod() / "VELT.package"));
    EXPECT_TRUE(fs::is_regular_file(InstalledDocuments() / "Settings.ini"));
    // The package's library is moved, not copied: after a finished installation its name is gone
    // from the package folder.
    EXPECT_FALSE(fs::exists(sandbox.PackageDir() / "d3d11.dll"));
    // The options edit is allowed, as the wizard's ticked box allows it.
    EXPECT_NE(ReadFileBytes(sandbox.OptionsFile()).find("forcedx9 = 0"), std::string::npos);
    // The backup holds the content from before the edit. Its suffix goes after the whole name,
    // giving "Options.ini.backup".
    EXPECT_EQ(ReadFileBytes(sandbox.OptionsFile().string() + ".backup"),
              Sandbox::OptionsWithDirectX9);
}

TEST_F(HeadlessRun, KeepOptionsLeavesTheGamesOptionsFileAlone)
{
    const ProgramRun run = Run(Headless("install", {"--keep-options"}));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(fs::is_regular_file(InstalledLibrary()));
    // Compared as a whole, not searched for one key, so that any edit at all would show.
    EXPECT_EQ(ReadFileBytes(sandbox.OptionsFile()), Sandbox::OptionsWithDirectX9);
    // A backup belongs to an edit; without the edit there must be none.
    EXPECT_FALSE(fs::exists(sandbox.OptionsFile().string() + ".backup"));
}

TEST_F(HeadlessRun, GivenDirectoriesTakeThePlaceOfDetection)
{
    // Without its registry the prefix names no game; the given directories are all there is.
    // They are given by their own paths, not through the prefix's drive letter.
    const fs::path game = fs::canonical(sandbox.GameDir());
    // Resolved while the prefix is still complete, before its registry files go.
    const fs::path documents = fs::canonical(sandbox.DocumentsDir());
    fs::remove(sandbox.Prefix() / "system.reg");
    fs::remove(sandbox.Prefix() / "user.reg");

    const ProgramRun run =
        Run(Headless("install", {"--game-dir", game.string(), "--docs-dir", documents.string()}));
    EXPECT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 2u);
    // The output repeats the directory just as it was given, so the text can be compared with what
    // was passed in.
    EXPECT_EQ(lines[0], "info: Sims 4 Install Dir: " + game.string());
    EXPECT_EQ(lines[1], "info: Sims 4 Documents Dir: " + documents.string());
    // Looked for through the given path, to show that the run worked there and not merely printed
    // it.
    EXPECT_TRUE(fs::is_regular_file(game / "Game" / "Bin" / "d3d11.dll"));
}

TEST_F(HeadlessRun, UninstallationRemovesWhatTheInstallationPutThere)
{
    // Stops the test when the installation failed; the uninstallation would otherwise be refused
    // for finding nothing, and hide the real cause.
    ASSERT_NO_FATAL_FAILURE(InstallFirst());
    const ProgramRun run = Run(Headless("uninstall"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    ExpectOnlyLogLines(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "info: Uninstallation complete. Thanks for trying VELT.");
    // All three targets must be gone. A target that is missing is passed over with a warning, so
    // the exit status alone would not tell that each was removed.
    EXPECT_FALSE(fs::exists(InstalledLibrary()));
    EXPECT_FALSE(fs::exists(InstalledMod()));
    EXPECT_FALSE(fs::exists(InstalledDocuments()));
}

struct SimulatedCase
{
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters and digits.
    const char* name;
    const char* mode;
    // An uninstallation that finds none of its targets is refused, even a simulated one, so that
    // case needs VELT installed first.
    bool installedBefore;
    // The whole line, with its kind in front.
    const char* lastLine;
};

// GoogleTest finds this by the type of its argument and prints the case's name in failures instead
// of the bytes of the struct.
void PrintTo(const SimulatedCase& simulated, std::ostream* out) { *out << simulated.name; }

// HeadlessRun is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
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
    // Taken after the installation, so that the comparison at the end shows the simulated run's
    // changes and not those of the preparation.
    const std::map<std::string, std::string> before = SnapshotTree(sandbox.Root());

    const ProgramRun run = Run(Headless(simulated.mode, {"--simulate"}));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    ExpectOnlyLogLines(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), simulated.lastLine);
    // The closing line is itself such a note and counts as one. More than one means that at least
    // one step was also reported as simulated.
    EXPECT_GT(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("note: Simulate: "); }),
              1);
    EXPECT_EQ(SnapshotTree(sandbox.Root()), before);
}

// The two modes word their closing note differently, and the uninstallation's must match the one
// UninstallMod logs.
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
    // The same machine without --force is the case Direct3D11Missing of StoppedRun, which ends
    // with status 3.
    sandbox.RemoveDirect3D11();
    const ProgramRun run = Run(Headless("install", {"--force"}));
    EXPECT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    // The warning comes before the detected directories, which are the first lines of a run on a
    // complete machine.
    EXPECT_EQ(lines[0], "warning: Your system does not support Direct3D 11, which this version of "
                        "VELT requires. Installing anyway (--force).");
    EXPECT_TRUE(fs::is_regular_file(InstalledLibrary()));
}

// ---------------------------------------------------------------------------------------------
// Runs that fail, and runs that a check stops before anything changes.

struct StoppedCase
{
    const char* name;
    const char* mode;
    // AsMade leaves the sandbox alone. WithoutDirect3D11 and WithoutGame take something away from
    // it, and Locked has the test itself hold the run lock as another run would.
    enum class Machine { AsMade, WithoutDirect3D11, WithoutGame, Locked } machine;
    // May hold "{root}", as may the message: the cases are made before any sandbox exists, so its
    // path is not known yet.
    std::vector<std::string> options;
    // A whole line of the output, with "error: " in front.
    std::string message;
    // Removed from the sandbox before the run, relative to its root.
    fs::path missing = {};
};

void PrintTo(const StoppedCase& stopped, std::ostream* out) { *out << stopped.name; }

class StoppedRun : public HeadlessRun, public testing::WithParamInterface<StoppedCase>
{
};

TEST_P(StoppedRun, EndsWithStatus3AndItsMessageBeforeAnythingChanges)
{
    const StoppedCase& stopped = GetParam();
    // The machine is prepared first, then the snapshot is taken, then the program runs. A change
    // made after the snapshot would be counted against the run.
    if (stopped.machine == StoppedCase::Machine::WithoutDirect3D11)
        sandbox.RemoveDirect3D11();
    if (stopped.machine == StoppedCase::Machine::WithoutGame)
        sandbox.ForgetGame();
    // Another run of the installer on the same folders.
    ProcessRunLock runLock(sandbox.RunLockFile());
    // Declared outside the condition so that the lock is still held while the program runs. It
    // stays null for the other machines.
    std::unique_ptr<velt::platform::MachineLock> otherRun;
    if (stopped.machine == StoppedCase::Machine::Locked)
        otherRun = runLock.TryLock();
    if (!stopped.missing.empty())
    {
        // fs::remove returns false when nothing was there. A wrong path in a case thus fails here,
        // rather than letting the run go ahead on a complete machine.
        ASSERT_TRUE(fs::remove(sandbox.Root() / stopped.missing));
    }
    std::vector<std::string> options;
    for (const std::string& option : stopped.options)
        options.push_back(WithRoot(option));
    const std::string message = WithRoot(stopped.message);
    const std::map<std::string, std::string> before = SnapshotTree(sandbox.Root());

    const ProgramRun run = Run(Headless(stopped.mode, options));
    // Status 3 stands for a refusal that left the disk alone. A run that failed ends with 1 and a
    // faulty command line with 2.
    EXPECT_EQ(run.status, 3);
    // A refusal belongs to the run's log on standard output; standard error is for faults of the
    // command line.
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    ExpectOnlyLogLines(lines);
    // Looked for among all lines, since others may come before it. NothingToUninstall first logs
    // advice to check the directories, then this message after "Uninstaller failed!: ".
    EXPECT_TRUE(HasLine(lines, message)) << run.out;
    EXPECT_EQ(SnapshotTree(sandbox.Root()), before);
}

// Some cases come in pairs that show a limit: --force does not help against a directory that does
// not exist, and a simulation is refused under the lock just as a real run is.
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
                    "requires. Add --force to install anyway."},
        // The checks before the first change.
        // Named, so that a package folder without its library is still the one the run takes
        // (it would not be found as a package).
        StoppedCase{"WithoutThePackagesLibrary", "install", StoppedCase::Machine::AsMade,
                    {"--package-dir", "{root}/VELT & <package>"},
                    "error: Installer failed!: Unable to load the VELT DLL",
                    Sandbox::PackageFolder / "d3d11.dll"},
        StoppedCase{"WithoutASystemLibrary", "install", StoppedCase::Machine::AsMade, {},
                    "error: Installer failed!: Requisite library missing",
                    "prefix/drive_c/windows/system32/kernel32.dll"},
        StoppedCase{"NothingToUninstall", "uninstall", StoppedCase::Machine::AsMade, {},
                    "error: Uninstaller failed!: VELT was not found in these directories"},
        StoppedCase{"AnotherRunInstalling", "install", StoppedCase::Machine::Locked, {},
                    "error: Installer failed!: Another run of the installer is working on these "
                    "folders"},
        StoppedCase{"AnotherRunSimulating", "uninstall", StoppedCase::Machine::Locked,
                    {"--simulate"},
                    "error: Uninstaller failed!: Another run of the installer is working on "
                    "these folders"}),
    [](const testing::TestParamInfo<StoppedCase>& info) { return std::string(info.param.name); });

// Two real runs started a few milliseconds apart on one game, each with a documents folder of
// its own: every time one of them installs and the other is refused before it changes
// anything, whether the second documents folder looks right or is empty (its Mods folder
// yet to be made), and whichever takes the machine first.
TEST(RunsOnOneMachine, OfTwoRunsStartedTogetherOneInstallsAndTheOtherChangesNothing)
{
    // Which run gets the lock first depends on timing, so one try would show little.
    constexpr int Tries = 20;
    // Spread over folders of 100 files each: number 0 goes to "part0" and number 599, by 599 / 100
    // = 5, to "part5".
    constexpr int ModFiles = 600;
    for (int attempt = 0; attempt < Tries; ++attempt)
    {
        SCOPED_TRACE("try " + std::to_string(attempt));
        // A new machine for each try, because the winner of the last one has installed and emptied
        // the package.
        Sandbox sandbox;
        // Enough files that the first run is still at work when the second one starts.
        for (int file = 0; file < ModFiles; ++file)
            sandbox.Tree().Write(Sandbox::PackageFolder / "VELT Mod" /
                                     ("part" + std::to_string(file / 100)) /
                                     ("file" + std::to_string(file) + ".package"),
                                 "mod file");
        const fs::path otherDocuments = sandbox.Tree().MakeDir("other documents");
        // Even tries give the second documents folder what the game's own has; odd tries leave it
        // empty, which the run accepts because of --force.
        if (attempt % 2 == 0)
        {
            fs::create_directory(otherDocuments / "Mods");
            fs::copy_file(sandbox.OptionsFile(), otherDocuments / "Options.ini");
        }
        // The index is the run's number throughout: 0 for the one started first, 1 for the other,
        // in the documents, the snapshots and the results.
        const std::array<fs::path, 2> documents{sandbox.DocumentsDir(), otherDocuments};
        // Both folders are recorded, since it is not known yet which run will be refused.
        std::array<std::map<std::string, std::string>, 2> before;
        for (std::size_t run = 0; run < 2; ++run)
            before[run] = SnapshotTree(documents[run]);
        // Called from two threads, with the locals taken by reference. The threaded call is waited
        // for with get() before they go out of scope.
        const auto install = [&](std::size_t run) {
            return RunInstaller(
                Headless("install", {"--docs-dir", documents[run].string(), "--force"}),
                sandbox.Setting());
        };

        // Asked for explicitly: under the default policy the call could be put off until get(),
        // and the runs would come one after the other.
        std::future<ProgramRun> first = std::async(std::launch::async, install, 0);
        // Delays of 0 to 4 milliseconds, for example 2 for try 7. Over 20 tries each delay meets
        // each kind of second documents folder twice.
        std::this_thread::sleep_for(std::chrono::milliseconds(attempt % 5));
        const ProgramRun second = install(1);
        const std::array<ProgramRun, 2> runs{first.get(), second};
        // A guess that the two checks below settle. If both runs succeeded, 0 is taken and run 1
        // fails the check for status 3; if neither did, 1 is taken and fails the check for status
        // 0.
        const std::size_t winner = runs[0].status == 0 ? 0 : 1;
        const std::size_t loser = 1 - winner;

        ASSERT_EQ(runs[winner].status, 0) << runs[winner].out;
        ASSERT_EQ(runs[loser].status, 3) << runs[loser].out;
        EXPECT_TRUE(HasLine(Lines(runs[winner].out),
                            "info: Installation complete. Looks like everything worked ok."));
        EXPECT_NE(runs[loser].out.find("Another run of the installer is working on these folders"),
                  std::string::npos)
            << runs[loser].out;
        // The refused run must not even have made the Mods folder that is missing on odd tries.
        EXPECT_EQ(SnapshotTree(documents[loser]), before[loser]);
        // The highest number of the mod's files, read from the winner's own documents folder: the
        // copy went through to the end and to the right place.
        EXPECT_EQ(ReadFileBytes(documents[winner] / "Mods" / "VELT Mod" / "part5" / "file599.package"),
                  "mod file");
        EXPECT_TRUE(fs::is_regular_file(sandbox.GameDir() / "Game" / "Bin" / "d3d11.dll"));
        // The winner has also cleared the package; the file is in one place, not two.
        EXPECT_FALSE(fs::exists(sandbox.PackageDir() / "VELT Mod" / "part5" / "file599.package"));
    }
}

// ---------------------------------------------------------------------------------------------
// The command line.

struct CommandLineCase
{
    const char* name;
    std::vector<std::string> arguments;
    // A part of the error text, not a whole line, and it may hold "{root}".
    std::string message;
};

void PrintTo(const CommandLineCase& command, std::ostream* out) { *out << command.name; }

class HeadlessCommandLine : public HeadlessRun, public testing::WithParamInterface<CommandLineCase>
{
};

TEST_P(HeadlessCommandLine, ReportsTheErrorThenTheUsageAndEndsWithStatus2)
{
    const CommandLineCase& command = GetParam();
    // The case is shared and constant, so "{root}" is replaced in a copy of its arguments.
    std::vector<std::string> arguments = command.arguments;
    const std::string expected = WithRoot(command.message);
    for (std::string& argument : arguments)
        argument = WithRoot(argument);
    const std::map<std::string, std::string> before = SnapshotTree(sandbox.Root());

    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.status, 2);
    // A script that reads standard output gets nothing to mistake for a log; error and usage both
    // go to standard error.
    EXPECT_EQ(run.out, "");
    const std::size_t message = run.err.find(expected);
    ASSERT_NE(message, std::string::npos) << run.err;
    // Once and no more: the error must not be printed again after the usage.
    EXPECT_EQ(CountOf(run.err, expected), 1u) << run.err;
    // Compares positions in the text, so the reason stands above the usage and not below it.
    EXPECT_LT(message, run.err.find("Usage:")) << run.err;
    ExpectCompleteUsage(run.err);
    EXPECT_EQ(SnapshotTree(sandbox.Root()), before);
}

// The faults are found before any run begins: missing, unknown and empty values, and paths that
// cannot serve. "--game-dir=" does give a value, but an empty one, which has a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Faults, HeadlessCommandLine,
    testing::Values(
        CommandLineCase{"ModeMissing", {"--headless"},
                        "--headless needs --mode install, --mode uninstall or --mode check."},
        CommandLineCase{"ModeCapitalised",
                        {"--headless", "--mode", "Install"},
                        "Unknown mode 'Install': --mode takes install, uninstall or check."},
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
    // --headless without a mode is a fault, as the case ModeMissing shows; --help lifts that need.
    const ProgramRun run = Run({"--headless", "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The same usage as after a fault, but on standard output and with status 0, because here it
    // was asked for.
    EXPECT_EQ(CountOf(run.out, "Usage:"), 1u) << run.out;
    ExpectCompleteUsage(run.out);
}

// ---------------------------------------------------------------------------------------------
// The log file.

TEST_F(HeadlessRun, LogFileGetsTheDocumentOfTheLinesPrinted)
{
    const fs::path logFile = sandbox.Root() / "run.html";
    // The log is written even in a simulation, which otherwise changes nothing.
    const ProgramRun run = Run(Headless("install", {"--simulate", "--log", logFile.string()}));
    EXPECT_EQ(run.status, 0);

    const std::string document = ReadFileBytes(logFile);
    EXPECT_TRUE(document.starts_with("<html><body>\n")) << document;
    EXPECT_TRUE(document.ends_with("</body></html>\n")) << document;
    // One fragment for every line printed, the first one with its markup.
    EXPECT_EQ(CountOf(document, "<br />\n"), Lines(run.out).size());
    // The document leaves out "info: ". A line's kind shows in its markup: plain for information,
    // bold and red for an error.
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
    // Old content of the file must be replaced; appending to it would fail the comparison below.
    WriteFileBytes(logFile, "an earlier run's log");
    const ProgramRun run =
        Run(Headless("install", {"--game-dir", (sandbox.Root() / "nowhere").string(), "--log",
                                 logFile.string()}));
    EXPECT_EQ(run.status, 3);
    // Compared whole: the refusal is the one line of the log, and the document is still closed
    // properly.
    EXPECT_EQ(ReadFileBytes(logFile),
              "<html><body>\n<font face=\"Courier New\" color=\"#ff0000\"><b>The Sims 4 "
              "installation directory \"" +
                  (sandbox.Root() / "nowhere").string() +
                  "\" does not exist. Give the right one with --game-dir.</b></font><br />\n"
                  "</body></html>\n");
}

// The log file was writable when the run began; a script that asked for it must not take the
// run for a success without it.
TEST_F(HeadlessRun, ALogFileThatCannotBeWrittenAtTheEndFailsTheRun)
{
    // Free at the start; the installation puts the mod's folder there.
    const fs::path logFile = InstalledMod();
    // The path is free when the program checks that it can write there, and a folder by the time
    // the log is to be written.
    const ProgramRun run = Run(Headless("install", {"--log", logFile.string()}));
    EXPECT_EQ(run.status, 1) << run.out;
    // The installation itself went through and says so; status 1 is about the log alone.
    EXPECT_TRUE(HasLine(Lines(run.out), "info: Installation complete. Looks like everything worked ok."));
    // The log that failed cannot tell of it, so the message goes to standard error and names the
    // path.
    EXPECT_NE(run.err.find("error: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(logFile.string()), std::string::npos) << run.err;
}

// Two installations from two packages started a few milliseconds apart, twenty times: one runs,
// the other is refused before it changes anything, or starts after the first has finished. No
// file of either package is ever lost or cut short.
TEST_F(HeadlessRun, TwoRunsAtOnceNeverBothChangeTheFolders)
{
    constexpr int Files = 400;
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        // A sandbox for each round instead of the fixture's one, since each round needs a full
        // package and a machine without VELT.
        Sandbox machine;
        const fs::path second = machine.Root() / "second package";
        for (const fs::path& package : {machine.PackageDir(), second})
        {
            if (package != machine.PackageDir())
            {
                // The sandbox makes the first package only, so the second gets its folder and a
                // copy of the same library here.
                fs::create_directories(package);
                fs::copy(machine.PackageDir() / "d3d11.dll", package / "d3d11.dll");
            }
            fs::remove_all(package / "VELT Mod");
            // Both packages use the same file names, but the content names the package and the
            // number, as in "second package17". A mixture or a shortened file can thus be told.
            for (int file = 0; file < Files; ++file)
                machine.Tree().Write(package / "VELT Mod" / ("file" + std::to_string(file) + ".package"),
                                     package.filename().string() + std::to_string(file));
            machine.Tree().Write(package / "VELT" / "Settings.ini", "settings");
        }
        ProgramSetting fromSecond = machine.Setting();
        // No --package-dir is given; the working folder is what makes this run take the second
        // package.
        fromSecond.workingDir = second;

        std::future<ProgramRun> first = std::async(std::launch::async, [&] {
            return RunInstaller(Headless("install"), machine.Setting());
        });
        // Delays of 0 to 4 milliseconds, each of them used in four rounds.
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 5));
        const ProgramRun other = RunInstaller(Headless("install"), fromSecond);
        const ProgramRun one = first.get();

        // Whichever won, the mod folder holds exactly one package's files, whole.
        for (const ProgramRun* run : {&one, &other})
            EXPECT_TRUE(run->status == 0 || run->status == 3) << run->out;
        // Two refusals would mean that the runs had blocked each other and nobody installed.
        EXPECT_TRUE(one.status == 0 || other.status == 0);
        const std::map<std::string, std::string> mod = SnapshotTree(machine.DocumentsDir() / "Mods" / "VELT Mod");
        // Both packages have 400 files of the same names, so a file lost shows here in the count,
        // and one from the wrong package shows below in its content.
        ASSERT_EQ(mod.size(), static_cast<std::size_t>(Files));
        // The first file's content up to its first digit: "second package0" gives "second
        // package". This needs package folders without digits in their names.
        const std::string owner = mod.begin()->second.substr(0, mod.begin()->second.find_first_of("0123456789"));
        // The number is cut out between "file" (4) and ".package" (8): "file17.package" has 14
        // characters, 14 - 4 - 8 = 2, which leaves "17" and so expects "second package17".
        for (const auto& [name, content] : mod)
            EXPECT_EQ(content, owner + name.substr(4, name.size() - 4 - 8)) << name;
        // A refused run left its package as it was.
        for (const auto& [run, package] : {std::pair{&one, machine.PackageDir()}, std::pair{&other, second}})
        {
            // A run that started after the other had finished may have installed as well, and then
            // its package is rightly empty.
            if (run->status == 3)
            {
                EXPECT_EQ(SnapshotTree(package / "VELT Mod").size(),
                          static_cast<std::size_t>(Files));
            }
        }
    }
}

#endif // _WIN32
