// The check of an installation on real folders: a healthy installation, then each problem on
// its own, each of which must give its one line and the right summary, and none of which may
// change a byte on disk.
#include <algorithm>
#include <functional>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ProcessRunLock.h"
#include "support/FakePlatforms.h"
#include "support/LogCapture.h"
#include "support/PeImageBytes.h"
#include "support/ScopedCurrentDir.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace
{

// Problem cases swap single settings in this text by exact match, so the spaces around "=" are
// part of what they search for. Changing the spelling here means changing the searched texts in
// the cases below as well.
const std::string HealthyOptions =
    "[options]\r\nversion = 1\r\nforcedx9 = 0\r\nmodsdisabled = 0\r\nscriptmodsenabled = 1\r\n";

// Corvane's file as an installation writes it.
std::string CorvaneNaming(const fs::path& installDir)
{
    // std::quoted adds the surrounding quotes and escapes quotes and backslashes inside the path,
    // so a Windows path comes out with doubled backslashes. The fix test searches the repaired
    // file for this same quoted form.
    std::ostringstream text;
    text << "[general]\ninstallDirectory = " << std::quoted(PathText(installDir));
    return text.str();
}

// Open to the table of problems below, each of which changes the healthy tree.
class CheckInstallationTest : public testing::Test
{
public:
    // The members declared further down are already initialised when this body runs, so the paths
    // and the tree can be used here. A problem case changes this state one step away from healthy,
    // so a new file added here can alter what several tests expect.
    CheckInstallationTest()
    {
        tree.Write(GameBin() / "TS4_x64.exe", "game executable");
        tree.Write(Library(), PeImageBytes());
        tree.Write(documentsDir / "Options.ini", HealthyOptions);
        // This file, the script mod and the shader below are the "3 files" that the healthy report
        // counts in the mod folder.
        tree.Write(ModFolder() / "VELT.package", "mod");
        tree.Write(ModFolder() / "velt.ts4script", "script mod");
        tree.Write(ModFolder() / "Shaders" / "velt.fx", "shader");
        // Lies seven folders below Mods (Other, a to f), beyond the five that are allowed for
        // .package files. The healthy test would report a warning if the depth check looked
        // outside VELT's own folder.
        tree.Write(documentsDir / "Mods" / "Other" / "a" / "b" / "c" / "d" / "e" / "f" / "x.package",
                   "another mod, too deep but not VELT's");
        tree.Write(VeltFolder() / "Settings.ini", "settings");
        tree.Write(VeltFolder() / "Corvane.ini", CorvaneNaming(installDir));
    }

    fs::path GameBin() const { return installDir / "Game" / "Bin"; }
    fs::path Library() const { return GameBin() / "d3d11.dll"; }
    fs::path ModFolder() const { return documentsDir / "Mods" / "VELT Mod"; }
    fs::path VeltFolder() const { return documentsDir / "VELT"; }
    void SetOptions(const std::string& content) { tree.Write(documentsDir / "Options.ini", content); }

    // Runs the check and returns its lines; the disk must be as it was.
    std::vector<LogLine> Check(std::size_t* problems = nullptr)
    {
        // The snapshot is taken after the test has set up its problem, so a difference found
        // afterwards comes from the check itself. The comparison uses EXPECT because gtest's
        // ASSERT macros cannot be used in a function that returns a value.
        const auto before = SnapshotTree(tree.Root());
        const std::size_t found = CheckInstallation(installDir, documentsDir, capture.Log());
        EXPECT_EQ(SnapshotTree(tree.Root()), before) << "the check changed the disk";
        // The count is optional: tests that look at the lines alone pass nothing.
        if (problems)
            *problems = found;
        return capture.Lines();
    }

    // Keeps the order of the log, which callers rely on when they read the first or second
    // warning. The closing summary is a Warning too when something was found, so one problem gives
    // two entries here.
    static std::vector<LogLine> Warnings(const std::vector<LogLine>& lines)
    {
        std::vector<LogLine> warnings;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(warnings),
                     [](const LogLine& line) { return line.style == LogStyle::Warning; });
        return warnings;
    }

    // Looks at Info lines alone: the same words in a Warning do not count as a match.
    static bool HasInfo(const std::vector<LogLine>& lines, const std::string& part)
    {
        return std::any_of(lines.begin(), lines.end(), [&](const LogLine& line) {
            return line.style == LogStyle::Info && line.text.find(part) != std::string::npos;
        });
    }

    // Must stay the first member: the two folders and the working directory below are built from
    // it in declaration order. Destruction runs the other way, so the tree goes last, after what
    // depends on it.
    TempTree tree;
    // Stands in for what the check asks of the system. Tests set its checks fields, such as
    // gameRunning and wineD3D11LoadOrder, before they run the check.
    FakePlatform platform;
    const fs::path installDir = tree / "The Sims 4";
    const fs::path documentsDir = tree / "Electronic Arts" / "The Sims 4";
    // Started outside any package folder unless a test makes one.
    ScopedCurrentDir workingDir{tree.MakeDir("elsewhere")};
    LogCapture capture;
};

} // namespace

