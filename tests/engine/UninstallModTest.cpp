// The uninstall procedure on real folders: the three installed entries beside files of the
// game and of other mods, which must survive.
#include <algorithm>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "FileSystemAbilities.h"
#include "support/FakePlatforms.h"
#include "support/LogCapture.h"
#include "support/NotAFullPath.h"
#include "support/ScopedCurrentDir.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace
{

using Lines = std::vector<LogLine>;
using Snapshot = std::map<std::string, std::string>;

LogLine Deleting(const fs::path& entry) { return WarningLine("Deleting " + Quoted(entry)); }
LogLine DeletingDir(const fs::path& dir)
{
    return InfoLine("Recursively deleting directory " + Quoted(dir));
}
LogLine NothingToRemove(const fs::path& target)
{
    return WarningLine("Nothing to remove at " + Quoted(target));
}

const LogLine SimulatedRemove = NoteLine("Simulate: std::filesystem::remove");
const LogLine Start = InfoLine("Uninstalling VELT...");
const LogLine Completion = InfoLine("Uninstallation complete. Thanks for trying VELT.");
const LogLine NotFound =
    ErrorLine("VELT was not found in these directories. Check that the installation and "
              "documents directories are the ones VELT was installed into.");
const LogLine SimulationEnd = NoteLine(
    "Simulate: This is the end of the simulated uninstallation. Absolutely nothing was changed.");

bool Exists(const fs::path& entry) { return fs::exists(fs::symlink_status(entry)); }

// Which of the three installed entries are on disk.
struct Installed
{
    const char* label;
    bool proxyLibrary;
    bool modFolder;
    bool veltFolder;
};

void PrintTo(const Installed& installed, std::ostream* out) { *out << installed.label; }

class UninstallModTest : public ::testing::Test
{
protected:
    UninstallModTest()
    {
        WriteFile(installDir / "Game" / "Bin" / "TS4_x64.exe", "game executable");
        WriteFile(documentsDir / "Options.ini", "forcedx9 = 0\n");
        WriteFile(documentsDir / "Mods" / "Other Mod" / "other.package", "another mod");
    }

    static void WriteFile(const fs::path& file, const std::string& content)
    {
        fs::create_directories(file.parent_path());
        WriteFileBytes(file, content);
    }

    // One entry per folder, so that the listing order cannot change the log.
    void Place(const Installed& installed)
    {
        if (installed.proxyLibrary)
            WriteFile(proxyLibrary, "VELT proxy library");
        if (installed.modFolder)
            WriteFile(modFolder / "Shaders" / "velt.package", "VELT mod");
        if (installed.veltFolder)
            WriteFile(veltFolder / "Settings.ini", "settings");
    }

    void Uninstall(InstallFlags flags, LogCapture& capture)
    {
        UninstallMod(installDir, documentsDir, flags, capture.Log());
    }

    // The lines of one target: its removal when it is there, else the warning that passes it.
    Lines ProxyLibraryLines(bool present, bool simulated) const
    {
        if (!present)
            return {NothingToRemove(proxyLibrary)};
        if (!simulated)
            return {Deleting(proxyLibrary)};
        return {Deleting(proxyLibrary), SimulatedRemove};
    }
    Lines ModFolderLines(bool present, bool simulated) const
    {
        const fs::path shaders = modFolder / "Shaders";
        if (!present)
            return {NothingToRemove(modFolder)};
        if (!simulated)
            return {DeletingDir(modFolder), DeletingDir(shaders), Deleting(shaders / "velt.package")};
        return {DeletingDir(modFolder),
                DeletingDir(shaders),
                Deleting(shaders / "velt.package"),
                SimulatedRemove,
                SimulatedRemove,
                SimulatedRemove};
    }
    Lines VeltFolderLines(bool present, bool simulated) const
    {
        if (!present)
            return {NothingToRemove(veltFolder)};
        if (!simulated)
            return {DeletingDir(veltFolder), Deleting(veltFolder / "Settings.ini")};
        return {DeletingDir(veltFolder), Deleting(veltFolder / "Settings.ini"), SimulatedRemove,
                SimulatedRemove};
    }
    Lines RealRunLines(const Installed& installed) const
    {
        return Concat({{Start},
                       ProxyLibraryLines(installed.proxyLibrary, false),
                       ModFolderLines(installed.modFolder, false),
                       VeltFolderLines(installed.veltFolder, false),
                       {Completion}});
    }

    // What must survive every uninstallation.
    void ExpectOnlyTheGameAndOtherModsLeft() const
    {
        EXPECT_EQ(SnapshotTree(installDir), (Snapshot{{"Game", "<dir>"},
                                                      {"Game/Bin", "<dir>"},
                                                      {"Game/Bin/TS4_x64.exe", "game executable"}}));
        EXPECT_EQ(SnapshotTree(documentsDir),
                  (Snapshot{{"Mods", "<dir>"},
                            {"Mods/Other Mod", "<dir>"},
                            {"Mods/Other Mod/other.package", "another mod"},
                            {"Options.ini", "forcedx9 = 0\n"}}));
    }

    TempTree tree;
    LogCapture capture;
    // The system's own file system, but one that sees links to files (the Windows program
    // under Wine would add its warning of hidden links to every run's lines).
    FakeFileSystem fileSystem;
    velt::platform::ScopedOverride<velt::platform::FileSystemPlatform> fileSystemScope{fileSystem};
    fs::path installDir = tree / "The Sims 4";
    fs::path documentsDir = tree / "Electronic Arts" / "The Sims 4";
    fs::path proxyLibrary = installDir / "Game" / "Bin" / "d3d11.dll";
    fs::path modFolder = documentsDir / "Mods" / "VELT Mod";
    fs::path veltFolder = documentsDir / "VELT";
};

// None of the three where the directories say is no uninstallation that worked: VELT may be
// installed elsewhere. The run fails after passing over each target, real or simulated.
TEST_F(UninstallModTest, NothingInstalledInTheseDirectoriesIsRefusedWithNothingChanged)
{
    const Lines expected{Start,
                         NothingToRemove(proxyLibrary),
                         NothingToRemove(modFolder),
                         NothingToRemove(veltFolder),
                         NotFound};
    for (const InstallFlags flags : {InstallFlags{0}, Simulate})
    {
        SCOPED_TRACE(flags);
        const Snapshot before = SnapshotTree(tree.Root());
        {
            LogCapture run;
            try
            {
                UninstallMod(installDir, documentsDir, flags, run.Log());
                ADD_FAILURE() << "no exception";
            }
            catch (const InstallError& error)
            {
                EXPECT_STREQ(error.what(), "VELT was not found in these directories");
            }
            EXPECT_EQ(run.Lines(), expected);
        }
        {
            LogCapture run;
            EXPECT_EQ(RunUninstall(installDir, documentsDir, flags, run.Log()),
                      RunOutcome::Refused);
            EXPECT_EQ(run.Lines(),
                      Concat({expected, {ErrorLine("Uninstaller failed!: VELT was not found in "
                                                   "these directories")}}));
        }
        EXPECT_EQ(SnapshotTree(tree.Root()), before);
    }
}

// A blank field, or a Windows path on Linux, would name targets inside the working directory.
TEST_F(UninstallModTest, DirectoryThatIsNotAFullPathIsRefusedBeforeAnyRemoval)
{
    Place({"all", true, true, true});
    // What a relative directory would name, from where the uninstaller runs.
    ScopedCurrentDir inDocuments(documentsDir);
    for (const NotAFullPathCase& c : NotAFullPathCases(installDir, documentsDir))
    {
        for (const InstallFlags flags : {InstallFlags{0}, Simulate})
        {
            SCOPED_TRACE(std::string(c.name) + (flags & Simulate ? ", simulated" : ", real"));
            const Snapshot before = SnapshotTree(tree.Root());
            LogCapture run;

            EXPECT_EQ(RunUninstall(c.install, c.documents, flags, run.Log()),
                      RunOutcome::Refused);

            EXPECT_EQ(run.Lines(),
                      Concat({{Start},
                              c.problems,
                              {ErrorLine("Uninstaller failed!: Directory is not a full path. "
                                         "Nothing was changed.")}}));
            EXPECT_EQ(SnapshotTree(tree.Root()), before);
        }
    }
}

TEST_F(UninstallModTest, SimulationWithEverythingInstalledNotesEveryRemovalAndChangesNothing)
{
    Place({"all", true, true, true});
    const Snapshot before = SnapshotTree(tree.Root());

    Uninstall(Simulate, capture);

    EXPECT_EQ(capture.Lines(), Concat({{Start},
                                       ProxyLibraryLines(true, true),
                                       ModFolderLines(true, true),
                                       VeltFolderLines(true, true),
                                       {Completion, SimulationEnd}}));
    EXPECT_EQ(SnapshotTree(tree.Root()), before);
}

TEST_F(UninstallModTest, RealRunRemovesAllThreeEntriesAndNothingElse)
{
    const Installed all{"all", true, true, true};
    Place(all);

    Uninstall(0, capture);

    EXPECT_EQ(capture.Lines(), RealRunLines(all));
    ExpectOnlyTheGameAndOtherModsLeft();
}

// The targets are counted before the first removal: one unit per entry, folders included,
// and the bar ends with the last removal, before the completion line.
TEST_F(UninstallModTest, ProgressCountsEveryEntryAndEndsWithTheRun)
{
    class LinesAndProgress : public LogSink
    {
    public:
        void Line(LogStyle, const std::string& text, const std::string&) override
        {
            lines.push_back(text);
        }
        void Progress(std::size_t done, std::size_t total) override
        {
            steps.emplace_back(done, total);
            linesAtStep.push_back(lines.size());
        }
        std::vector<std::string> lines;
        std::vector<std::pair<std::size_t, std::size_t>> steps;
        std::vector<std::size_t> linesAtStep;
    };
    for (const InstallFlags flags : {InstallFlags{Simulate}, InstallFlags{0}})
    {
        SCOPED_TRACE(flags);
        Place({"all", true, true, true});
        LinesAndProgress sink;
        {
            InstallLog log(sink);
            UninstallMod(installDir, documentsDir, flags, log);
        }
        // The library; the mod folder, Shaders and its file; VELT and Settings.ini.
        const std::size_t total = 1 + 3 + 2;
        std::vector<std::pair<std::size_t, std::size_t>> expected{{0, total}};
        for (std::size_t done = 1; done <= total; ++done)
            expected.emplace_back(done, total);
        EXPECT_EQ(sink.steps, expected);
        ASSERT_FALSE(sink.lines.empty());
        EXPECT_EQ(sink.lines.back(), flags & Simulate ? SimulationEnd.text : Completion.text);
        EXPECT_LT(sink.linesAtStep.back(), sink.lines.size());
    }
}

TEST_F(UninstallModTest, TrailingSeparatorOnTheInstallDirectoryGivesTheSameLibraryPath)
{
    Place({"proxy", true, false, false});
    for (const fs::path& given : {installDir, installDir / ""})
    {
        SCOPED_TRACE(PathText(given));
        LogCapture run;
        UninstallMod(given, documentsDir, Simulate, run.Log());
        const Lines lines = run.Lines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[1], Deleting(proxyLibrary));
    }
}

