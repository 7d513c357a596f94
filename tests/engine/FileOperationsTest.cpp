/*
 * Runs the backup, move and delete operations on real files in a temporary folder, then compares
 * both the captured log and the resulting tree with what is expected. The small line builders at
 * the top give the expected log texts, so a whole run is checked as one ordered list. Under the
 * Simulate flag the same calls must leave the tree as it was and log a note for each step they
 * would have taken. Conditions that are hard to arrange are supplied from outside: a rename
 * function that throws, a small mounted disk, or a fake platform for links. Where folder order
 * matters, the listing is read before the operation, because the operation empties or removes that
 * folder.
 */
#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "files/FileMove.h"
#include "files/FileOperations.h"
#include "FileSystemAbilities.h"
#include "files/ReplacementFile.h"
#include "support/FakePlatforms.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace
{

// A simulated run logs one of these in place of each file system call it skips. They are compared
// as whole lines, in order, so they also pin the sequence of steps a simulation reports.
const std::string CopyNote = "Simulate: std::filesystem::copy_file";
const std::string CreateNote = "Simulate: std::filesystem::create_directories";
const std::string RemoveNote = "Simulate: std::filesystem::remove";
const std::string RenameNote = "Simulate: std::filesystem::rename";

// A path as the log quotes it.
LogLine MovingLine(const fs::path& source, const fs::path& target)
{
    return InfoLine("Moving " + Quoted(source) + " to " + Quoted(target));
}
LogLine CreatedLine(const fs::path& dir) { return InfoLine("Created directory " + Quoted(dir)); }
LogLine ReplacingLine(const fs::path& target)
{
    return WarningLine("Replacing file " + Quoted(target) + "...");
}
LogLine RenamingDirLine(const fs::path& dir)
{
    return InfoLine("Recursively renaming directory " + Quoted(dir) + "...");
}
// A file or a link gets this warning, while a folder gets the informational line below. The level
// therefore shows which branch of the deletion an entry went through.
LogLine DeletingLine(const fs::path& entry) { return WarningLine("Deleting " + Quoted(entry)); }
LogLine DeletingDirLine(const fs::path& dir)
{
    return InfoLine("Recursively deleting directory " + Quoted(dir));
}

// A folder's own entries, each mapped to its link text, or to nothing when it is no link.
// (The tree snapshot of the test support resolves links in the names it gives, so it cannot
// show a link inside the tree as the link it is.)
std::map<std::string, std::string> ListedLinks(const fs::path& dir)
{
    // The map sorts by name, so a comparison does not depend on the order in which the system
    // lists the folder.
    std::map<std::string, std::string> entries;
    // Neither call follows the link: a dangling link is still listed, and a relative link text
    // comes back as it was written, not resolved.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        entries[PathText(entry.path().filename())] =
            entry.is_symlink() ? PathText(fs::read_symlink(entry.path())) : std::string();
    return entries;
}

// The names of a folder's entries in the order the system lists them.
std::vector<fs::path> ListingOrder(const fs::path& dir)
{
    // Call this before the operation under test. The log follows the listing order, which the
    // system does not promise to be sorted, and after a move or delete the entries are no longer
    // there to list.
    std::vector<fs::path> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename());
    return names;
}

// Takes the place of the rename that velt::detail::MoveFileEntry is given, and fails as a real
// rename does between two file systems. The copying path can thus be tested inside one temporary
// folder, without mounting anything.
[[noreturn]] void FailAsCrossDevice(const fs::path& source, const fs::path& target)
{
    throw fs::filesystem_error("rename", source, target,
                               std::make_error_code(std::errc::cross_device_link));
}

// The counterpart with an error that copying is no answer to. It shows that the move falls back to
// a copy for the cross-device error and not for just any failed rename.
[[noreturn]] void FailAsDenied(const fs::path& source, const fs::path& target)
{
    throw fs::filesystem_error("rename", source, target,
                               std::make_error_code(std::errc::permission_denied));
}

// ---------------------------------------------------------------------------------------------