TEST_F(CheckInstallationTest, HealthyInstallationSaysSoInItsLastLineWithoutAWarning)
{
    // Starts at a value the check should not give, so a count that was not written cannot pass for
    // 0.
    std::size_t problems = 99;
    const std::vector<LogLine> lines = Check(&problems);
    EXPECT_EQ(problems, 0u);
    EXPECT_TRUE(Warnings(lines).empty()) << testing::PrintToString(lines);
    // Stops the test here if nothing was logged, because front() and back() on an empty vector are
    // undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), InfoLine("VELT is installed and ready."));
    EXPECT_EQ(lines.front(), InfoLine("Checking the VELT installation. Nothing is changed."));
    EXPECT_TRUE(HasInfo(lines, "is in place with 3 files.")) << testing::PrintToString(lines);
    EXPECT_TRUE(HasInfo(lines, "(forcedx9 = 0)"));
    EXPECT_TRUE(HasInfo(lines, "(modsdisabled = 0)"));
    EXPECT_TRUE(HasInfo(lines, "(scriptmodsenabled = 1)"));
    EXPECT_TRUE(HasInfo(lines, "The Sims 4 is not running."));
}

// One row of the table: make damages the healthy tree or sets the fake platform, and the test then
// runs the check once on the result.
struct ProblemCase
{
    // Becomes the last part of the test's name, so it must be unique within the table and made of
    // letters and digits, which gtest requires of such names.
    const char* name;
    // Takes the plain fixture rather than the parameterised one, so what a case touches has to be
    // a public member of CheckInstallationTest.
    std::function<void(CheckInstallationTest&)> make;
    // A part of the one Warning the problem gives; empty: no problem at all.
    std::string warning;
};

// gtest finds this through the type's namespace and prints the case by its name. Without it, a
// failure would show the parameter as raw bytes.
void PrintTo(const ProblemCase& problem, std::ostream* out) { *out << problem.name; }

// Adds the parameter in a class of its own, so that the TEST_F tests can go on using the base
// fixture, which has none.
class CheckProblem : public CheckInstallationTest, public testing::WithParamInterface<ProblemCase>
{
};

