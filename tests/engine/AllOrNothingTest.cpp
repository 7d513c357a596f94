// Runs that fail at any change to the file system, or that the process does not survive, lose
// nothing: a full installation over an earlier one, and an uninstallation, on real folders,
// with a change gate that refuses the k-th change or ends the process right before it.
#include <algorithm>
#include <cstddef>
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

const std::string JournalName = "VELT.velt-journal";
const LogLine InstallCompletion = InfoLine("Installation complete. Looks like everything worked ok.");
const LogLine UninstallCompletion = InfoLine("Uninstallation complete. Thanks for trying VELT.");
const LogLine InstallTakenBack = InfoLine("Everything is as it was before the installation.");
const LogLine UninstallTakenBack =
    InfoLine("Everything is as it was before the uninstallation.");

bool Contains(const Lines& lines, const LogLine& wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

std::size_t CountStyle(const Lines& lines, LogStyle style)
{
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const LogLine& line) { return line.style == style; }));
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The entries a run sets aside, and its journal: left behind only when they cannot be removed.
bool IsLeftover(const std::string& relative)
{
    return relative.find(".velt-aside-") != std::string::npos ||
           relative.find(JournalName) != std::string::npos;
}

Snapshot WithoutLeftovers(Snapshot snapshot)
{
    std::erase_if(snapshot, [](const auto& entry) { return IsLeftover(entry.first); });
    return snapshot;
}

std::string Describe(const FaultGate::Seen& change)
{
    static const std::map<ChangeKind, std::string> names{
        {ChangeKind::Rename, "rename"}, {ChangeKind::Remove, "remove"},
        {ChangeKind::CreateFolder, "create folder"}, {ChangeKind::Copy, "copy"},
        {ChangeKind::Write, "write"}, {ChangeKind::Journal, "journal"}};
    std::string text = names.at(change.kind) + " " + PathText(change.entry);
    if (!change.second.empty())
        text += " -> " + PathText(change.second);
    return text;
}

enum class Procedure
{
    Install,
    Uninstall,
};

// Sets up the game for one procedure: an installation goes over an earlier one; an
// uninstallation removes one made by a run of the installer.
void Prepare(GameOnDisk& game, Procedure procedure)
{
    game.PlaceEarlierInstallation();
    if (procedure == Procedure::Install)
    {
        game.PlacePackage();
        return;
    }
    CollectedLines ignored;
    InstallLog log(ignored);
    game.PlacePackage();
    ASSERT_EQ(game.Install(log), RunOutcome::Completed);
}

RunOutcome RunProcedure(GameOnDisk& game, Procedure procedure, InstallLog& log)
{
    return procedure == Procedure::Install ? game.Install(log) : game.Uninstall(log);
}

// What an undisturbed run does: its changes in order (their entries relative to the game's
// folder, to be found in another game), and the folders afterwards.
struct Reference
{
    std::vector<FaultGate::Seen> changes;
    Snapshot after;
    // The first change of the settling, after which the run can no longer fail.
    std::size_t firstRemoval;
};

Reference Undisturbed(Procedure procedure)
{
    GameOnDisk game;
    Prepare(game, procedure);
    FaultGate counter;
    CollectedLines collected;
    {
        InstallLog log(collected);
        EXPECT_EQ(RunProcedure(game, procedure, log), RunOutcome::Completed);
    }
    EXPECT_EQ(CountStyle(collected.lines, LogStyle::Error), 0u);
    const Snapshot after = game.Everything();
    EXPECT_EQ(WithoutLeftovers(after), after) << "an undisturbed run leaves nothing behind";
    // Each change's entries relative to the game's folder, to be found in another game.
    std::vector<FaultGate::Seen> changes = counter.seen;
    for (FaultGate::Seen& change : changes)
    {
        change.entry = change.entry.lexically_relative(game.tree.Root());
        if (!change.second.empty())
            change.second = change.second.lexically_relative(game.tree.Root());
    }
    // Settling only removes (and writes the journal): its first removal follows the run's last
    // change of any other kind.
    std::size_t firstRemoval = 0;
    for (std::size_t at = changes.size(); at-- > 0;)
    {
        if (changes[at].kind == ChangeKind::Remove)
            firstRemoval = at + 1;
        else if (changes[at].kind != ChangeKind::Journal)
            break;
    }
    return {changes, after, firstRemoval};
}