// An earlier backup that differs from the file is the only copy of something the player may
// need (the options file before the first edit): it is kept under the first free number. An
// identical one is simply replaced.
TEST(BackupFile, CopiesBesideTheFileKeepingAnEarlierDifferentBackupOrOnlyReportsUnderSimulation)
{
    // The state of Settings.ini.backup before the call. Identical and different backups take
    // separate paths: the first is replaced, the second is moved to a numbered name.
    enum class Earlier
    {
        None,
        Identical,
        Different,
    };
    struct Case
    {
        const char* name;
        InstallFlags flags;
        Earlier earlier;
        // Puts a file at .backup.1 beforehand, so the search for a free number has to go on to
        // .backup.2.
        bool firstNumberTaken;
        // The lines after the backup announcement; "<kept>" stands for the kept backup's line.
        std::vector<std::string> lines;
    };
    // The real line holds a path inside the temporary folder, which is created anew for each case
    // and so is unknown while the table is built. The loop swaps this marker for the full line.
    const std::string kept = "<kept>";
    // A real run says nothing about replacing an identical backup, so its list is empty. The
    // simulated one shows the steps: a removal and a copy for an identical backup, a rename and a
    // copy for a different one.
    const Case cases[] = {
        {"real, no earlier backup", 0, Earlier::None, false, {}},
        {"real, identical earlier backup", 0, Earlier::Identical, false, {}},
        {"real, different earlier backup", 0, Earlier::Different, false, {kept}},
        {"real, different earlier backup, .1 taken", 0, Earlier::Different, true, {kept}},
        {"simulated, no earlier backup", Simulate, Earlier::None, false, {CopyNote}},
        {"simulated, identical earlier backup", Simulate, Earlier::Identical, false,
         {RemoveNote, CopyNote}},
        {"simulated, different earlier backup", Simulate, Earlier::Different, false,
         {kept, RenameNote, CopyNote}},
    };
    // The line ending and the byte 0xff, which is not valid UTF-8, would come out changed if the
    // copy treated the file as text.
    const std::string content = "new settings\r\n\xff";
    // Being longer than the new content, it would leave a tail behind if the backup were
    // overwritten in place without being cut to length.
    const std::string earlierContent = "an older backup that is longer than the file";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempTree tree;
        LogCapture capture;
        const fs::path file = tree.Write("VELT/Settings.ini", content);
        const fs::path backup = tree / "VELT/Settings.ini.backup";
        if (c.earlier != Earlier::None)
            WriteFileBytes(backup, c.earlier == Earlier::Identical ? content : earlierContent);
        if (c.firstNumberTaken)
            WriteFileBytes(tree / "VELT/Settings.ini.backup.1", "the first backup of all");
        // With .1 free the earlier backup goes there. With .1 taken it goes to .2, and the file at
        // .1 must keep its own content.
        const fs::path keptAs = tree / (c.firstNumberTaken ? "VELT/Settings.ini.backup.2"
                                                           : "VELT/Settings.ini.backup.1");
        // Taken once all the files of the case exist and before the call, so it serves both as the
        // expected state of a simulation and as the base for the expected state of a real run.
        const auto before = SnapshotTree(tree.Root());

        BackupFile(file, c.flags, capture.Log());

        // The announcement comes first in every case. The lines of the table follow it, with the
        // marker turned into the informational line and everything else into a note.
        std::vector<LogLine> expected{
            InfoLine("Backing up file " + Quoted(file) + " to " + Quoted(backup) + "...")};
        for (const std::string& line : c.lines)
            expected.push_back(line == kept
                                   ? InfoLine("Keeping the earlier backup as " + Quoted(keptAs))
                                   : NoteLine(line));
        EXPECT_EQ(capture.Lines(), expected);
        if (c.flags & Simulate)
        {
            EXPECT_EQ(SnapshotTree(tree.Root()), before);
            continue;
        }
        // The newest backup under the plain name, every different earlier one kept, nothing
        // of the way there left beside them.
        auto after = before;
        // Starting from the earlier snapshot keeps the source file and an occupied .1 in the
        // expectation, so a change to either one fails the comparison, as does a stray temporary
        // file.
        after["VELT/Settings.ini.backup"] = content;
        if (c.earlier == Earlier::Different)
            after["VELT/" + PathText(keptAs.filename())] = earlierContent;
        EXPECT_EQ(SnapshotTree(tree.Root()), after);
    }
}

// The copy is written beside the backup and renamed into place: a disk that fills up during
// the copy leaves the earlier backup whole and no half-written file.
TEST(BackupFile, FullDiskKeepsTheEarlierBackupAndLeavesNoPartialCopy)
{
    // The two cases leave different states: an identical backup stays under its plain name, while
    // a different one has already moved to .1 when the copy fails.
    for (const bool identical : {true, false})
    {
        SCOPED_TRACE(identical ? "identical earlier backup" : "different earlier backup");
        TempTree tree;
        // The disk holds 256 KiB. The file and its earlier backup take 64 KiB each, which leaves
        // at most 128 KiB for the filler below. Without the right to mount, the skip ends the
        // whole test, not just this round.
        TmpfsMount mount(tree / "disk", 256 * 1024);
        if (!mount.Mounted())
            GTEST_SKIP() << "mounting a file system is not allowed here";
        const std::string content(64 * 1024, 's');
        // Same size as the content in both cases. Removing the identical backup before copying
        // would free 64 KiB, enough for the new copy, and the expected exception would not come.
        const std::string earlier = identical ? content : std::string(64 * 1024, 'e');
        const fs::path file = tree.Write("disk/Options.ini", content);
        const fs::path backup = tree.Write("disk/Options.ini.backup", earlier);
        {
            // Fills what is left of the disk.
            std::ofstream filler(tree / "disk/filler", std::ios::binary);
            const std::string block(4096, 'f');
            // Writes 4 KiB blocks until the stream reports failure. The filler is closed at the
            // end of this block, before the snapshot below, so its final size is part of the
            // expectation.
            while (filler.write(block.data(), block.size()))
            {
            }
        }
        // For a different backup the rename to .1 comes before the copy and needs no room for the
        // data, so it succeeds on the full disk. The plain backup name is then missing, because
        // the copy that would have filled it failed.
        auto expected = SnapshotTree(tree / "disk");
        if (!identical)
        {
            expected.erase("Options.ini.backup");
            expected["Options.ini.backup.1"] = earlier;
        }
        LogCapture capture;

        EXPECT_THROW(BackupFile(file, 0, capture.Log()), fs::filesystem_error);

        EXPECT_EQ(SnapshotTree(tree / "disk"), expected);
    }
}