TEST_P(CheckProblem, GivesItsOneLineAndTheRightSummary)
{
    const ProblemCase& problem = GetParam();
    // Has to come before Check, whose first snapshot would otherwise lack the problem.
    problem.make(*this);

    std::size_t problems = 99;
    const std::vector<LogLine> lines = Check(&problems);
    ASSERT_FALSE(lines.empty());
    std::vector<LogLine> warnings = Warnings(lines);
    // Cases that expect no problem must end exactly as the healthy installation does, and return
    // before the expectations for one problem.
    if (problem.warning.empty())
    {
        EXPECT_EQ(problems, 0u);
        EXPECT_TRUE(warnings.empty()) << testing::PrintToString(lines);
        EXPECT_EQ(lines.back(), InfoLine("VELT is installed and ready."));
        return;
    }
    EXPECT_EQ(problems, 1u);
    EXPECT_EQ(lines.back(),
              WarningLine("1 problem found: VELT will not work as it should until it is fixed, "
                          "as said above."));
    // Two warnings for one problem: its own line first, the summary last. A problem reported
    // twice, or one that sets off a second finding, fails here. The assertion also guards the
    // front() that follows.
    ASSERT_EQ(warnings.size(), 2u) << testing::PrintToString(lines);
    EXPECT_NE(warnings.front().text.find(problem.warning), std::string::npos)
        << warnings.front().text;
}

// Builds an entry under the key that holds for all programs in the Wine prefix. Entries for a
// single program lie under AppDefaults instead, and a case that needs one spells it out in full.
velt::platform::DllLoadOrder MachineEntry(const char* name, const char* value)
{
    return {.key = "Software\\Wine\\DllOverrides", .name = name, .value = value};
}

// The tree as the fixture made it, changed by one problem.
struct Tree
{
    // Writes Options.ini as the healthy text with one piece replaced. The new piece may differ in
    // length: "modsdisabled = 0" has 16 characters and "modsdisabled=1" has 14, and the rest of
    // the file closes up around it.
    static void Options(CheckInstallationTest& test, const std::string& from,
                        const std::string& to)
    {
        std::string options = HealthyOptions;
        // The text must occur in HealthyOptions. If it does not, find gives npos and replace
        // throws std::out_of_range, so a misspelt case fails instead of testing a healthy file.
        options.replace(options.find(from), from.size(), to);
        test.tree.Write(test.documentsDir / "Options.ini", options);
    }
};