TEST_F(UninstallModTest, RefusedStatusQueryEndsTheRunAndPropagates)
{
    // A name no file system takes: its status query fails for another reason than "not found".
    documentsDir = tree / std::string(300, 'x') / "Documents";
    if (!StatusQueryIsRefused(documentsDir / "Mods" / "VELT Mod"))
        GTEST_SKIP() << "this system answers a status query on an overlong name";
    Place({"proxy", true, false, false});

    EXPECT_THROW(Uninstall(0, capture), fs::filesystem_error);

    // Every target is looked at before the first removal (to count the work ahead), so the
    // refused query ends the run with nothing removed and nothing after it written.
    EXPECT_EQ(capture.Lines(), (Lines{Start}));
    EXPECT_TRUE(Exists(proxyLibrary));
}

// After a partial installation or an uninstallation that stopped half-way, a run removes what
// is left; a repeated run finds nothing left and says so as a failure.
class PartialUninstallTest : public UninstallModTest,
                             public ::testing::WithParamInterface<Installed>
{
};

TEST_P(PartialUninstallTest, RemovesWhatIsThereAndCompletes)
{
    const Installed installed = GetParam();
    Place(installed);

    Uninstall(0, capture);

    EXPECT_EQ(capture.Lines(), RealRunLines(installed));
    ExpectOnlyTheGameAndOtherModsLeft();

    LogCapture repeated;
    EXPECT_THROW(Uninstall(0, repeated), InstallError);
    EXPECT_EQ(repeated.Lines(), (Lines{Start, NothingToRemove(proxyLibrary),
                                       NothingToRemove(modFolder), NothingToRemove(veltFolder),
                                       NotFound}));
    ExpectOnlyTheGameAndOtherModsLeft();
}