#ifndef _WIN32
// Runs the procedure in a child process that ends right before change k, as a power cut would.
void EndAtChange(GameOnDisk& game, Procedure procedure, std::size_t k)
{
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        FaultGate gate;
        gate.endAt = k;
        CollectedLines ignored;
        InstallLog log(ignored);
        RunProcedure(game, procedure, log);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), FaultGate::EndedStatus);
}
#endif

class AllOrNothingTest : public ::testing::TestWithParam<Procedure>
{
protected:
    const LogLine& Completion() const
    {
        return GetParam() == Procedure::Install ? InstallCompletion : UninstallCompletion;
    }
    const LogLine& TakenBack() const
    {
        return GetParam() == Procedure::Install ? InstallTakenBack : UninstallTakenBack;
    }
    std::string FailurePrefix() const
    {
        return GetParam() == Procedure::Install ? "Installer failed!: " : "Uninstaller failed!: ";
    }
};

TEST_P(AllOrNothingTest, FailureAtAnyChangeBeforeTheEndPutsEverythingBack)
{
    const Reference reference = Undisturbed(GetParam());
    ASSERT_GT(reference.firstRemoval, 1u);

    // The settling begins with its mark in the journal; until that is written the run can
    // still be taken back.
    for (std::size_t k = 1; k < reference.firstRemoval; ++k)
    {
        SCOPED_TRACE("change " + std::to_string(k) + ": " + Describe(reference.changes[k - 1]));
        GameOnDisk game;
        Prepare(game, GetParam());
        const Snapshot before = game.Everything();
        FaultGate gate;
        gate.failAt = k;
        CollectedLines collected;
        {
            InstallLog log(collected);
            EXPECT_EQ(RunProcedure(game, GetParam(), log), RunOutcome::Failed);
        }

        EXPECT_EQ(game.Everything(), before);
        const Lines& lines = collected.lines;
        EXPECT_FALSE(Contains(lines, Completion()));
        // The refused change is what the failure report names.
        const auto failure = std::find_if(lines.begin(), lines.end(), [&](const LogLine& line) {
            return line.style == LogStyle::Error && StartsWith(line.text, FailurePrefix());
        });
        ASSERT_NE(failure, lines.end());
        EXPECT_NE(failure->text.find("refused by the test"), std::string::npos) << failure->text;
        EXPECT_EQ(CountStyle(lines, LogStyle::Error), 1u);

        // Where something was recorded, the lines that take it back end with the closing line:
        // after the failure report for an installation, before the error that the caller of
        // an uninstallation writes.
        const bool recorded = std::any_of(
            reference.changes.begin(), reference.changes.begin() + static_cast<std::ptrdiff_t>(k - 1),
            [](const FaultGate::Seen& change) { return change.kind == ChangeKind::Journal; });
        const auto takenBack = std::find(lines.begin(), lines.end(), TakenBack());
        EXPECT_EQ(takenBack != lines.end(), recorded);
        if (takenBack == lines.end())
            continue;
        if (GetParam() == Procedure::Install)
        {
            EXPECT_EQ(takenBack, lines.end() - 1);
            ASSERT_GT(failure - lines.begin(), 0);
            EXPECT_TRUE(StartsWith((failure + 1)->text, "Further Information: "));
            for (auto line = failure + 2; line != takenBack; ++line)
            {
                EXPECT_EQ(line->style, LogStyle::Info) << line->text;
                EXPECT_TRUE(StartsWith(line->text, "Moved ") || StartsWith(line->text, "Put back ") ||
                            StartsWith(line->text, "Removed ") ||
                            StartsWith(line->text, "Restored the content of "))
                    << line->text;
            }
        }
        else
        {
            EXPECT_EQ(takenBack, lines.end() - 2);
        }
    }
}