INSTANTIATE_TEST_SUITE_P(
    Problems, CheckProblem,
    testing::Values(
        ProblemCase{"ModsSwitchedOff",
                    [](auto& t) { Tree::Options(t, "modsdisabled = 0", "modsdisabled = 1"); },
                    "(modsdisabled = 1 in Options.ini)"},
        ProblemCase{"ScriptModsOffWithAScriptMod",
                    [](auto& t) {
                        // The script mod written by the fixture is still there, which is what
                        // makes the switched-off setting a problem.
                        Tree::Options(t, "scriptmodsenabled = 1", "scriptmodsenabled = 0");
                    },
                    "(scriptmodsenabled = 0 in Options.ini)"},
        ProblemCase{"ScriptModsOffWithoutAScriptMod",
                    [](auto& t) {
                        Tree::Options(t, "scriptmodsenabled = 1", "scriptmodsenabled = 0");
                        // The same setting as in the case before, but with no .ts4script file left
                        // in VELT's folder there is nothing it could keep from loading, so no
                        // warning is expected.
                        fs::remove(t.ModFolder() / "velt.ts4script");
                    },
                    ""},
        ProblemCase{"DirectX9Mode",
                    [](auto& t) { Tree::Options(t, "forcedx9 = 0", "forcedx9 = 1"); },
                    "DirectX 9 mode (forcedx9 = 1 in \""},
        ProblemCase{"KeysMissingAreUnknownNotProblems",
                    [](auto& t) { t.tree.Write(t.documentsDir / "Options.ini", "[options]\r\n"); },
                    ""},
        ProblemCase{"SettingNotInTheGamesForm",
                    [](auto& t) { Tree::Options(t, "modsdisabled = 0", "modsdisabled=1"); },
                    ""},
        ProblemCase{"LibraryMissing", [](auto& t) { fs::remove(t.Library()); },
                    "d3d11.dll\" is missing. Install VELT again to repair the installation."},
        ProblemCase{"ModFolderMissing", [](auto& t) { fs::remove_all(t.ModFolder()); },
                    "VELT Mod\" is missing. Install VELT again to repair the installation."},
        ProblemCase{"DocumentsFolderMissing", [](auto& t) { fs::remove_all(t.VeltFolder()); },
                    "VELT\" is missing. Install VELT again to repair the installation."},
        ProblemCase{"DamagedLibrary",
                    [](auto& t) { t.tree.Write(t.Library(), "MZ cut short"); },
                    "is damaged: it is not a valid 64-bit Windows library (error 193)."},
        ProblemCase{"CorvaneNamingAnotherDirectory",
                    [](auto& t) {
                        // The other directory is really created, so the case shows that an
                        // existing directory is still reported when it is not the one being
                        // checked.
                        t.tree.Write(t.VeltFolder() / "Corvane.ini",
                                     CorvaneNaming(t.tree.MakeDir("Another Sims 4")));
                    },
                    "Another Sims 4\" as the game's directory, not \""},
        ProblemCase{"CorvaneMissing", [](auto& t) { fs::remove(t.VeltFolder() / "Corvane.ini"); },
                    "Corvane.ini\" is missing."},
        ProblemCase{"PackageTooDeep",
                    [](auto& t) {
                        // Counted from Mods, the folders are VELT Mod, a, b, c, d and e: six, one
                        // more than the limit of five.
                        t.tree.Write(t.ModFolder() / "a" / "b" / "c" / "d" / "e" / "deep.package",
                                     "mod");
                    },
                    "deep.package\" lies 6 folders below Mods, deeper than the game reads "
                    ".package files (five folders at most)"},
        ProblemCase{"PackageAtTheDeepestTheGameReads",
                    [](auto& t) {
                        // The other side of the limit: VELT Mod, a, b, c and d make exactly five,
                        // which is still read.
                        t.tree.Write(t.ModFolder() / "a" / "b" / "c" / "d" / "deep.package", "mod");
                    },
                    ""},
        ProblemCase{"ScriptModTooDeep",
                    [](auto& t) {
                        // VELT Mod and Shaders make two folders where script mods may have one.
                        // Moving the file rather than copying it leaves no second script mod at an
                        // allowed depth.
                        fs::rename(t.ModFolder() / "velt.ts4script",
                                   t.ModFolder() / "Shaders" / "velt.ts4script");
                    },
                    "velt.ts4script\" lies 2 folders below Mods, deeper than the game reads "
                    ".ts4script files (one folder at most)"},
        ProblemCase{"JournalOfAnEarlierVersionInTheDocuments",
                    [](auto& t) { t.tree.Write(t.documentsDir / "VELT.velt-journal", "journal"); },
                    "VELT.velt-journal\" is not acted on."},
        ProblemCase{"JournalOfAnEarlierVersionBesideTheGame",
                    [](auto& t) { t.tree.Write(t.GameBin() / "VELT.velt-journal", "journal"); },
                    "VELT.velt-journal\" is not acted on."},
        ProblemCase{"InterruptedWhileSwapping",
                    [](auto& t) {
                        // The first word of the marker, "installation", is the kind of run the
                        // warning names in brackets. Without a marker, as in the next case, the
                        // kind is reported as unknown.
                        t.tree.Write(t.GameBin() / "VELT.velt-swapping", "installation swapping\n");
                        // Marker and staged file together must give one problem, not one for each
                        // leftover.
                        t.tree.Write(t.GameBin() / "d3d11.dll.velt-new", "new");
                    },
                    "A run of the installer (installation) did not finish"},
        ProblemCase{"StagedEntryWithoutAMarker",
                    [](auto& t) { t.tree.Write(t.documentsDir / "Options.ini.velt-new", "x"); },
                    "A run of the installer (of unknown kind) did not finish"},
        ProblemCase{"SetAsideLibrary",
                    [](auto& t) { t.tree.Write(t.GameBin() / "d3d11.dll.velt-aside-0", "old"); },
                    "d3d11.dll.velt-aside-0\" was set aside by a run of an earlier version"},
        ProblemCase{"SetAsideSettingsDeepInVeltsFolder",
                    [](auto& t) {
                        // Covers a file in a subfolder and a number of two digits. A name that
                        // ends after "velt-aside-" without a number is not taken for a set-aside
                        // file, as a later case shows.
                        t.tree.Write(t.VeltFolder() / "Presets" / "mine.ini.velt-aside-12", "old");
                    },
                    "mine.ini.velt-aside-12\" was set aside"},
        ProblemCase{"NotASetAsideName",
                    [](auto& t) { t.tree.Write(t.GameBin() / "d3d11.dll.velt-aside-", "x"); },
                    ""},
        ProblemCase{"BackupsAreNoProblem",
                    [](auto& t) {
                        // Backups are expected leftovers, whether plain or numbered, and beside
                        // the game's settings as well as in VELT's own folder.
                        t.tree.Write(t.documentsDir / "Options.ini.backup", HealthyOptions);
                        t.tree.Write(t.documentsDir / "Options.ini.backup.2", HealthyOptions);
                        t.tree.Write(t.VeltFolder() / "Settings.ini.backup", "settings");
                    },
                    ""},
        ProblemCase{"GameRunningIsNoProblem", [](auto& t) { t.platform.checks.gameRunning = true; },
                    ""},
        ProblemCase{"WineToldToUseItsOwnD3D11",
                    [](auto& t) { t.platform.checks.wineD3D11LoadOrder = MachineEntry("d3d11", "builtin"); },
                    "Wine is told to use its own d3d11 (\"d3d11\"=\"builtin\" under "
                    "[Software\\Wine\\DllOverrides] in user.reg), so the game never loads VELT's "
                    "d3d11.dll. Run winecfg and on its Libraries tab set d3d11 to \"Native then "
                    "Builtin\"."},
        // The entry that decided is the one quoted and the one to change.
        ProblemCase{"WineToldToUseItsOwnD3D11ByAStarredEntryOfTheGame",
                    [](auto& t) {
                        // Differs from the entry before in three ways: it belongs to one program,
                        // its name is starred and its value lists both words. With "builtin" first
                        // Wine turns to its own library first, so it counts as a problem, and the
                        // advice must name the program and the starred entry.
                        t.platform.checks.wineD3D11LoadOrder = velt::platform::DllLoadOrder{
                            .key = "Software\\Wine\\AppDefaults\\TS4_x64.exe\\DllOverrides",
                            .name = "*d3d11",
                            .value = "builtin,native"};
                    },
                    "(\"*d3d11\"=\"builtin,native\" under "
                    "[Software\\Wine\\AppDefaults\\TS4_x64.exe\\DllOverrides] in user.reg), so the "
                    "game never loads VELT's d3d11.dll. Run winecfg and on its Libraries tab for "
                    "TS4_x64.exe (chosen on the Applications tab) set *d3d11 to \"Native then "
                    "Builtin\"."},
        ProblemCase{"WineToldToLoadNoD3D11",
                    [](auto& t) { t.platform.checks.wineD3D11LoadOrder = MachineEntry("d3d11", ""); },
                    "Wine is told to load no d3d11 at all (\"d3d11\"=\"\" under"},
        ProblemCase{"WineEntryOfNoKnownWordLoadsNone",
                    [](auto& t) { t.platform.checks.wineD3D11LoadOrder = MachineEntry("d3d11", "disabled"); },
                    "Wine is told to load no d3d11 at all (\"d3d11\"=\"disabled\" under"},
        ProblemCase{"WineToldToPreferNative",
                    [](auto& t) {
                        // The same two words in the other order: "native" comes first, so VELT's
                        // library is found before Wine's own and there is no problem.
                        t.platform.checks.wineD3D11LoadOrder = MachineEntry("*d3d11", "native,builtin");
                    },
                    ""},
        ProblemCase{"WineToldToPreferNativeInShort",
                    [](auto& t) { t.platform.checks.wineD3D11LoadOrder = MachineEntry("d3d11", " N"); },
                    ""},
        // Without an entry Wine gives the game its own d3d11; Proton sets one as it starts the
        // game, in the prefix Steam keeps for it.
        ProblemCase{"WineWithoutAnEntry",
                    [](auto& t) { t.platform.checks.wineD3D11LoadOrder = velt::platform::DllLoadOrder{}; },
                    "Nothing tells Wine to load VELT's d3d11.dll: the Wine prefix's user.reg sets no "
                    "load order for d3d11, so the game gets Wine's own. In Steam, set the game's "
                    "launch options to WINEDLLOVERRIDES=\"d3d11=n,b\" %command%; or run winecfg, "
                    "add TS4_x64.exe on its Applications tab, and on its Libraries tab add d3d11 and "
                    "set it to \"Native then Builtin\"."},
        ProblemCase{"ProtonPrefixWithoutAnEntry",
                    [](auto& t) {
                        velt::platform::DllLoadOrder none;
                        // The one difference from the case above, which has no entry either: this
                        // flag alone turns the missing entry from a problem into none.
                        none.steamProtonPrefix = true;
                        t.platform.checks.wineD3D11LoadOrder = none;
                    },
                    ""}),
    [](const testing::TestParamInfo<ProblemCase>& info) { return std::string(info.param.name); });