// Real and simulated runs behave alike here: the announcement is logged, the missing source is
// found, and the call returns without an exception and without a note of a copy.
TEST(BackupFile, MissingFileIsOnlyAWarning)
{
    for (const InstallFlags flags : {InstallFlags{0}, Simulate})
    {
        SCOPED_TRACE(flags);
        TempTree tree;
        LogCapture capture;
        const fs::path file = tree / "Options.ini";

        EXPECT_NO_THROW(BackupFile(file, flags, capture.Log()));

        EXPECT_EQ(capture.Lines(),
                  (std::vector<LogLine>{
                      InfoLine("Backing up file " + Quoted(file) + " to " +
                               Quoted(tree / "Options.ini.backup") + "..."),
                      WarningLine("Backup failed. Source file doesn't exist."),
                  }));
        // The folder was empty from the start, so this also catches an empty backup or a leftover
        // temporary file.
        EXPECT_TRUE(fs::is_empty(tree.Root()));
    }
}

// ---------------------------------------------------------------------------------------------

TEST(MoveEntry, FileOntoAnExistingFileReplacesIt)
{
    TempTree tree;
    LogCapture capture;
    const fs::path source = tree.Write("package/d3d11.dll", "new library");
    // The old content is longer than the new one, so a target overwritten without being cut to
    // length would not pass the final check.
    const fs::path target = tree.Write("game/Bin/d3d11.dll", "old library, longer");

    MoveEntry(source, target, 0, capture.Log());

    // There is no line about a created folder, because game/Bin already exists. A real run reports
    // a folder when it had to create it.
    EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{MovingLine(source, target),
                                                     ReplacingLine(target)}));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(ReadFileBytes(target), "new library");
}

TEST(MoveEntry, NamesOnlyTheDeepestFolderItCreated)
{
    TempTree tree;
    LogCapture capture;
    const fs::path source = tree.Write("package/d3d11.dll", "library");
    // None of the three folders game, Game and Bin exists yet. All have to be created for the
    // move, but the log gives a single line with the full path of the last one.
    const fs::path target = tree / "game/Game/Bin/d3d11.dll";

    MoveEntry(source, target, 0, capture.Log());

    EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{MovingLine(source, target),
                                                     CreatedLine(tree / "game/Game/Bin")}));
    EXPECT_EQ(ReadFileBytes(target), "library");
    EXPECT_FALSE(fs::exists(source));
}

TEST(MoveEntry, DirectoryMovesFileByFileAndLeavesItsEmptyFoldersBehind)
{
    TempTree tree;
    LogCapture capture;
    const fs::path source = tree.MakeDir("VELT");
    tree.Write("VELT/a", "content of a");
    // An empty folder shows how folders are treated: it is announced and walked, but no file in it
    // calls for a folder at the target, so nothing is created there.
    tree.MakeDir("VELT/e");
    const fs::path targetParent = tree / "Documents/Electronic Arts";
    const fs::path target = targetParent / "VELT";
    // Whichever child comes first in the listing creates the target folder and says so.
    std::vector<LogLine> expected{MovingLine(source, target), CreatedLine(targetParent),
                                  RenamingDirLine(source)};
    bool targetCreated = false;
    // Each entry creates the parent of its own target, not the target itself. If the listing gives
    // e before a, the lines are: moving e, created target, renaming folder e, moving a. If a comes
    // first, the created line follows the line for a.
    for (const fs::path& name : ListingOrder(source))
    {
        expected.push_back(MovingLine(source / name, target / name));
        // std::exchange returns the previous value, so the condition holds for the first child and
        // for no later one.
        if (!std::exchange(targetCreated, true))
            expected.push_back(CreatedLine(target));
        if (name == "e")
            expected.push_back(RenamingDirLine(source / name));
    }

    MoveEntry(source, target, 0, capture.Log());

    EXPECT_EQ(capture.Lines(), expected);
    // The empty folder e is absent from the target and still present in the source. Callers that
    // want the source gone have to delete it themselves.
    EXPECT_EQ(SnapshotTree(target), (std::map<std::string, std::string>{{"a", "content of a"}}));
    EXPECT_EQ(SnapshotTree(source), (std::map<std::string, std::string>{{"e", "<dir>"}}));
}

TEST(MoveEntry, SimulatedMoveListsTheRealTreeAndChangesNothing)
{
    TempTree tree;
    LogCapture capture;
    // One entry per folder, so the listing order is the only one there is.
    const fs::path source = tree.MakeDir("package/VELT Mod");
    tree.Write("package/VELT Mod/Shaders/velt.package", "shaders");
    const fs::path target = tree / "Mods/VELT Mod";
    tree.Write("Mods/VELT Mod/Shaders/velt.package", "older shaders");
    const auto before = SnapshotTree(tree.Root());

    MoveEntry(source, target, Simulate, capture.Log());

    // Three entries are moved (the mod folder, Shaders and the file), and each reports a folder
    // creation, even though two of those parents already exist. Only the file has something in its
    // way, so the replacing line and the removal note come once, before the rename.
    EXPECT_EQ(capture.Lines(),
              (std::vector<LogLine>{
                  MovingLine(source, target),
                  NoteLine(CreateNote),
                  RenamingDirLine(source),
                  MovingLine(source / "Shaders", target / "Shaders"),
                  NoteLine(CreateNote),
                  RenamingDirLine(source / "Shaders"),
                  MovingLine(source / "Shaders" / "velt.package",
                             target / "Shaders" / "velt.package"),
                  NoteLine(CreateNote),
                  ReplacingLine(target / "Shaders" / "velt.package"),
                  NoteLine(RemoveNote),
                  NoteLine(RenameNote),
              }));
    EXPECT_EQ(SnapshotTree(tree.Root()), before);
}

