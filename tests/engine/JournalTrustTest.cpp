// A journal is read back from folders that other programs, and a downloaded archive, can
// write: it is acted on only when no other run holds the lock, only where it names this run's
// directories, and only on the places the procedure touches, never through a link. Recovery
// removes a moved entry only when it is a copy of its original, and one that cannot finish says
// what is in the way and what to do, until a later run completes it.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileSystemAbilities.h"
#include "journal/JournalFile.h"
#include "platform/DurableFiles.h"
#include "support/FaultGate.h"
#include "support/GameOnDisk.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using velt::detail::Change;
using velt::detail::JournalContent;
using velt::detail::JournalFile;
using velt::detail::Procedure;
using velt::detail::RunPlaces;

namespace
{

using Lines = std::vector<LogLine>;
using Snapshot = std::map<std::string, std::string>;

const std::string JournalName = "VELT.velt-journal";

bool HasLine(const Lines& lines, LogStyle style, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(), [&](const LogLine& line) {
        return line.style == style && line.text.find(part) != std::string::npos;
    });
}

// A game with an earlier installation and a new package beside it, and a folder outside every
// place the installer may touch.
class JournalTrust : public ::testing::Test
{
public:
    JournalTrust()
    {
        game.PlaceEarlierInstallation();
        game.PlacePackage();
        game.tree.Write("outside/victim/precious.txt", "not VELT's");
        game.tree.Write("outside/target.txt", "the player's own file");
    }

    fs::path Outside() const { return game.tree / "outside"; }
    fs::path Documents() const { return game.documentsDir; }
    fs::path Package() const { return game.packageDir; }

    RunPlaces OwnPlaces(Procedure procedure = Procedure::Installation) const
    {
        return {procedure, game.packageDir, game.installDir, game.documentsDir};
    }

    // A journal with a right heading and right checksums: only what it says is hostile.
    std::string PlaceJournal(const fs::path& folder, const RunPlaces& places,
                             std::vector<Change> changes, bool settling = false)
    {
        JournalContent content;
        content.places = places;
        content.changes = std::move(changes);
        content.settling = settling;
        const std::string text = JournalFile::Text(content);
        WriteFileBytes(folder / JournalName, text);
        return text;
    }

    RunOutcome Install(Lines& lines, InstallFlags flags = ModifyGameOptions)
    {
        CollectedLines collected;
        RunOutcome outcome;
        {
            InstallLog log(collected);
            outcome = game.Install(log, flags);
        }
        lines = collected.lines;
        return outcome;
    }

    GameOnDisk game;
};

struct HostileJournal
{
    const char* label;
    // The changes and the path among them that lies outside.
    std::function<std::vector<Change>(const JournalTrust&)> changes;
    std::function<fs::path(const JournalTrust&)> foreign;
    bool settling;
};

void PrintTo(const HostileJournal& hostile, std::ostream* out) { *out << hostile.label; }

class HostileRecords : public JournalTrust, public ::testing::WithParamInterface<HostileJournal>
{
};