// Corvane.ini goes with VELT's folder, yet it must not be counted as a fourth problem beside the
// folder that held it. The summary also changes to its plural wording here.
TEST_F(CheckInstallationTest, NothingInstalledNamesEachMissingPartAndCountsThem)
{
    fs::remove(Library());
    fs::remove_all(ModFolder());
    fs::remove_all(VeltFolder());
    std::size_t problems = 0;
    const std::vector<LogLine> lines = Check(&problems);
    EXPECT_EQ(problems, 3u);
    EXPECT_EQ(lines.back(), WarningLine("3 problems found: VELT will not work as it should "
                                        "until they are fixed, as said above."));
    // One line for each of the three missing parts, plus the summary.
    EXPECT_EQ(Warnings(lines).size(), 4u) << testing::PrintToString(lines);
}

// The check is given no package path and takes the current directory for it. A library found there
// is compared with the installed one, and the result is information: even a difference leaves the
// installation ready.
TEST_F(CheckInstallationTest, PackageLibraryIsComparedByteForByteWithTheInstalledOne)
{
    const fs::path package = tree.MakeDir("package");
    // Replaces the fixture's neutral working directory for the rest of this test.
    ScopedCurrentDir inPackage(package);
    struct
    {
        std::string bytes;
        const char* says;
    } cases[]{{PeImageBytes(), "is the library installed, the same version."},
              {PeImageBytes() + "a newer build", "differs from the library installed"}};
    for (const auto& library : cases)
    {
        // Overwrites the library of the previous round before Check takes its snapshot, so this
        // write is not mistaken for a change by the check.
        tree.Write(package / "d3d11.dll", library.bytes);
        const std::vector<LogLine> lines = Check();
        EXPECT_TRUE(HasInfo(lines, library.says)) << testing::PrintToString(lines);
        EXPECT_EQ(lines.back(), InfoLine("VELT is installed and ready."));
    }
}