TEST(MoveEntry, SimulatedFileMoveReportsTheFolderEvenWhenItExists)
{
    TempTree tree;
    LogCapture capture;
    tree.Write("package/d3d11.dll", "library");
    const fs::path source = tree / "package" / "d3d11.dll";
    const fs::path target = tree.MakeDir("game/Bin") / "d3d11.dll";
    const auto before = SnapshotTree(tree.Root());

    // Goes through MoveEntries, which takes the two folders and the name apart. The expected lines
    // are those of a single move between the joined paths.
    MoveEntries(tree / "package", tree / "game/Bin", "d3d11.dll", Simulate, capture.Log());

    // A simulation reports the creation step although game/Bin is there, unlike a real run, which
    // stays silent about an existing folder.
    EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{MovingLine(source, target),
                                                     NoteLine(CreateNote), NoteLine(RenameNote)}));
    EXPECT_EQ(SnapshotTree(tree.Root()), before);
}

TEST(MoveEntry, MissingSourceFailsInTheRenameUnlessSimulated)
{
    TempTree tree;
    const fs::path source = tree / "package/d3d11.dll";
    const fs::path target = tree.MakeDir("game") / "d3d11.dll";
    {
        LogCapture capture;
        // The missing source is not checked for in advance: the moving line is already logged when
        // the rename throws. The target folder exists, so no created line comes between them.
        EXPECT_THROW(MoveEntry(source, target, 0, capture.Log()), fs::filesystem_error);
        EXPECT_EQ(capture.Lines(), std::vector<LogLine>{MovingLine(source, target)});
    }
    {
        LogCapture capture;
        // A simulation never reaches the rename, so the missing source goes unnoticed and the
        // usual notes appear.
        MoveEntry(source, target, Simulate, capture.Log());
        EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{MovingLine(source, target),
                                                         NoteLine(CreateNote),
                                                         NoteLine(RenameNote)}));
    }
    EXPECT_TRUE(fs::is_empty(tree / "game"));
}

// ---------------------------------------------------------------------------------------------

TEST(DeleteEntry, TreeGoesChildrenFirst)
{
    TempTree tree;
    LogCapture capture;
    const fs::path root = tree.MakeDir("Mods/VELT Mod");
    tree.Write("Mods/VELT Mod/Shaders/velt.package", "shaders");

    DeleteEntry(root, 0, capture.Log());

    // Folders are announced on the way down, before their contents are handled. A folder itself
    // can be removed only after its contents, and that later removal gets no line of its own.
    EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{
                                   DeletingDirLine(root),
                                   DeletingDirLine(root / "Shaders"),
                                   DeletingLine(root / "Shaders" / "velt.package"),
                               }));
    EXPECT_FALSE(fs::exists(root));
    EXPECT_TRUE(fs::is_empty(tree / "Mods"));
}

TEST(DeleteEntry, SimulatedDeleteReportsEveryRemovalAndChangesNothing)
{
    TempTree tree;
    LogCapture capture;
    const fs::path root = tree.MakeDir("Mods/VELT Mod");
    tree.Write("Mods/VELT Mod/Shaders/velt.package", "shaders");
    const auto before = SnapshotTree(tree.Root());

    DeleteEntry(root, Simulate, capture.Log());

    // The three removal notes stand together at the end because the file is the deepest entry: its
    // own note comes first, then those of Shaders and the root as the recursion returns.
    EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{
                                   DeletingDirLine(root),
                                   DeletingDirLine(root / "Shaders"),
                                   DeletingLine(root / "Shaders" / "velt.package"),
                                   NoteLine(RemoveNote),
                                   NoteLine(RemoveNote),
                                   NoteLine(RemoveNote),
                               }));
    EXPECT_EQ(SnapshotTree(tree.Root()), before);
}

// The warning comes before the existence check, so it is in the log even when the deletion then
// throws. A simulation makes no such complaint and just notes the removal.
TEST(DeleteEntry, MissingEntryThrowsAfterTheWarningUnlessSimulated)
{
    TempTree tree;
    const fs::path missing = tree / "game/Bin/d3d11.dll";
    {
        LogCapture capture;
        // Written out by hand, since the message is checked as well as the type. An exception of
        // another type is not caught here and fails the test.
        try
        {
            DeleteEntry(missing, 0, capture.Log());
            ADD_FAILURE() << "no exception";
        }
        catch (const InstallError& error)
        {
            EXPECT_STREQ(error.what(), "Unable to remove file: file doesn't exist");
        }
        EXPECT_EQ(capture.Lines(), std::vector<LogLine>{DeletingLine(missing)});
    }
    {
        LogCapture capture;
        DeleteEntry(missing, Simulate, capture.Log());
        EXPECT_EQ(capture.Lines(),
                  (std::vector<LogLine>{DeletingLine(missing), NoteLine(RemoveNote)}));
    }
}

// ---------------------------------------------------------------------------------------------
// Links inside a tree are taken as themselves, never followed out of it.