TEST_P(HostileRecords, AreRefusedWholeAndTheJournalIsKeptForASupportRequest)
{
    const HostileJournal& hostile = GetParam();
    for (const InstallFlags flags : {InstallFlags{ModifyGameOptions}, Simulate})
    {
        SCOPED_TRACE(flags == Simulate ? "simulated" : "real");
        const std::string placed =
            PlaceJournal(Documents(), OwnPlaces(), hostile.changes(*this), hostile.settling);
        const Snapshot outside = SnapshotTree(Outside());
        Snapshot before = game.Everything();

        Lines lines;
        FaultGate gate;
        EXPECT_EQ(Install(lines, flags), RunOutcome::Refused);

        EXPECT_EQ(SnapshotTree(Outside()), outside);
        const std::string named = "it names " + Quoted(hostile.foreign(*this)) +
                                  ", which is not a place the installer changes";
        if (flags == Simulate)
        {
            EXPECT_TRUE(gate.seen.empty());
            EXPECT_EQ(game.Everything(), before);
            EXPECT_TRUE(HasLine(lines, LogStyle::Warning, named));
            continue;
        }
        // Kept aside, byte for byte; nothing else changed.
        const fs::path rejected = Documents() / (JournalName + ".rejected");
        EXPECT_TRUE(HasLine(lines, LogStyle::Error,
                            "was not acted on: " + named + ". It is kept as " + Quoted(rejected)));
        EXPECT_EQ(ReadFileBytes(rejected), placed);
        const std::string journalName =
            (Documents() / JournalName).lexically_relative(game.tree.Root()).generic_string();
        before[journalName + ".rejected"] = before.at(journalName);
        before.erase(journalName);
        EXPECT_EQ(game.Everything(), before);
        // The next run finds no journal and goes on.
        fs::remove(rejected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , HostileRecords,
    ::testing::Values(
        HostileJournal{"MovedWithBothEndsPresent",
                       [](const JournalTrust& t) {
                           return std::vector<Change>{{Change::Kind::Moved,
                                                       t.Package() / "VELT Mod" / "velt.package",
                                                       t.Outside() / "victim"}};
                       },
                       [](const JournalTrust& t) { return t.Outside() / "victim"; }, false},
        HostileJournal{"SetAsideThenSettling",
                       [](const JournalTrust& t) {
                           return std::vector<Change>{{Change::Kind::SetAside,
                                                       t.Documents() / "VELT" / "Settings.ini",
                                                       t.Outside() / "victim"}};
                       },
                       [](const JournalTrust& t) { return t.Outside() / "victim"; }, true},
        HostileJournal{"MovedWithTheOriginalAbsent",
                       [](const JournalTrust& t) {
                           return std::vector<Change>{{Change::Kind::Moved,
                                                       t.Outside() / "created.txt",
                                                       t.Documents() / "VELT" / "Settings.ini"}};
                       },
                       [](const JournalTrust& t) { return t.Outside() / "created.txt"; }, false},
        HostileJournal{"EditedFileOutside",
                       [](const JournalTrust& t) {
                           return std::vector<Change>{{Change::Kind::Edited,
                                                       t.Outside() / "target.txt",
                                                       t.Documents() / "Options.ini.backup"}};
                       },
                       [](const JournalTrust& t) { return t.Outside() / "target.txt"; }, false},
        HostileJournal{"DotDotOutOfTheDocuments",
                       [](const JournalTrust& t) {
                           return std::vector<Change>{
                               {Change::Kind::CreatedFolder, t.Documents() / "Mods", {}},
                               {Change::Kind::SetAside, t.Documents() / "VELT",
                                t.Documents() / "VELT" / ".." / ".." / ".." / "outside" /
                                    "victim"}};
                       },
                       [](const JournalTrust& t) {
                           return t.Documents() / "VELT" / ".." / ".." / ".." / "outside" /
                                  "victim";
                       },
                       true},
        HostileJournal{"AFileOfThePlayersBesideTheTargets",
                       [](const JournalTrust& t) {
                           return std::vector<Change>{
                               {Change::Kind::CreatedFile, t.Documents() / "Mods" / "mine.package", {}}};
                       },
                       [](const JournalTrust& t) {
                           return t.Documents() / "Mods" / "mine.package";
                       },
                       false}),
    [](const ::testing::TestParamInfo<HostileJournal>& info) {
        return std::string(info.param.label);
    });

// A downloaded archive may carry a journal: the package folder is never read for one.
TEST_F(JournalTrust, AJournalInThePackageFolderIsNeverRead)
{
    const std::string placed =
        PlaceJournal(Package(), OwnPlaces(),
                     {{Change::Kind::Moved, Package() / "VELT Mod" / "velt.package",
                       Outside() / "victim"}});
    const Snapshot outside = SnapshotTree(Outside());

    Lines lines;
    EXPECT_EQ(Install(lines), RunOutcome::Completed);
    EXPECT_EQ(SnapshotTree(Outside()), outside);
    EXPECT_EQ(ReadFileBytes(Package() / JournalName), placed);
    EXPECT_FALSE(HasLine(lines, LogStyle::Warning, "journal"));
}

TEST_F(JournalTrust, AJournalOfOtherDirectoriesIsRefusedAndLeftForThoseDirectories)
{
    RunPlaces other = OwnPlaces();
    other.gameDir = game.tree / "Other Sims";
    const std::string placed = PlaceJournal(
        Documents(), other,
        {{Change::Kind::CreatedFolder, game.tree / "Other Sims" / "Game" / "Bin", {}}});
    const Snapshot before = game.Everything();

    Lines lines;
    EXPECT_EQ(Install(lines), RunOutcome::Refused);
    EXPECT_EQ(game.Everything(), before);
    EXPECT_TRUE(HasLine(lines, LogStyle::Error,
                        "is from an interrupted run on other directories: the game in " +
                            Quoted(game.tree / "Other Sims") + " and its documents in " +
                            Quoted(Documents())));
    EXPECT_EQ(lines.back(),
              InfoLine("Further Information: Install Dir Valid? Yes. Docs Dir Valid? Yes."));
}

#ifndef _WIN32
// A folder on the way to a recorded entry that is a link now leads outside: nothing is done
// through it, neither removing nor putting back.
TEST_F(JournalTrust, NothingIsDoneThroughALinkOnTheWay)
{
    fs::remove_all(Documents() / "VELT" / "Presets");
    fs::create_directory_symlink(Outside() / "victim", Documents() / "VELT" / "Presets");
    game.tree.Write("outside/victim/mine.ini.velt-aside-0", "not VELT's either");
    game.tree.Write("outside/victim/new.ini", "the outside's");
    const Snapshot outside = SnapshotTree(Outside());

    // A run that succeeded, removing what it set aside.
    PlaceJournal(Documents(), OwnPlaces(),
                 {{Change::Kind::SetAside, Documents() / "VELT" / "Presets" / "mine.ini",
                   Documents() / "VELT" / "Presets" / "mine.ini.velt-aside-0"}},
                 true);
    Lines lines;
    EXPECT_EQ(Install(lines), RunOutcome::Completed);
    EXPECT_EQ(SnapshotTree(Outside()), outside);
    EXPECT_TRUE(HasLine(lines, LogStyle::Warning,
                        Quoted(Documents() / "VELT" / "Presets") +
                            " is a link or junction now, which the installer does not follow"));

    // A run to take back, whose move would bring an outside file into the package.
    fs::remove(Documents() / JournalName);
    game.PlacePackage();
    PlaceJournal(Documents(), OwnPlaces(),
                 {{Change::Kind::Moved, Package() / "VELT" / "new.ini",
                   Documents() / "VELT" / "Presets" / "new.ini"}});
    EXPECT_EQ(Install(lines), RunOutcome::Refused);
    EXPECT_EQ(SnapshotTree(Outside()), outside);
    EXPECT_FALSE(fs::exists(Package() / "VELT" / "new.ini"));
    EXPECT_TRUE(HasLine(lines, LogStyle::Error,
                        Quoted(Documents() / "VELT" / "Presets") +
                            " is a link or junction now, which the installer does not follow"));
}
#endif

// One run at a time: while another holds the lock, a run, real or simulated, is refused before
// anything changes; once it is let go, the next run goes.
TEST_F(JournalTrust, ARunIsRefusedWhileAnotherHoldsTheLock)
{
    const LogLine refused = ErrorLine("Another run of the installer is working on these folders. "
                                      "Wait until it has finished, then run the installer again. "
                                      "Nothing was changed.");
    // Taken before the lock: Windows lets nobody read the lock file while it is held.
    const Snapshot before = game.Everything();
    {
        const auto held = velt::platform::TryLockRun(Documents() / "VELT.velt-lock");
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(IsAnotherRunWorking(game.installDir, Documents()));
        for (const InstallFlags flags : {InstallFlags{ModifyGameOptions}, Simulate})
        {
            SCOPED_TRACE(flags == Simulate ? "simulated" : "real");
            FaultGate gate;
            Lines lines;
            EXPECT_EQ(Install(lines, flags), RunOutcome::Refused);
            EXPECT_TRUE(gate.seen.empty());
            EXPECT_NE(std::find(lines.begin(), lines.end(), refused), lines.end());
            EXPECT_EQ(lines.back(),
                      InfoLine("Further Information: Install Dir Valid? Yes. Docs Dir Valid? Yes."));

            CollectedLines collected;
            {
                InstallLog log(collected);
                EXPECT_EQ(game.Uninstall(log, flags), RunOutcome::Refused);
            }
            EXPECT_TRUE(gate.seen.empty());
            EXPECT_EQ(collected.lines.back(),
                      ErrorLine("Uninstaller failed!: Another run of the installer is working on "
                                "these folders"));
        }
    }
    // The lock let go, the refused runs have left everything as it was.
    EXPECT_EQ(game.Everything(), before);
    EXPECT_FALSE(IsAnotherRunWorking(game.installDir, Documents()));
    Lines lines;
    EXPECT_EQ(Install(lines), RunOutcome::Completed);
    EXPECT_FALSE(fs::exists(Documents() / "VELT.velt-lock"));
}

// Both ends of a recorded move are there: the moved one goes only when it holds the same as its
// original; otherwise both stay, the moved one under a name that says so.
TEST_F(JournalTrust, RecoveryRemovesOnlyWhatItCanProveIsACopy)
{
    struct Case
    {
        const char* label;
        std::string installed;
        bool kept;
    };
    const Case cases[] = {
        {"the same bytes: a move across file systems cut short", "new shader", false},
        {"changed by the player since", "the player's edit", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        GameOnDisk fresh;
        fresh.PlaceEarlierInstallation();
        fresh.PlacePackage();
        // The interrupted run had filled a new folder of VELT's; the player then changed a
        // file in it and unpacked the package again.
        const fs::path filled = fresh.documentsDir / "VELT" / "Shaders";
        fresh.tree.Write(filled / "new.fx", c.installed);
        JournalContent content;
        content.places = RunPlaces{Procedure::Installation, fresh.packageDir, fresh.installDir,
                                   fresh.documentsDir};
        content.changes = {{Change::Kind::CreatedFolder, filled, {}},
                           {Change::Kind::Filled, fresh.packageDir / "VELT" / "Shaders", filled}};
        WriteFileBytes(fresh.documentsDir / JournalName, JournalFile::Text(content));

        CollectedLines collected;
        {
            InstallLog log(collected);
            EXPECT_EQ(fresh.Install(log), RunOutcome::Completed);
        }
        const fs::path recovered = filled / "new.fx.velt-recovered-0";
        EXPECT_EQ(fs::exists(recovered), c.kept);
        if (c.kept)
        {
            EXPECT_EQ(ReadFileBytes(recovered), c.installed);
            EXPECT_TRUE(HasLine(collected.lines, LogStyle::Warning,
                                "Kept " + Quoted(filled / "new.fx") + " as " + Quoted(recovered)));
        }
        else
        {
            EXPECT_NE(std::find(collected.lines.begin(), collected.lines.end(),
                                InfoLine("Removed 1 entry of " + Quoted(filled) + ": " +
                                         Quoted(fresh.packageDir / "VELT" / "Shaders") +
                                         " holds the same")),
                      collected.lines.end());
        }
        // The package's own file went in after the recovery, whole.
        EXPECT_EQ(ReadFileBytes(filled / "new.fx"), "new shader");
    }
}

// An old mod set aside, and a new folder of the same name that the player filled since: the
// recovery cannot put the old one back, says which folder is in the way and what to do; once
// the player has done it, the next run completes.
TEST_F(JournalTrust, ABlockedRecoveryNamesWhatToDoAndTheNextRunCompletes)
{
    const fs::path mod = Documents() / "Mods" / "VELT Mod";
    const fs::path aside = Documents() / "Mods" / "VELT Mod.velt-aside-0";
    fs::rename(mod, aside);
    game.tree.Write(mod / "mine.package", "the player's new file");
    PlaceJournal(Documents(), OwnPlaces(),
                 {{Change::Kind::SetAside, mod, aside}, {Change::Kind::CreatedFolder, mod, {}}});
    // The journal itself notes what was done; nothing else changes.
    const auto withoutJournal = [&] {
        Snapshot snapshot = game.Everything();
        snapshot.erase((Documents() / JournalName).lexically_relative(game.tree.Root()).generic_string());
        return snapshot;
    };
    const Snapshot before = withoutJournal();

    Lines lines;
    EXPECT_EQ(Install(lines), RunOutcome::Refused);
    EXPECT_EQ(withoutJournal(), before);
    EXPECT_TRUE(HasLine(lines, LogStyle::Warning,
                        "Kept the directory " + Quoted(mod) + ", which the installer created"));
    EXPECT_TRUE(HasLine(lines, LogStyle::Error,
                        "Unable to put back " + Quoted(mod) + " from " + Quoted(aside) +
                            ": another " + Quoted(mod) +
                            " is in the way, which the installer did not put there. Move it "
                            "elsewhere, then run the installer again."));
    EXPECT_EQ(lines.back(),
              InfoLine("Further Information: Install Dir Valid? Yes. Docs Dir Valid? Yes."));

    // The player's one action.
    fs::rename(mod, game.tree / "my new mod");
    EXPECT_EQ(Install(lines), RunOutcome::Completed);
    EXPECT_TRUE(HasLine(lines, LogStyle::Info, "Put back " + Quoted(mod)));
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_FALSE(fs::exists(Documents() / JournalName));
    EXPECT_EQ(ReadFileBytes(mod / "velt.package"), "new mod");
}

// A journal place that is not a file, and a journal that cannot be read, stop the run with a
// clear Error before any change; neither locks out the next run.
TEST_F(JournalTrust, AJournalPlaceThatIsNotAFileOrAJournalThatCannotBeReadStopsOnce)
{
    const fs::path journal = Documents() / JournalName;
    fs::create_directory(journal);
    const Snapshot before = game.Everything();
    Lines lines;
    EXPECT_EQ(Install(lines), RunOutcome::Refused);
    EXPECT_EQ(game.Everything(), before);
    EXPECT_TRUE(HasLine(lines, LogStyle::Error,
                        "The installer keeps its journal at " + Quoted(journal) +
                            ", but a folder is there. Move it elsewhere"));
    fs::remove(journal);

    WriteFileBytes(journal, std::string("VELT change journal 2\t0000"));
    EXPECT_EQ(Install(lines), RunOutcome::Refused);
    EXPECT_TRUE(HasLine(lines, LogStyle::Error, "was not acted on: it cannot be read"));
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_TRUE(fs::exists(Documents() / (JournalName + ".rejected")));
    EXPECT_EQ(Install(lines), RunOutcome::Completed);
}

// Text from the system (an exception's message naming a path) reaches the log as text.
TEST(LogText, AnExceptionsMessageIsEscapedLikeAPath)
{
    GameOnDisk game;
    game.PlacePackage();
    // Characters that would be markup, in a name every system allows.
    const fs::path strange = game.tree / "Docs &lt;i&gt; & more";
    fs::copy(game.documentsDir, strange, fs::copy_options::recursive);
    FaultGate gate;
    gate.failAt = 1;
    CollectedLines collected;
    {
        InstallLog log(collected);
        EXPECT_EQ(RunInstall(game.installDir, strange, ModifyGameOptions, log), RunOutcome::Failed);
        const std::string& document = log.Document();
        EXPECT_EQ(document.find("Docs &lt;i&gt; & more"), std::string::npos);
    }
    EXPECT_TRUE(HasLine(collected.lines, LogStyle::Error, "Installer failed!: "));
    EXPECT_TRUE(HasLine(collected.lines, LogStyle::Error, "Docs &amp;lt;i&amp;gt; &amp; more"));
}

} // namespace