// A run at work has parts missing or set aside for a while: the report says so before any of
// its findings, and still reports them.
TEST_F(CheckInstallationTest, RunAtWorkIsSaidFirst)
{
    // Gives the report a real finding, so that the test can show the notice of a running installer
    // comes before it and does not replace it.
    fs::remove(Library());
    // The lock file gets a tree of its own, outside the folders being checked.
    TempTree lockTree;
    ProcessRunLock runLock(lockTree / "run.lock");
    velt::platform::ScopedOverride<velt::platform::RunLockPlatform> lockOverride(runLock);
    // Has to stay in scope until the check has run: the object returned stands for the lock being
    // held.
    const auto held = runLock.TryLock();
    ASSERT_NE(held, nullptr);
    const std::size_t problems = CheckInstallation(installDir, documentsDir, capture.Log());
    const std::vector<LogLine> warnings = Warnings(capture.Lines());
    // The notice, the missing library and the summary make three warnings, while the count below
    // stays at 1 because the notice is not a problem of the installation.
    ASSERT_EQ(warnings.size(), 3u) << testing::PrintToString(capture.Lines());
    EXPECT_EQ(warnings.front(),
              WarningLine("An installation or uninstallation of VELT is working on these folders "
                          "right now: what this check finds may change while it runs. Check "
                          "again once it has finished."));
    EXPECT_NE(warnings[1].text.find("d3d11.dll\" is missing."), std::string::npos);
    EXPECT_EQ(problems, 1u);
}