TEST_P(AllOrNothingTest, FailureWhileRemovingWhatWasSetAsideCompletesAndNamesTheLeftover)
{
    const Reference reference = Undisturbed(GetParam());
    ASSERT_GT(reference.firstRemoval, 0u);

    for (std::size_t k = reference.firstRemoval; k <= reference.changes.size(); ++k)
    {
        SCOPED_TRACE("change " + std::to_string(k) + ": " + Describe(reference.changes[k - 1]));
        GameOnDisk game;
        Prepare(game, GetParam());
        FaultGate gate;
        gate.failAt = k;
        CollectedLines collected;
        {
            InstallLog log(collected);
            EXPECT_EQ(RunProcedure(game, GetParam(), log), RunOutcome::Completed);
        }

        // The run is done; only what could not be removed is left, under its temporary name.
        const Snapshot after = game.Everything();
        EXPECT_EQ(WithoutLeftovers(after), reference.after);
        EXPECT_NE(after, reference.after);
        const Lines& lines = collected.lines;
        EXPECT_EQ(lines.back(), Completion());
        EXPECT_EQ(CountStyle(lines, LogStyle::Error), 0u);
        const auto warning = std::find_if(lines.begin(), lines.end(), [](const LogLine& line) {
            return line.style == LogStyle::Warning && StartsWith(line.text, "Unable to remove ");
        });
        ASSERT_NE(warning, lines.end());
        const fs::path refused = game.tree / reference.changes[k - 1].entry;
        // The warning names the leftover: the refused entry or the set-aside folder above it.
        const bool named = std::any_of(after.begin(), after.end(), [&](const auto& entry) {
            // The snapshot's names join with "/"; the engine's paths use the system's separator.
            const fs::path leftover = (game.tree / fs::path(entry.first)).make_preferred();
            return IsLeftover(entry.first) &&
                   warning->text.find("\"" + LogPath(leftover) + "\"") != std::string::npos &&
                   StartsWith(PathText(fs::path(refused).make_preferred()), PathText(leftover));
        });
        EXPECT_TRUE(named) << warning->text;
    }
}

// The process ends right before change k; the next run puts right what it left and then does
// its own work, so the folders end as an undisturbed run leaves them.
TEST_P(AllOrNothingTest, RunThatTheProcessDidNotSurviveIsPutRightByTheNext)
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
        if (HasFatalFailure())
            return;

        std::optional<fs::path> journal;
        for (const fs::path& place : {game.documentsDir, game.installDir / "Game" / "Bin",
                                      game.packageDir})
            if (fs::exists(place / JournalName))
                journal = place / JournalName;

        CollectedLines collected;
        {
            InstallLog log(collected);
            RunProcedure(game, GetParam(), log);
        }
        const Lines& lines = collected.lines;
        EXPECT_EQ(game.Everything(), reference.after);

        const bool settling = k >= reference.firstRemoval;
        if (!journal)
        {
            // Ended before the journal's first line: nothing had changed yet.
            EXPECT_EQ(k, 1u);
            EXPECT_EQ(lines.back(), Completion());
            continue;
        }
        const std::string said = " as its journal " + Quoted(*journal) + " says...";
        if (settling)
        {
            EXPECT_TRUE(Contains(lines, WarningLine("An earlier run of the installer was "
                                                    "interrupted after it had succeeded; removing "
                                                    "what it set aside," + said)));
            EXPECT_TRUE(Contains(lines, InfoLine("The interrupted run is complete now.")));
            // What follows is a run over a finished one: the installation finds the package
            // gone, the uninstallation nothing left to remove.
        }
        else
        {
            EXPECT_TRUE(Contains(lines, WarningLine("An earlier run of the installer did not "
                                                    "finish; putting back what it changed," +
                                                    said)));
            EXPECT_TRUE(Contains(lines, InfoLine("Everything the interrupted run changed is put "
                                                 "back.")));
            EXPECT_EQ(lines.back(), Completion());
            EXPECT_EQ(CountStyle(lines, LogStyle::Error), 0u);
        }
    }