class LinkInsideTree : public ::testing::Test
{
protected:
    // Builds a folder to operate on (pkg) beside a folder that must stay untouched (outside). One
    // link in pkg leads there and one leads nowhere, so code that follows links would either reach
    // the outside files or fail on the missing target.
    void SetUp() override
    {
        tree.Write("outside/keep.txt", "keep");
        tree.Write("outside/inner/deep.txt", "deep");
        tree.Write("pkg/file.txt", "file");
        // A skip in SetUp also keeps the test body from running, so the tests can take the links
        // for granted.
        if (!TryCreateSymlink(tree / "outside", tree / "pkg/folder-link", true))
            GTEST_SKIP() << "no symbolic links here";
        TryCreateSymlink(tree / "nowhere", tree / "pkg/dangling-link");
        outsideBefore = SnapshotTree(tree / "outside");
    }

    TempTree tree;
    LogCapture capture;
    // Contents of the outside folder after setup. Each test of this fixture compares against it at
    // the end, to show that no link was followed.
    std::map<std::string, std::string> outsideBefore;
};

TEST_F(LinkInsideTree, DeleteRemovesTheLinksAndNothingTheyPointTo)
{
    const fs::path pkg = tree / "pkg";
    // Each link takes the file branch: a warning of its own, no folder announcement.
    std::vector<LogLine> expected{DeletingDirLine(pkg)};
    // Had folder-link been followed, it would have given a folder line and further lines for
    // keep.txt and inner, which the exact comparison would reject.
    for (const fs::path& name : ListingOrder(pkg))
        expected.push_back(DeletingLine(pkg / name));

    DeleteEntry(pkg, 0, capture.Log());

    EXPECT_EQ(capture.Lines(), expected);
    EXPECT_FALSE(fs::exists(fs::symlink_status(pkg)));
    EXPECT_EQ(SnapshotTree(tree / "outside"), outsideBefore);
}

TEST_F(LinkInsideTree, MoveCarriesTheLinksAsLinks)
{
    const fs::path pkg = tree / "pkg";
    const fs::path target = tree / "dest/pkg";
    // Moving pkg creates dest, and the first child to be moved creates dest/pkg. The links get no
    // folder announcement, because each is moved as one piece.
    std::vector<LogLine> expected{MovingLine(pkg, target), CreatedLine(tree / "dest"),
                                  RenamingDirLine(pkg)};
    bool targetCreated = false;
    for (const fs::path& name : ListingOrder(pkg))
    {
        expected.push_back(MovingLine(pkg / name, target / name));
        if (!std::exchange(targetCreated, true))
            expected.push_back(CreatedLine(target));
    }

    MoveEntry(pkg, target, 0, capture.Log());

    EXPECT_EQ(capture.Lines(), expected);
    // The link texts must arrive unchanged, including the one that leads nowhere. The regular file
    // has an empty text, which tells it apart from a link.
    EXPECT_EQ(ListedLinks(target), (std::map<std::string, std::string>{
                                       {"dangling-link", PathText(tree / "nowhere")},
                                       {"file.txt", ""},
                                       {"folder-link", PathText(tree / "outside")},
                                   }));
    EXPECT_EQ(ReadFileBytes(target / "file.txt"), "file");
    EXPECT_TRUE(fs::is_empty(pkg));
    EXPECT_EQ(SnapshotTree(tree / "outside"), outsideBefore);
}

// Where the system cannot remove a folder link without touching its target (Wine), the link
// stays with a warning and the run ends at its folder, which is not empty.
TEST_F(LinkInsideTree, LinkTheSystemCannotRemoveStaysAndItsTargetIsUntouched)
{
    FakeFileSystem fileSystem;
    fileSystem.linksRemovable = false;
    // Puts the fake in place of the real platform until the end of the test. It is declared after
    // the fake, so it is destroyed first and the override never outlives the object it refers to.
    velt::platform::ScopedOverride<velt::platform::FileSystemPlatform> scope(fileSystem);
    const fs::path pkg = tree / "pkg";

    // Leaving the links behind is not an error in itself. The exception comes from removing pkg,
    // which still holds them.
    EXPECT_THROW(DeleteEntry(pkg, 0, capture.Log()), fs::filesystem_error);

    // The two warnings are searched for individually, so their place among the other lines does
    // not matter.
    const std::vector<LogLine> lines = capture.Lines();
    for (const char* name : {"folder-link", "dangling-link"})
    {
        const LogLine leaving = WarningLine(
            "Leaving the link " + Quoted(pkg / name) +
            " in place: this system cannot remove it without touching the folder it leads to. "
            "Remove the link by hand.");
        EXPECT_NE(std::find(lines.begin(), lines.end(), leaving), lines.end()) << name;
    }
    EXPECT_TRUE(fs::is_symlink(pkg / "folder-link"));
    // A link that stays does not stop the work on its neighbours: the ordinary file is deleted
    // wherever it stands in the listing.
    EXPECT_FALSE(fs::exists(pkg / "file.txt"));
    EXPECT_EQ(SnapshotTree(tree / "outside"), outsideBefore);
}