// The fix of what the check finds, one finding at a time and all together: each is fixed, the
// game's settings are backed up first when they change, the check after it finds nothing, and
// nothing else on the disk changes. While the game runs nothing changes at all.
struct FixCase
{
    const char* name;
    // Run in the order listed, on the same fixture, before the fix starts.
    std::vector<std::function<void(CheckInstallationTest&)>> make;
    // Whether the fix edits Options.ini, so that its backup holds the content before.
    bool editsOptions;
};

void PrintTo(const FixCase& fix, std::ostream* out) { *out << fix.name; }

// The steps are static and take the fixture as a parameter, so that the test of the refusal, which
// is not a FixFinding, can use them too.
class FixFinding : public CheckInstallationTest, public testing::WithParamInterface<FixCase>
{
public:
    static void DirectX9(CheckInstallationTest& t) { Tree::Options(t, "forcedx9 = 0", "forcedx9 = 1"); }
    static void ModsOff(CheckInstallationTest& t)
    {
        Tree::Options(t, "modsdisabled = 0", "modsdisabled = 1");
    }
    static void ScriptModsOff(CheckInstallationTest& t)
    {
        Tree::Options(t, "scriptmodsenabled = 1", "scriptmodsenabled = 0");
    }
    static void CorvaneElsewhere(CheckInstallationTest& t)
    {
        // Names the other directory without creating it: a new folder would be a change that the
        // fix has no reason to undo.
        t.tree.Write(t.VeltFolder() / "Corvane.ini", CorvaneNaming(t.tree / "Another Sims 4"));
    }
    static void CorvaneMissing(CheckInstallationTest& t)
    {
        fs::remove(t.VeltFolder() / "Corvane.ini");
    }
    static void InterruptedWhileStaging(CheckInstallationTest& t)
    {
        // A run that stopped while staging: the marker and a partly written new library lie beside
        // the installed one, which is still whole. The fix has to remove both leftovers to get
        // back to the healthy tree.
        t.tree.Write(t.GameBin() / "VELT.velt-staging", "installation staging\n");
        t.tree.Write(t.GameBin() / "d3d11.dll.velt-new", "half a library");
    }
};

