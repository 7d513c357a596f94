// Runs that fail at any change to the file system, or that the process does not survive, lose
// nothing: a full installation over an earlier one, and an uninstallation, on real folders,
// with a change gate that refuses the k-th change or ends the process right before it.
#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/FaultGate.h"
#include "support/GameOnDisk.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;
using velt::platform::ChangeKind;

namespace
{

using Lines = std::vector<LogLine>;
using Snapshot = std::map<std::string, std::string>;

// The interrupted-run test compares this line and the next with the last collected line as whole
// LogLine values, so a changed word in the installer's closing line has to be repeated here.
const LogLine InstallCompletion = InfoLine("Installation complete. Looks like everything worked ok.");
const LogLine UninstallCompletion = InfoLine("Uninstallation complete. Thanks for trying VELT.");

bool Contains(const Lines& lines, const LogLine& wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

std::string Describe(const FaultGate::Seen& change)
{
    // `at` throws std::out_of_range for a kind that is not in the map, so a new ChangeKind needs
    // its own entry here.
    static const std::map<ChangeKind, std::string> names{
        {ChangeKind::Rename, "rename"}, {ChangeKind::Remove, "remove"},
        {ChangeKind::CreateFolder, "create folder"}, {ChangeKind::Copy, "copy"},
        {ChangeKind::Write, "write"}};
    std::string text = names.at(change.kind) + " " + PathText(change.entry);
    // `second` is empty for a change with a single path. A rename from a to b gives "rename a ->
    // b", a removal of a just "remove a".
    if (!change.second.empty())
        text += " -> " + PathText(change.second);
    return text;
}

enum class Procedure
{
    Install,
    Uninstall,
    // The fix of what the check finds: DirectX 9 switched on, Corvane.ini naming another folder.
    Fix,
};

const char* NameOf(Procedure procedure)
{
    switch (procedure)
    {
    case Procedure::Install: return "Install";
    case Procedure::Uninstall: return "Uninstall";
    case Procedure::Fix: return "Fix";
    }
    return "";
}

// GoogleTest finds this by argument-dependent lookup and prints the procedure's name in its
// messages instead of a raw value.
void PrintTo(Procedure procedure, std::ostream* out) { *out << NameOf(procedure); }

// Sets up the game for one procedure: an installation goes over an earlier one; an
// uninstallation removes one made by a run of the installer.
void Prepare(GameOnDisk& game, Procedure procedure)
{
    // Both are placed for all procedures: an uninstallation and a fix need the package too,
    // because the real installation below is made from it.
    game.PlaceEarlierInstallation();
    game.PlacePackage();
    if (procedure == Procedure::Install)
        return;
    CollectedLines ignored;
    InstallLog log(ignored);
    // ASSERT_EQ can only return from a function that returns void, which is why the game is passed
    // in by reference and nothing is handed back.
    ASSERT_EQ(game.Install(log), RunOutcome::Completed);
    if (procedure == Procedure::Fix)
    {
        // Written after the installation, so that the fix finds both settings wrong. Written
        // before it, forcedx9 would be set back to 0 by the installation's own edit of this file.
        // The four backslashes in the literal below are two in the file.
        game.tree.Write(game.documentsDir / "Options.ini", "[options]\r\nforcedx9 = 1\r\n");
        game.tree.Write(game.documentsDir / "VELT" / "Corvane.ini",
                        "[general]\ninstallDirectory = \"C:\\\\Elsewhere\"");
    }
}

RunOutcome RunProcedure(GameOnDisk& game, Procedure procedure, InstallLog& log)
{
    switch (procedure)
    {
    case Procedure::Install: return game.Install(log);
    case Procedure::Uninstall: return game.Uninstall(log);
    case Procedure::Fix: return FixInstallation(game.installDir, game.documentsDir, 0, log).outcome;
    }
    // Reached only with a value outside the enum; it is no result of any procedure.
    return RunOutcome::Failed;
}

// What an undisturbed run does: its changes in order, and the folders afterwards.
struct Reference
{
    // Changes are numbered from 1 by the tests and the gate, so change k is changes[k - 1].
    std::vector<FaultGate::Seen> changes;
    Snapshot before;
    Snapshot after;
    // The change that marks the swap's start: from there on the run is finished, not taken
    // back.
    std::size_t swapMark = 0;
};

// Runs the procedure once on a game of its own with a gate that refuses nothing. Its recorded
// changes give the range of k for the other tests, and its two snapshots are what their games are
// compared with.
Reference Undisturbed(Procedure procedure)
{
    GameOnDisk game;
    Prepare(game, procedure);
    Reference reference;
    reference.before = game.Everything();
    // Created only after Prepare, so the changes of the preparing installation are not recorded
    // and change 1 is the procedure's own first change. The tests below keep the same order,
    // otherwise k would mean a different change there.
    FaultGate counter;
    CollectedLines collected;
    {
        InstallLog log(collected);
        EXPECT_EQ(RunProcedure(game, procedure, log), RunOutcome::Completed);
    }
    reference.after = game.Everything();
    reference.changes = counter.seen;
    for (std::size_t at = 0; at < counter.seen.size(); ++at)
        if (counter.seen[at].entry.filename() == "VELT.velt-swapping")
        {
            // Turns the index into a number counted from 1 and keeps 0 for "not found", which is
            // checked below. If the mark is changes[6], swapMark is 7, and failures at changes 1
            // to 6 have to be taken back.
            reference.swapMark = at + 1;
            break;
        }
    EXPECT_NE(reference.swapMark, 0u);
    for (const auto& [name, content] : reference.after)
    {
        // The manifest stays after a run and its name contains ".velt-" itself, so it has to be
        // left out before the search for leftover working names.
        if (name.find("Installed.velt-manifest") == std::string::npos)
        {
            EXPECT_EQ(name.find(".velt-"), std::string::npos)
                << name << ": an undisturbed run leaves none of its own names behind";
        }
    }
    return reference;
}

#ifndef _WIN32
// Runs the procedure in a child process that ends right before change k, as a power cut would.
void EndAtChange(GameOnDisk& game, Procedure procedure, std::size_t k)
{
    // The child gets a copy of this process's memory but works on the same folders, so what it did
    // up to its end is what the parent then finds on disk.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        // The gate exists in the child alone; the parent's next run of the procedure passes no
        // gate.
        FaultGate gate;
        gate.endAt = k;
        CollectedLines ignored;
        InstallLog log(ignored);
        RunProcedure(game, procedure, log);
        // Reached only if the run finished without coming to change k; the status check below then
        // fails. `_exit` keeps the child from returning into the parent's test loop and from
        // flushing inherited output buffers a second time.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that died from a signal has no exit status, so a crash is told apart here from the
    // planned end that the next line checks.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), FaultGate::EndedStatus);
}
#endif

std::string ReadWhole(const fs::path& file)
{
    // Binary mode keeps "\r\n" as it is on every system; the options test compares line endings
    // too. A file that cannot be opened reads as an empty string.
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

Snapshot WithoutPackage(Snapshot snapshot)
{
    // `rfind` with position 0 can match only at the start, so "package/a" is dropped and
    // "game/package" stays. Any name beginning with these letters goes, not just the folder's own.
    std::erase_if(snapshot, [](const auto& entry) { return entry.first.rfind("package", 0) == 0; });
    return snapshot;
}

class AllOrNothingTest : public ::testing::TestWithParam<Procedure>
{
protected:
    const LogLine& Completion() const
    {
        // There is no line for Fix here, so the caller has to skip the comparison for that
        // procedure.
        return GetParam() == Procedure::Install ? InstallCompletion : UninstallCompletion;
    }
};

// A change refused while staging leaves every folder as it was; one refused later is finished
// by the same command run again.
TEST_P(AllOrNothingTest, FailureAtAnyChangeIsTakenBackOrFinishedByTheNextRun)
{
    const Reference reference = Undisturbed(GetParam());
    // Each k gets a newly prepared game, so a failure at one change cannot affect the next round.
    // This relies on equal games making the same changes in the same order as the reference run.
    for (std::size_t k = 1; k <= reference.changes.size(); ++k)
    {
        SCOPED_TRACE("change " + std::to_string(k) + ": " + Describe(reference.changes[k - 1]));
        GameOnDisk game;
        Prepare(game, GetParam());
        RunOutcome outcome;
        {
            FaultGate gate;
            // The gate ends with this block. The second run below has to be free of it, since it
            // must be able to finish.
            gate.failAt = k;
            CollectedLines ignored;
            InstallLog log(ignored);
            outcome = RunProcedure(game, GetParam(), log);
        }
        // With swapMark 7, a refusal of changes 1 to 6 must leave the folders as before. For the
        // mark itself and later changes nothing is asserted at this point; they are judged by the
        // state after the next run.
        if (k < reference.swapMark)
        {
            EXPECT_NE(outcome, RunOutcome::Completed);
            EXPECT_EQ(game.Everything(), reference.before);
        }
        CollectedLines collected;
        {
            InstallLog log(collected);
            // Starts either from the untouched state or from a half-finished swap, and both must
            // lead to the same folders. The outcome is not asserted here, only what is on disk.
            RunProcedure(game, GetParam(), log);
        }
        EXPECT_EQ(WithoutPackage(game.Everything()), WithoutPackage(reference.after));
    }
}

TEST_P(AllOrNothingTest, RunThatTheProcessDidNotSurviveIsPutRightByTheSameCommand)
{
#ifdef _WIN32
    GTEST_SKIP() << "the interrupted run is a forked child process";
#else
    const Reference reference = Undisturbed(GetParam());
    for (std::size_t k = 1; k <= reference.changes.size(); ++k)
    {
        SCOPED_TRACE("change " + std::to_string(k) + ": " + Describe(reference.changes[k - 1]));
        GameOnDisk game;
        Prepare(game, GetParam());
        EndAtChange(game, GetParam(), k);
        // An ASSERT inside EndAtChange returns only from that function, so the test has to ask for
        // the failure itself before it goes on with a game in an unknown state.
        if (HasFatalFailure())
            return;

        CollectedLines collected;
        {
            InstallLog log(collected);
            EXPECT_EQ(RunProcedure(game, GetParam(), log), RunOutcome::Completed);
        }
        // Compared with the package folder included, as nothing in this test takes it away.
        EXPECT_EQ(game.Everything(), reference.after);
        if (GetParam() != Procedure::Fix)
        {
            EXPECT_EQ(collected.lines.back(), Completion());
        }
    }
#endif
}

// Once the swap has begun the package is no longer needed: the installation is finished from
// the game's folders alone.
TEST(InterruptedInstallation, IsFinishedWithThePackageFolderGone)
{
#ifdef _WIN32
    GTEST_SKIP() << "the interrupted run is a forked child process";
#else
    const Reference reference = Undisturbed(Procedure::Install);
    // The child ends right before change k, so swapMark itself would end it with the mark not yet
    // made. One later is the first k at which the swap has surely begun.
    for (std::size_t k = reference.swapMark + 1; k <= reference.changes.size(); ++k)
    {
        SCOPED_TRACE("change " + std::to_string(k) + ": " + Describe(reference.changes[k - 1]));
        GameOnDisk game;
        Prepare(game, Procedure::Install);
        EndAtChange(game, Procedure::Install, k);
        if (HasFatalFailure())
            return;
        fs::remove_all(game.packageDir);
        // As the application settles it: the working directory is gone with the folder.
        SetPackageDir(game.packageDir);

        CollectedLines collected;
        {
            InstallLog log(collected);
            EXPECT_EQ(game.Install(log), RunOutcome::Completed);
        }
        // The package folder is a setting of the process, not of this game, so it is cleared
        // before the next round and later tests run.
        SetPackageDir(std::nullopt);
        // The package was deleted above but is still in the reference snapshot, so it is left out
        // on both sides.
        EXPECT_EQ(WithoutPackage(game.Everything()), WithoutPackage(reference.after));
    }
#endif
}

// The game rewrote Options.ini between the kill and the next run: the edit is made again on
// the new content, and the game's change stays.
TEST(InterruptedInstallation, KeepsAnOptionsFileChangedSinceItsEditWasPrepared)
{
#ifdef _WIN32
    GTEST_SKIP() << "the interrupted run is a forked child process";
#else
    const Reference reference = Undisturbed(Procedure::Install);
    // Number, counted from 1, of the rename that puts the edited options file in place; 0 means
    // that no such change was seen.
    std::size_t optionsSwap = 0;
    for (std::size_t at = 0; at < reference.changes.size(); ++at)
        if (reference.changes[at].kind == ChangeKind::Rename &&
            reference.changes[at].entry.filename() == "Options.ini.velt-new")
            optionsSwap = at + 1;
    ASSERT_NE(optionsSwap, 0u);

    GameOnDisk game;
    Prepare(game, Procedure::Install);
    game.tree.Write(game.documentsDir / "Options.ini", "[options]\r\nforcedx9 = 1\r\n");
    // Ends the child just before the rename: the edited copy lies ready as Options.ini.velt-new,
    // while Options.ini still has its old content. The number comes from the reference run, so the
    // different options text must not alter the order of changes.
    EndAtChange(game, Procedure::Install, optionsSwap);
    ASSERT_FALSE(HasFatalFailure());
    game.tree.Write(game.documentsDir / "Options.ini",
                    "[options]\r\nforcedx9 = 1\r\nfullscreen = 1\r\n");

    CollectedLines collected;
    {
        InstallLog log(collected);
        EXPECT_EQ(game.Install(log), RunOutcome::Completed);
    }
    // Putting the prepared copy in place would lose the line "fullscreen = 1"; leaving the file
    // alone would keep forcedx9 at 1. Only an edit of the new content gives both values.
    EXPECT_EQ(ReadWhole(game.documentsDir / "Options.ini"),
              "[options]\r\nforcedx9 = 0\r\nfullscreen = 1\r\n");
#endif
}

INSTANTIATE_TEST_SUITE_P(, AllOrNothingTest,
                         ::testing::Values(Procedure::Install, Procedure::Uninstall,
                                           Procedure::Fix),
                         [](const ::testing::TestParamInfo<Procedure>& info) {
                             // Becomes the last part of the test's name, where GoogleTest takes
                             // only letters, digits and underscores, and no name twice.
                             return std::string(NameOf(info.param));
                         });

// The running game holds VELT's files open: a real run is refused before anything changes, a
// simulated one warns and goes on.
struct GameRunning
{
    // Also serves as the test's name, so it must be unique and free of spaces and punctuation.
    const char* label;
    Procedure procedure;
    InstallFlags flags;
    RunOutcome outcome;
    // The last lines expected in the log, in order. A refused run is compared with all of them,
    // other runs only with the last one.
    Lines ending;
};

void PrintTo(const GameRunning& scenario, std::ostream* out) { *out << scenario.label; }

const LogLine RefusedForTheGame =
    ErrorLine("The Sims 4 is running and holds VELT's files open. Close the game, then run the "
              "installer again. Nothing was changed.");
const LogLine WarnedForTheGame =
    WarningLine("The Sims 4 is running. Close the game before a real run.");

class GameRunningTest : public ::testing::TestWithParam<GameRunning>
{
};

TEST_P(GameRunningTest, IsCaughtBeforeAnyChange)
{
    const GameRunning& scenario = GetParam();
    GameOnDisk game;
    game.PlaceEarlierInstallation();
    game.PlacePackage();
    game.platform.checks.gameRunning = true;
    const Snapshot before = game.Everything();

    // Created after the game was placed, so it records only what the run itself does.
    FaultGate gate;
    CollectedLines collected;
    {
        InstallLog log(collected);
        const RunOutcome outcome = scenario.procedure == Procedure::Install
                                       ? game.Install(log, scenario.flags)
                                       : game.Uninstall(log, scenario.flags);
        EXPECT_EQ(outcome, scenario.outcome);
    }

    // Holds for the simulated runs too: they complete, yet not one change may reach the gate. The
    // snapshot comparison below would also show a change that went round it.
    EXPECT_TRUE(gate.seen.empty());
    EXPECT_EQ(game.Everything(), before);
    const Lines& lines = collected.lines;
    // Must stop the test when there are too few lines, because the iterator below would otherwise
    // point before the first one.
    ASSERT_GE(lines.size(), scenario.ending.size());
    if (scenario.outcome == RunOutcome::Refused)
        EXPECT_EQ(Lines(lines.end() - static_cast<std::ptrdiff_t>(scenario.ending.size()),
                        lines.end()),
                  scenario.ending);
    else
        EXPECT_EQ(lines.back(), scenario.ending.back());
    // Tied to the flag in both directions: a simulated run must give the warning, and a refused
    // real run must not give it as well.
    EXPECT_EQ(Contains(lines, WarnedForTheGame), (scenario.flags & Simulate) != 0);
}

INSTANTIATE_TEST_SUITE_P(
    , GameRunningTest,
    ::testing::Values(
        GameRunning{"RealInstallation", Procedure::Install, ModifyGameOptions,
                    RunOutcome::Refused,
                    {InfoLine("Using VELT Install Library, built on " + std::string(__DATE__)),
                     RefusedForTheGame, ErrorLine("Installer failed!: The Sims 4 is running"),
                     InfoLine("Further Information: Install Dir Valid? Yes. Docs Dir Valid? Yes.")}},
        GameRunning{"RealUninstallation", Procedure::Uninstall, 0, RunOutcome::Refused,
                    {InfoLine("Uninstalling VELT..."), RefusedForTheGame,
                     ErrorLine("Uninstaller failed!: The Sims 4 is running")}},
        GameRunning{"SimulatedInstallation", Procedure::Install, Simulate | ModifyGameOptions,
                    RunOutcome::Completed,
                    {NoteLine("Simulate: This is the end of the simulated installation. "
                              "Absolutely nothing was changed.")}},
        GameRunning{"SimulatedUninstallation", Procedure::Uninstall, Simulate,
                    RunOutcome::Completed,
                    {NoteLine("Simulate: This is the end of the simulated uninstallation. "
                              "Absolutely nothing was changed.")}}),
    [](const ::testing::TestParamInfo<GameRunning>& info) { return std::string(info.param.label); });

} // namespace