// Where a rename of a folder link would move the folder behind it (Wine), the link stays where
// it is with a warning, and a link in the way of a file is not renamed onto.
TEST_F(LinkInsideTree, LinkTheSystemCannotMoveStaysAndItsTargetIsUntouched)
{
    FakeFileSystem fileSystem;
    // The same setting governs moving: a link that cannot be removed as itself cannot be renamed
    // as itself either.
    fileSystem.linksRemovable = false;
    velt::platform::ScopedOverride<velt::platform::FileSystemPlatform> scope(fileSystem);
    const fs::path pkg = tree / "pkg";
    const fs::path target = tree / "dest/pkg";

    // Unlike the deletion above, this returns normally. A move leaves its source folders behind
    // anyway, so links remaining in pkg do not get in its way.
    MoveEntry(pkg, target, 0, capture.Log());

    const std::vector<LogLine> lines = capture.Lines();
    for (const char* name : {"folder-link", "dangling-link"})
    {
        const LogLine leaving = WarningLine(
            "Leaving the link " + Quoted(pkg / name) +
            " in place: this system cannot move it without moving the folder it leads to. "
            "Move the link by hand.");
        EXPECT_NE(std::find(lines.begin(), lines.end(), leaving), lines.end()) << name;
    }
    EXPECT_EQ(ListedLinks(pkg), (std::map<std::string, std::string>{
                                    {"dangling-link", PathText(tree / "nowhere")},
                                    {"folder-link", PathText(tree / "outside")}}));
    EXPECT_EQ(ReadFileBytes(target / "file.txt"), "file");
    EXPECT_EQ(SnapshotTree(tree / "outside"), outsideBefore);

    // A file whose target is such a link.
    const fs::path source = tree.Write("new/folder-link", "a file");
    // Here the link is the target, not the source. The move is refused with InstallError, and the
    // checks after it show that the source file, the link and the folder behind it all remain.
    EXPECT_THROW(MoveEntry(source, pkg / "folder-link", 0, capture.Log()), InstallError);
    EXPECT_EQ(ReadFileBytes(source), "a file");
    EXPECT_TRUE(fs::is_symlink(pkg / "folder-link"));
    EXPECT_EQ(SnapshotTree(tree / "outside"), outsideBefore);
}

// The kind of an entry comes from the platform alone: an entry it calls a link (a junction on
// Windows, which the library there takes for a folder) is never walked, whatever it holds.
TEST(EntryKinds, AnEntryThePlatformCallsALinkIsMovedAndDeletedAsOnePiece)
{
    TempTree tree;
    // On disk this is an ordinary folder with a file in it. Only the fake calls it a link, so any
    // code that asks the standard library instead would walk into it and log more lines.
    const fs::path junction = tree / "pkg/junction";
    tree.Write("pkg/junction/inside.txt", "inside");
    FakeFileSystem fileSystem;
    fileSystem.reportedAsLinks.insert(junction);
    velt::platform::ScopedOverride<velt::platform::FileSystemPlatform> scope(fileSystem);
    {
        LogCapture capture;
        const fs::path target = tree / "dest" / "junction";
        MoveEntry(junction, target, 0, capture.Log());
        // There is no folder announcement and no line for inside.txt. The file still arrives,
        // because renaming a folder takes its contents along.
        EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{MovingLine(junction, target),
                                                         CreatedLine(tree / "dest")}));
        EXPECT_EQ(SnapshotTree(tree / "dest"),
                  (std::map<std::string, std::string>{{"junction", "<dir>"},
                                                      {"junction/inside.txt", "inside"}}));
    }
    {
        LogCapture capture;
        // The fake recognises links by their full path, so after the move it has to be told the
        // new one.
        fileSystem.reportedAsLinks = {tree / "dest" / "junction"};
        DeleteEntry(tree / "dest", 0, capture.Log());
        EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{DeletingDirLine(tree / "dest"),
                                                         DeletingLine(tree / "dest" / "junction")}));
        // Shows that the removal went through the platform, once and for this path, and not
        // through a walk over the contents.
        EXPECT_EQ(fileSystem.linksRemoved, std::vector<fs::path>{tree / "dest" / "junction"});
        EXPECT_FALSE(fs::exists(tree / "dest"));
    }
}

// ---------------------------------------------------------------------------------------------
// Progress: one unit per entry moved or deleted, as many as the counts foresee, so a bar set
// to the count ends with the operation.

class ProgressSink : public LogSink
{
public:
    // The log text is of no interest to the progress test and is dropped.
    void Line(LogStyle, const std::string&, const std::string&) override {}
    // Keeps the running count of finished units and ignores the total, so a skipped or repeated
    // unit shows up as a gap or a duplicate in the steps.
    void Progress(std::size_t done, std::size_t) override { steps.push_back(done); }

    std::vector<std::size_t> steps;
};

TEST(Progress, EveryEntryMovedOrDeletedAdvancesOneUnitAsCounted)
{
    for (const InstallFlags flags : {InstallFlags{0}, Simulate})
    {
        SCOPED_TRACE(flags);
        TempTree tree;
        tree.Write("VELT Mod/a.package", "a");
        tree.Write("VELT Mod/Shaders/b.fx", "b");
        tree.Write("VELT Mod/Shaders/c.fx", "c");
        tree.MakeDir("VELT Mod/Empty");
        tree.Write("Mods/VELT Mod/old.package", "old");
        tree.MakeDir("Mods/VELT Mod/Old Shaders");
        // Both counts are read before anything changes, as a caller setting up a progress bar
        // would do.
        const std::size_t moves = velt::detail::CountMoveUnits(tree / "VELT Mod");
        const std::size_t deletes = velt::detail::CountDeleteUnits(tree / "Mods/VELT Mod");
        // Moves count files: a.package, b.fx and c.fx give 3, while Shaders and Empty add nothing.
        // Deletions also count folders: old.package, Old Shaders and the mod folder itself give 3.
        EXPECT_EQ(moves, 3u);
        EXPECT_EQ(deletes, 3u);
        ProgressSink sink;
        {
            // One log serves both operations, so the count runs on from 3 to 4 instead of starting
            // again. A simulated run must give the same steps, although it leaves the old mod in
            // place.
            InstallLog log(sink);
            DeleteEntry(tree / "Mods/VELT Mod", flags, log);
            MoveEntry(tree / "VELT Mod", tree / "Mods/VELT Mod", flags, log);
        }
        EXPECT_EQ(sink.steps, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));
    }
}