#endif
}

// Ended again while taking back a run that failed at its last change before settling: the
// next run takes back the rest, and changes already taken back are not taken back twice.
TEST_P(AllOrNothingTest, RunEndedWhileTakingBackIsPutRightByTheNext)
{
#ifdef _WIN32
    GTEST_SKIP() << "the interrupted run is a forked child process";
#else
    const Reference reference = Undisturbed(GetParam());
    const std::size_t failing = reference.firstRemoval - 1;
    std::size_t takingBack = 0;
    {
        GameOnDisk game;
        Prepare(game, GetParam());
        FaultGate counter;
        counter.failAt = failing;
        CollectedLines ignored;
        InstallLog log(ignored);
        ASSERT_EQ(RunProcedure(game, GetParam(), log), RunOutcome::Failed);
        takingBack = counter.seen.size() - failing;
    }
    ASSERT_GT(takingBack, 2u);

    for (std::size_t j = 1; j <= takingBack; ++j)
    {
        SCOPED_TRACE("change " + std::to_string(j) + " of taking back");
        GameOnDisk game;
        Prepare(game, GetParam());

        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0)
        {
            FaultGate gate;
            gate.failAt = failing;
            gate.endAt = failing + j;
            CollectedLines ignored;
            InstallLog log(ignored);
            RunProcedure(game, GetParam(), log);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), FaultGate::EndedStatus);

        CollectedLines collected;
        {
            InstallLog log(collected);
            EXPECT_EQ(RunProcedure(game, GetParam(), log), RunOutcome::Completed);
        }
        EXPECT_EQ(CountStyle(collected.lines, LogStyle::Error), 0u);
        EXPECT_EQ(game.Everything(), reference.after);
    }
#endif
}