TEST_P(FixFinding, IsFixedWithABackupAndNothingElseChanges)
{
    const FixCase& fix = GetParam();
    const fs::path corvane = VeltFolder() / "Corvane.ini";
    // Taken before the problems are made, so the healthy tree itself is the target: settings must
    // return to their healthy bytes and leftovers must be gone.
    std::map<std::string, std::string> expected = SnapshotTree(tree.Root());
    for (const auto& make : fix.make)
        make(*this);
    // Read after the problems are made and before the fix, because the backup must hold the
    // settings as the fix found them.
    const std::string optionsBefore = ReadFileBytes(documentsDir / "Options.ini");
    // Makes sure there is something to fix; otherwise the test could pass with a fix that does
    // nothing.
    ASSERT_GT(CountFixableFindings(installDir, documentsDir), 0u);

    const FixResult result = FixInstallation(installDir, documentsDir, 0, capture.Log());

    EXPECT_EQ(result.outcome, RunOutcome::Completed) << testing::PrintToString(capture.Lines());
    EXPECT_EQ(result.problemsLeft, 0u) << testing::PrintToString(capture.Lines());
    EXPECT_EQ(capture.Lines().back(), InfoLine("VELT is installed and ready."));
    EXPECT_EQ(CountFixableFindings(installDir, documentsDir), 0u);
    // The backup is the one file the fix may add. Its key is written as the snapshot writes its
    // own, relative to the root and with forward slashes. When the settings are not edited, a
    // backup counts as an unexpected change.
    if (fix.editsOptions)
        expected[fs::relative(documentsDir / "Options.ini.backup", tree.Root()).generic_string()] =
            optionsBefore;
    // Corvane's file is written as the installation writes it; the check above read it.
    const std::string corvaneKey = fs::relative(corvane, tree.Root()).generic_string();
    std::map<std::string, std::string> after = SnapshotTree(tree.Root());
    // Needed before the lookup below, since operator[] on a missing key would quietly add an empty
    // entry.
    ASSERT_TRUE(after.count(corvaneKey));
    std::ostringstream named;
    named << std::quoted(PathText(installDir));
    EXPECT_NE(after[corvaneKey].find(named.str()), std::string::npos) << after[corvaneKey];
    // Taken out on both sides, because this file is judged by the directory it names and not by
    // its exact bytes. The comparison that follows covers the rest of the tree, in both
    // directions: files lost and files added.
    after.erase(corvaneKey);
    expected.erase(corvaneKey);
    EXPECT_EQ(after, expected);
}

// Three findings of different kinds are waiting, in settings, in a missing file and in leftovers,
// so a fix that began with one of them before looking for the game would show in the snapshot.
TEST_F(CheckInstallationTest, FixIsRefusedWhileTheGameRunsWithNothingChanged)
{
    FixFinding::DirectX9(*this);
    FixFinding::CorvaneMissing(*this);
    FixFinding::InterruptedWhileStaging(*this);
    // For the check alone a running game is no problem, but it is reason enough to refuse the fix.
    platform.checks.gameRunning = true;
    // Taken with the problems in place: a refusal must leave them exactly as they are.
    const auto before = SnapshotTree(tree.Root());

    const FixResult result = FixInstallation(installDir, documentsDir, 0, capture.Log());

    EXPECT_EQ(result.outcome, RunOutcome::Refused);
    EXPECT_EQ(SnapshotTree(tree.Root()), before);
}

// The last value of a row must match what its steps do to Options.ini, since it decides whether a
// backup is expected; a wrong one makes the comparison of the trees fail.
INSTANTIATE_TEST_SUITE_P(
    Findings, FixFinding,
    testing::Values(FixCase{"DirectX9Mode", {&FixFinding::DirectX9}, true},
                    FixCase{"ModsSwitchedOff", {&FixFinding::ModsOff}, true},
                    FixCase{"ScriptModsOffWithAScriptMod", {&FixFinding::ScriptModsOff}, true},
                    FixCase{"CorvaneNamingAnotherDirectory", {&FixFinding::CorvaneElsewhere}, false},
                    FixCase{"CorvaneMissing", {&FixFinding::CorvaneMissing}, false},
                    FixCase{"InterruptedWhileStaging", {&FixFinding::InterruptedWhileStaging}, false},
                    FixCase{"AllTogether",
                            {&FixFinding::DirectX9, &FixFinding::ModsOff, &FixFinding::ScriptModsOff,
                             &FixFinding::CorvaneElsewhere, &FixFinding::InterruptedWhileStaging},
                            true}),
    [](const testing::TestParamInfo<FixCase>& info) { return std::string(info.param.name); });