// ---------------------------------------------------------------------------------------------
// A file written beside its destination under a temporary name: the name stays within the
// 255 units a file system takes, even beside a name near that limit, and stays unique.

TEST(ReplacementFile, TemporaryNameFitsTheNameLimitWithoutSplittingACharacter)
{
    struct Case
    {
        const char* name;
        std::string fileName;
    };
    // The lengths approach the limit of 255: 236 + 4 is 240 bytes, 246 + 4 is 250 and 251 + 4 is
    // 255. The last leaves no room at all, so any addition forces the name to be shortened.
    const Case cases[] = {
        {"short", "Corvane.ini"},
        {"240 bytes", std::string(236, 'n') + ".ini"},
        {"250 bytes", std::string(246, 'n') + ".ini"},
        {"255 bytes", std::string(251, 'n') + ".ini"},
        {"two-byte characters", [] {
             // 125 characters of two bytes each plus the ending make 254 bytes but just 129
             // characters. Shortening by bytes alone could cut one of them in half.
             std::string name;
             for (int i = 0; i < 125; ++i)
                 name += "\xc3\xa9";
             return name + ".ini";
         }()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempTree tree;
        const fs::path destination = tree / PathFromText(c.fileName);
        const velt::detail::ReplacementFile first(destination, "backup");
        // Occupies the first temporary name, so the second object, made for the same destination
        // and purpose, has to choose another.
        WriteFileBytes(first.Path(), "taken");
        const velt::detail::ReplacementFile second(destination, "backup");

        for (const fs::path& path : {first.Path(), second.Path()})
        {
            const std::string name = PathText(path.filename());
            // The native form counts bytes on Linux and UTF-16 units on Windows. The next check
            // counts UTF-8 bytes on every system, which is the stricter of the two for names
            // outside ASCII.
            EXPECT_LE(path.filename().native().size(), 255u) << name;
            EXPECT_LE(name.size(), 255u) << "more than 255 bytes of UTF-8";
            // Staying in the destination's folder keeps the final rename within one file system.
            EXPECT_EQ(path.parent_path(), destination.parent_path());
            EXPECT_EQ(LogPath(path.filename()), name) << "a character was split";
        }
        EXPECT_NE(first.Path(), second.Path());
        // Searching backwards from position 0 tests for a prefix. Of the cases above, just the
        // short name is under 200 bytes, and there the temporary name must begin with the full
        // file name.
        if (c.fileName.size() < 200)
        {
            EXPECT_EQ(PathText(first.Path().filename()).rfind(c.fileName, 0), 0u);
        }
    }
}

TEST(MoveAcrossFileSystemsByName, NameOf250BytesMovesAcrossFileSystems)
{
    TempTree tree;
    // 246 + 4 gives 250 bytes. This is a valid name, but it leaves only 5 for whatever the
    // temporary copy adds, so the copy works only if its name is shortened.
    const std::string name = std::string(246, 'n') + ".dll";
    const fs::path source = tree.Write("package/" + name, "library");
    const fs::path target = tree.MakeDir("game") / name;

    velt::detail::MoveFileEntry(source, target, FailAsCrossDevice);

    // The snapshot covers both folders, so it shows the full name at the target, the source file
    // gone and no temporary file left.
    EXPECT_EQ(SnapshotTree(tree.Root()),
              (std::map<std::string, std::string>{{"game", "<dir>"},
                                                  {"game/" + name, "library"},
                                                  {"package", "<dir>"}}));
}

// ---------------------------------------------------------------------------------------------
// A rename cannot cross file systems on Linux; the move copies, then removes the source.

class MoveAcrossFileSystems : public ::testing::Test
{
protected:
    TempTree tree;
};

TEST_F(MoveAcrossFileSystems, FileIsCopiedWithItsPermissionsAndTimeThenTheSourceRemoved)
{
    // The length is given because the text holds a null byte: without it the string would end
    // after "MZ". The 12 bytes are 4 of header, a space and the 7 letters of the word.
    const fs::path source = tree.Write("package/d3d11.dll", std::string("MZ\0\x90 library", 12));
    const fs::path target = tree.Write("game/d3d11.dll", "an older library in the way");
    // Where the system keeps no such bits, whatever it reports must come across.
    fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write |
                                fs::perms::owner_exec | fs::perms::group_read);
    // Read back instead of assumed, because the system may not have stored every bit that was
    // asked for.
    const fs::perms permissions = fs::status(source).permissions();
    // 400 days back is far enough that the time of the copy itself cannot pass for the preserved
    // one.
    fs::last_write_time(source, fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    // As precise as the file system keeps it.
    const fs::file_time_type time = fs::last_write_time(source);

    velt::detail::MoveFileEntry(source, target, FailAsCrossDevice);

    // symlink_status examines the entry itself, so a leftover would be noticed even if it were a
    // link leading nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(source)));
    EXPECT_EQ(ReadFileBytes(target), std::string("MZ\0\x90 library", 12));
    EXPECT_EQ(fs::status(target).permissions(), permissions);
    EXPECT_EQ(fs::last_write_time(target), time);
    // Nothing of the way there is left beside the target.
    EXPECT_EQ(ListingOrder(tree / "game"), std::vector<fs::path>{"d3d11.dll"});
}

TEST_F(MoveAcrossFileSystems, LinkIsRecreatedAsALink)
{
    const fs::path pointee = tree.Write("outside/data.txt", "data");
    const fs::path source = tree.MakeDir("package") / "link";
    // The link text is relative. The package and game folders are at the same depth, so the
    // unchanged text still leads to the same file after the move.
    if (!TryCreateSymlink("../outside/data.txt", source))
        GTEST_SKIP() << "no symbolic links here";
    const fs::path target = tree.MakeDir("game") / "link";

    velt::detail::MoveFileEntry(source, target, FailAsCrossDevice);

    EXPECT_FALSE(fs::exists(fs::symlink_status(source)));
    // Has to stop the test on failure, because reading the link text of something that is not a
    // link throws.
    ASSERT_TRUE(fs::is_symlink(target));
    EXPECT_EQ(fs::read_symlink(target), "../outside/data.txt");
    EXPECT_EQ(ReadFileBytes(pointee), "data");
}

TEST_F(MoveAcrossFileSystems, FailedCopyKeepsTheSourceAndLeavesNothingBehind)
{
    const fs::path source = tree.Write("package/d3d11.dll", "library");
    // The target's folder is missing, so the copy fails.
    const fs::path target = tree / "game/d3d11.dll";

    EXPECT_THROW(velt::detail::MoveFileEntry(source, target, FailAsCrossDevice),
                 fs::filesystem_error);

    // The game folder is not there either: this inner function does not create the target's
    // folder. MoveEntry does that before the file is moved.
    EXPECT_EQ(SnapshotTree(tree.Root()),
              (std::map<std::string, std::string>{{"package", "<dir>"},
                                                  {"package/d3d11.dll", "library"}}));
}

TEST_F(MoveAcrossFileSystems, OtherRenameErrorsPassThroughUnchanged)
{
    const fs::path source = tree.Write("package/d3d11.dll", "library");
    const fs::path target = tree.MakeDir("game") / "d3d11.dll";
    const auto before = SnapshotTree(tree.Root());

    // The target folder exists and can be written to, so a fallback copy would succeed and no
    // exception would come. The code and the first path must be those FailAsDenied put in.
    try
    {
        velt::detail::MoveFileEntry(source, target, FailAsDenied);
        ADD_FAILURE() << "no exception";
    }
    catch (const fs::filesystem_error& error)
    {
        EXPECT_EQ(error.code(), std::errc::permission_denied);
        EXPECT_EQ(error.path1(), source);
    }
    EXPECT_EQ(SnapshotTree(tree.Root()), before);
}

TEST_F(MoveAcrossFileSystems, RealTreeMovesOntoAnotherFileSystem)
{
    // The mount is local to the test while the tree belongs to the fixture, so the disk is
    // released before the temporary folder is cleaned up.
    TmpfsMount mount(tree / "other", 1 << 20);
    if (!mount.Mounted())
        GTEST_SKIP() << "mounting a file system is not allowed here";
    const fs::path source = tree.MakeDir("VELT");
    tree.Write("VELT/Settings.ini", "settings");
    tree.Write("VELT/Shaders/a.fx", "shader a");
    tree.Write("VELT/Shaders/b.fx", "shader b");
    // A file that can only be read tests the order of work at the target: its content has to be
    // written although the finished copy ends up read-only.
    fs::permissions(source / "Shaders/b.fx", fs::perms::owner_read);
    // Taken before the link is made, because the snapshot resolves links. For the same reason the
    // link is checked separately and removed at the target before the comparison further down.
    const auto files = SnapshotTree(source);
    ASSERT_TRUE(TryCreateSymlink("Shaders/a.fx", source / "link"));
    const fs::path target = tree / "other/Documents/VELT";
    // Without two real file systems a plain rename would do, and the test would pass without ever
    // copying.
    ASSERT_TRUE(OnDifferentFileSystems(source, tree / "other"));
    LogCapture capture;

    MoveEntry(source, target, 0, capture.Log());

    EXPECT_EQ(ListedLinks(target),
              (std::map<std::string, std::string>{
                  {"Settings.ini", ""}, {"Shaders", ""}, {"link", "Shaders/a.fx"}}));
    fs::remove(target / "link");
    EXPECT_EQ(SnapshotTree(target), files);
    EXPECT_EQ(fs::status(target / "Shaders/b.fx").permissions(), fs::perms::owner_read);
    // Files and the link are gone from the source, and the emptied Shaders folder stays, just as
    // in a move within one file system.
    EXPECT_EQ(SnapshotTree(source),
              (std::map<std::string, std::string>{{"Shaders", "<dir>"}}));
    // Only the first three lines have a fixed order. Those after them follow the listing of the
    // folder and are not checked here.
    const std::vector<LogLine> lines = capture.Lines();
    EXPECT_EQ(lines.at(0), MovingLine(source, target));
    EXPECT_EQ(lines.at(1), CreatedLine(tree / "other/Documents"));
    EXPECT_EQ(lines.at(2), RenamingDirLine(source));
}

} // namespace