// The process ends right before change k of an installation; the player then moves the package
// folder away and starts the installer from another copy of the package. Where putting the
// interrupted run right needs its package folder, the run says which one and changes nothing;
// the player puts the folder back, and the next run from there completes.
TEST(InterruptedInstallation, WhosePackageFolderWasMovedSaysWhatToDoAndThenCompletes)
{
#ifdef _WIN32
    GTEST_SKIP() << "the interrupted run is a forked child process";
#else
    const Reference reference = Undisturbed(Procedure::Install);
    for (std::size_t k = 1; k <= reference.changes.size(); ++k)
    {
        SCOPED_TRACE("change " + std::to_string(k) + ": " + Describe(reference.changes[k - 1]));
        GameOnDisk game;
        Prepare(game, Procedure::Install);
        EndAtChange(game, Procedure::Install, k);
        if (::testing::Test::HasFatalFailure())
            return;
        const bool interrupted = fs::exists(game.documentsDir / JournalName) &&
                                 ReadFileBytes(game.documentsDir / JournalName).find("\nsettling\t") ==
                                     std::string::npos;

        // Moved away, and a new copy of the package unpacked elsewhere.
        const fs::path moved = game.tree / "moved package";
        fs::rename(game.packageDir, moved);
        const fs::path other = game.tree.MakeDir("other package");
        fs::copy(moved, other, fs::copy_options::recursive);
        game.tree.Write(other / "d3d11.dll", "VELT proxy library");
        fs::current_path(other);
        // The lock file the killed run left holds nothing; the next run that takes the lock
        // removes it when it is done.
        const auto withoutLock = [&] {
            Snapshot snapshot = game.Everything();
            std::erase_if(snapshot, [](const auto& entry) {
                return entry.first.ends_with("VELT.velt-lock");
            });
            return snapshot;
        };
        const Snapshot before = withoutLock();
        CollectedLines fromOther;
        {
            InstallLog log(fromOther);
            const RunOutcome outcome = game.Install(log);
            EXPECT_EQ(outcome, interrupted ? RunOutcome::Refused : RunOutcome::Completed);
        }
        if (!interrupted)
            continue;
        const std::string said = "is from an interrupted installation from the VELT package "
                                 "folder " + Quoted(game.packageDir) +
                                 ", and putting back what it changed needs that folder. Start "
                                 "the installer from " + Quoted(game.packageDir);
        EXPECT_TRUE(std::any_of(fromOther.lines.begin(), fromOther.lines.end(),
                                [&](const LogLine& line) {
                                    return line.style == LogStyle::Error &&
                                           line.text.find(said) != std::string::npos;
                                }));
        EXPECT_EQ(withoutLock(), before);

        // What the player is told to do.
        fs::rename(moved, game.packageDir);
        fs::current_path(game.packageDir);
        fs::remove_all(other);
        CollectedLines collected;
        {
            InstallLog log(collected);
            EXPECT_EQ(game.Install(log), RunOutcome::Completed);
        }
        EXPECT_EQ(CountStyle(collected.lines, LogStyle::Error), 0u);
        EXPECT_EQ(game.Everything(), reference.after);
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(, AllOrNothingTest,
                         ::testing::Values(Procedure::Install, Procedure::Uninstall),
                         [](const ::testing::TestParamInfo<Procedure>& info) {
                             return info.param == Procedure::Install ? "Installation"
                                                                     : "Uninstallation";
                         });

} // namespace

namespace
{

// A change that cannot be taken back is named with the place it is in now; the rest is taken
// back all the same, and the next run puts back what is left.
struct StuckUndo
{
    const char* label;
    Procedure procedure;
    // The change that fails, relative to the game's folder.
    fs::path failing;
    // The entry that cannot be put back, and the name it was set aside under.
    fs::path stuck;
    fs::path aside;
    // An entry put back after the stuck one.
    fs::path putBackLater;
};

void PrintTo(const StuckUndo& scenario, std::ostream* out) { *out << scenario.label; }

class StuckUndoTest : public ::testing::TestWithParam<StuckUndo>
{
};

TEST_P(StuckUndoTest, IsNamedTheRestIsTakenBackAndTheNextRunPutsItBack)
{
    const StuckUndo& scenario = GetParam();
    const Reference reference = Undisturbed(scenario.procedure);
    GameOnDisk game;
    Prepare(game, scenario.procedure);
    const Snapshot before = game.Everything();
    const fs::path stuck = game.tree / scenario.stuck;
    const fs::path aside = game.tree / scenario.aside;

    {
        FaultGate gate;
        gate.refuse = [&](const FaultGate::Seen& change) {
            return change.kind == ChangeKind::Rename &&
                   (change.entry == game.tree / scenario.failing || change.entry == aside);
        };
        CollectedLines collected;
        {
            InstallLog log(collected);
            EXPECT_EQ(RunProcedure(game, scenario.procedure, log), RunOutcome::Failed);
        }
        const Lines& lines = collected.lines;
        const std::string reason = " (filesystem error: refused by the test: No space left on "
                                   "device [" + PathText(aside) + "] [" + PathText(stuck) + "])";
        const auto error = std::find(
            lines.begin(), lines.end(),
            ErrorLine("Unable to put back " + Quoted(stuck) + ": it is now at " + Quoted(aside) +
                      reason));
        ASSERT_NE(error, lines.end());
        EXPECT_NE(std::find(error, lines.end(),
                            InfoLine("Put back " + Quoted(game.tree / scenario.putBackLater))),
                  lines.end());
        const LogLine incomplete = WarningLine(
            "Not everything could be put back: the errors above say where it is now. The next "
            "run of the installer tries again.");
        EXPECT_NE(std::find(error, lines.end(), incomplete), lines.end());
        EXPECT_FALSE(Contains(lines, InstallTakenBack));
        EXPECT_FALSE(Contains(lines, UninstallTakenBack));
    }

    // Everything but the stuck entry is back; it waits under its temporary name, and the
    // journal stays for the next run.
    const Snapshot after = game.Everything();
    Snapshot expected = before;
    const std::string stuckName = scenario.stuck.generic_string();
    for (const auto& [name, content] : before)
    {
        if (name != stuckName && !StartsWith(name, stuckName + "/"))
            continue;
        expected.erase(name);
        expected[scenario.aside.generic_string() + name.substr(stuckName.size())] = content;
    }
    const fs::path journal = game.documentsDir / JournalName;
    ASSERT_TRUE(fs::exists(journal));
    const std::string journalName = journal.lexically_relative(game.tree.Root()).generic_string();
    ASSERT_EQ(after.count(journalName), 1u);
    expected[journalName] = after.at(journalName);
    EXPECT_EQ(after, expected);

    // A simulation only says what a real run puts back first.
    {
        FaultGate gate;
        CollectedLines collected;
        {
            InstallLog log(collected);
            if (scenario.procedure == Procedure::Install)
                game.Install(log, Simulate | ModifyGameOptions);
            else
                game.Uninstall(log, Simulate);
        }
        EXPECT_TRUE(Contains(collected.lines,
                             WarningLine("An earlier run of the installer did not finish; its "
                                         "journal " + Quoted(journal) +
                                         " says what a real run puts back first.")));
        EXPECT_TRUE(gate.seen.empty());
        EXPECT_EQ(game.Everything(), after);
    }

    CollectedLines collected;
    {
        InstallLog log(collected);
        EXPECT_EQ(RunProcedure(game, scenario.procedure, log), RunOutcome::Completed);
    }
    const Lines& lines = collected.lines;
    EXPECT_TRUE(Contains(lines, WarningLine("An earlier run of the installer did not finish; "
                                            "putting back what it changed, as its journal " +
                                            Quoted(journal) + " says...")));
    EXPECT_TRUE(Contains(lines, InfoLine("Put back " + Quoted(stuck))));
    EXPECT_TRUE(Contains(lines, InfoLine("Everything the interrupted run changed is put back.")));
    EXPECT_EQ(CountStyle(lines, LogStyle::Error), 0u);
    EXPECT_EQ(game.Everything(), reference.after);
}

const fs::path Documents = fs::path("Electronic Arts") / "The Sims 4";
const fs::path GameBin = fs::path("The Sims 4") / "Game" / "Bin";

INSTANTIATE_TEST_SUITE_P(
    , StuckUndoTest,
    ::testing::Values(
        // The new mod's first file cannot be moved; the old mod cannot return to its name.
        StuckUndo{"OldModOfAnInstallation", Procedure::Install,
                  fs::path("package") / "VELT Mod" / "velt.package", Documents / "Mods" / "VELT Mod",
                  Documents / "Mods" / "VELT Mod.velt-aside-0", GameBin / "d3d11.dll"},
        // The documents folder cannot be set aside; the mod folder cannot return to its name.
        StuckUndo{"ModFolderOfAnUninstallation", Procedure::Uninstall, Documents / "VELT",
                  Documents / "Mods" / "VELT Mod", Documents / "Mods" / "VELT Mod.velt-aside-0",
                  GameBin / "d3d11.dll"}),
    [](const ::testing::TestParamInfo<StuckUndo>& info) { return std::string(info.param.label); });

// The running game holds VELT's files open: a real run is refused before anything changes, a
// simulated one warns and goes on.
struct GameRunning
{
    const char* label;
    Procedure procedure;
    InstallFlags flags;
    RunOutcome outcome;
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

    FaultGate gate;
    CollectedLines collected;
    {
        InstallLog log(collected);
        const RunOutcome outcome = scenario.procedure == Procedure::Install
                                       ? game.Install(log, scenario.flags)
                                       : game.Uninstall(log, scenario.flags);
        EXPECT_EQ(outcome, scenario.outcome);
    }

    EXPECT_TRUE(gate.seen.empty());
    EXPECT_EQ(game.Everything(), before);
    const Lines& lines = collected.lines;
    ASSERT_GE(lines.size(), scenario.ending.size());
    if (scenario.outcome == RunOutcome::Refused)
        EXPECT_EQ(Lines(lines.end() - static_cast<std::ptrdiff_t>(scenario.ending.size()),
                        lines.end()),
                  scenario.ending);
    else
        EXPECT_EQ(lines.back(), scenario.ending.back());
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