INSTANTIATE_TEST_SUITE_P(, PartialUninstallTest,
                         ::testing::Values(Installed{"ProxyLibraryMissing", false, true, true},
                                           Installed{"ModFolderMissing", true, false, true},
                                           Installed{"VeltFolderMissing", true, true, false},
                                           Installed{"OnlyVeltFolderLeft", false, false, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// A link in place of the mod folder is there to remove, even when it leads nowhere, and what
// it leads to lies outside the game and stays.
struct LinkedModFolder
{
    const char* label;
    bool targetExists;
};

void PrintTo(const LinkedModFolder& linked, std::ostream* out) { *out << linked.label; }

class LinkedModFolderTest : public UninstallModTest,
                            public ::testing::WithParamInterface<LinkedModFolder>
{
};

TEST_P(LinkedModFolderTest, RemovesTheLinkAndLeavesItsTarget)
{
    const fs::path outside = tree / "Elsewhere";
    if (GetParam().targetExists)
        WriteFile(outside / "keep.package", "not ours");
    fs::create_directories(modFolder.parent_path());
    std::error_code linkError;
    fs::create_directory_symlink(outside, modFolder, linkError);
    if (linkError)
        GTEST_SKIP() << "links cannot be made here: " << linkError.message();

    Uninstall(0, capture);

    const Lines lines = capture.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), NothingToRemove(modFolder)), 0);
    EXPECT_EQ(lines.back(), Completion);
    EXPECT_FALSE(Exists(modFolder));
    if (GetParam().targetExists)
    {
        EXPECT_EQ(SnapshotTree(outside), (Snapshot{{"keep.package", "not ours"}}));
    }
}

INSTANTIATE_TEST_SUITE_P(, LinkedModFolderTest,
                         ::testing::Values(LinkedModFolder{"Dangling", false},
                                           LinkedModFolder{"ToAFolderOutside", true}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
