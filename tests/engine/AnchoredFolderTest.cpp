// Folders reached through handles, on real trees: whatever name or tree a change is handed,
// nothing beside the anchored folder that a link leads to changes; and the machine's run lock
// between real processes.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileSystemAbilities.h"
#include "platform/AnchoredFolder.h"
#include "support/FaultGate.h"
#include "support/ProcessRunLock.h"
#include "support/TempTree.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using velt::platform::AnchoredFolder;
using velt::platform::ChangeKind;
using velt::platform::EntryKind;
using velt::platform::MachineLock;
using velt::platform::OpenAnchoredFolder;
using velt::platform::RunLockPlatform;

namespace
{

// What SnapshotTree returns for the untouched outside folder: relative names, with "<dir>" in
// place of content for a folder. Any planted, changed or missing entry makes the comparison fail.
const std::map<std::string, std::string> OutsideContent{
    {"inner", "<dir>"}, {"inner/deep.txt", "deep"}, {"keep.txt", "keep"}};

// Creates a link to a folder or a file; false where this test cannot make one.
bool MakeLink(const fs::path& target, const fs::path& link, bool toDirectory)
{
    return TryCreateSymlink(target, link, toDirectory);
}

// A folder beside the anchored one, which links in the anchored tree lead to:
//   outside/keep.txt, outside/inner/deep.txt
//   anchored/lnk -> outside, anchored/flink -> outside/keep.txt, anchored/sub/file.txt
class AnchoredTree : public ::testing::Test
{
protected:
    // Also called by hand between the hostile cases, so it has to work when the outside folder is
    // still there from an earlier call.
    void SetUp() override
    {
        tree.Write("outside/keep.txt", "keep");
        tree.Write("outside/inner/deep.txt", "deep");
        tree.Write("anchored/sub/file.txt", "file");
        // If the folder link cannot be made, the file link is not tried. `links` is true only when
        // both exist.
        links = MakeLink(tree / "outside", tree / "anchored" / "lnk", true) &&
                MakeLink(tree / "outside" / "keep.txt", tree / "anchored" / "flink", false);
        // Comes last because the folder must exist to be opened. On a repeated call it replaces
        // the handle of the deleted folder with one of the new folder.
        folder = OpenAnchoredFolder(tree / "anchored");
    }

    fs::path Anchored(const fs::path& name = {}) const
    {
        // Appending an empty path would add a trailing separator, and the result would no longer
        // equal the paths the tests compare it with.
        return name.empty() ? tree / "anchored" : tree / "anchored" / name;
    }

    TempTree tree;
    std::unique_ptr<AnchoredFolder> folder;
    // Whether the tree holds its links: a system where the test cannot make them has none.
    bool links = false;
};

// Has to stand in the test body itself, since GTEST_SKIP returns only from the function it is
// written in.
#define REQUIRE_LINKS()                                                                       \
    if (!links)                                                                               \
    GTEST_SKIP() << "links cannot be made here"


struct HostileCase
{
    const char* what;
    // Gets the path of the anchored folder besides the handle, for cases that must first add links
    // to the tree by ordinary means.
    std::function<void(AnchoredFolder&, const fs::path& anchored)> act;
    // Refused with a filesystem_error; otherwise it must go through.
    bool refused;
    // What must hold in the anchored tree afterwards.
    std::function<void(const fs::path& anchored)> check;
};

std::vector<HostileCase> HostileCases(const fs::path& outside)
{
    const auto nothing = [](const fs::path&) {};
    const auto linkRemoved = [](const char* name) {
        // `symlink_status` looks at the link itself. A plain `exists` follows it, so a link whose
        // target is gone would pass for removed.
        return [name](const fs::path& anchored) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(anchored / name)));
        };
    };
    // Refused are names that pass through a link, contain `..`, are absolute or empty, and calls
    // that would need what a link leads to, such as reading or listing it. Allowed are calls that
    // treat the link as an entry of its own: removing it, renaming it and asking for its kind.
    return {
        {"a write through a link on the way",
         [](AnchoredFolder& f, const fs::path&) { f.WriteNewFile("lnk/x", "planted"); }, true,
         nothing},
        {"a removal through a link on the way",
         [](AnchoredFolder& f, const fs::path&) { f.RemoveEntry("lnk/keep.txt"); }, true, nothing},
        {"a tree removal through a link on the way",
         [](AnchoredFolder& f, const fs::path&) { f.RemoveTree("lnk/inner"); }, true, nothing},
        {"a read through a link on the way",
         [](AnchoredFolder& f, const fs::path&) { f.ReadFile("lnk/keep.txt", 100); }, true,
         nothing},
        {"the kind of an entry behind a link",
         [](AnchoredFolder& f, const fs::path&) { f.KindOf("lnk/keep.txt"); }, true, nothing},
        {"a folder created through a link",
         [](AnchoredFolder& f, const fs::path&) { f.CreateFolder("lnk/new"); }, true, nothing},
        {"a rename out through a link",
         [](AnchoredFolder& f, const fs::path&) { f.Rename("sub/file.txt", "lnk/file.txt"); },
         true, nothing},
        {"a rename in from behind a link",
         [](AnchoredFolder& f, const fs::path&) { f.Rename("lnk/keep.txt", "stolen.txt"); },
         true, nothing},
        {"`..` after a link",
         [](AnchoredFolder& f, const fs::path&) { f.WriteNewFile("lnk/../outside/x", "x"); },
         true, nothing},
        {"`..` alone", [](AnchoredFolder& f, const fs::path&) { f.RemoveTree(".."); }, true,
         nothing},
        {"`..` inside a name",
         [](AnchoredFolder& f, const fs::path&) { f.RemoveTree("sub/../../outside"); }, true,
         nothing},
        {"an absolute name",
         [outside](AnchoredFolder& f, const fs::path&) { f.RemoveTree(outside); }, true,
         nothing},
        {"an empty name", [](AnchoredFolder& f, const fs::path&) { f.RemoveEntry(""); }, true,
         nothing},
        {"a folder link opened as a folder",
         [](AnchoredFolder& f, const fs::path&) { f.OpenFolder("lnk"); }, true, nothing},
        {"a folder link listed", [](AnchoredFolder& f, const fs::path&) { f.List("lnk"); }, true,
         nothing},
        {"a file link read", [](AnchoredFolder& f, const fs::path&) { f.ReadFile("flink", 100); },
         true, nothing},
        {"a new file written over a file link",
         [](AnchoredFolder& f, const fs::path&) { f.WriteNewFile("flink", "planted"); }, true,
         nothing},
        {"a file link copied as a file",
         [](AnchoredFolder& f, const fs::path&) { f.CopyFileFrom(f, "flink", "copy"); }, true,
         [](const fs::path& anchored) { EXPECT_FALSE(fs::exists(anchored / "copy")); }},
        {"a file link hard-linked as a file",
         [](AnchoredFolder& f, const fs::path&) { f.LinkFileFrom(f, "flink", "second"); }, true,
         [](const fs::path& anchored) { EXPECT_FALSE(fs::exists(anchored / "second")); }},
        {"a copy written over a folder link",
         [](AnchoredFolder& f, const fs::path&) { f.CopyFileFrom(f, "sub/file.txt", "lnk"); },
         true, nothing},
        {"a folder link removed as an entry",
         [](AnchoredFolder& f, const fs::path&) { EXPECT_TRUE(f.RemoveEntry("lnk")); }, false,
         linkRemoved("lnk")},
        {"a file link removed as an entry",
         [](AnchoredFolder& f, const fs::path&) { EXPECT_TRUE(f.RemoveEntry("flink")); }, false,
         linkRemoved("flink")},
        {"a folder link removed as a tree",
         [](AnchoredFolder& f, const fs::path&) { EXPECT_TRUE(f.RemoveTree("lnk")); }, false,
         linkRemoved("lnk")},
        {"a folder link renamed",
         [](AnchoredFolder& f, const fs::path&) { f.Rename("lnk", "sub/moved"); }, false,
         [](const fs::path& anchored) {
             EXPECT_FALSE(fs::exists(fs::symlink_status(anchored / "lnk")));
             // The link itself has to arrive under the new name; a rename that followed it would
             // have moved the outside folder.
             EXPECT_TRUE(fs::is_symlink(anchored / "sub" / "moved"));
         }},
        {"a file link renamed", [](AnchoredFolder& f, const fs::path&) { f.Rename("flink", "f2"); },
         false, [](const fs::path& anchored) { EXPECT_TRUE(fs::is_symlink(anchored / "f2")); }},
        {"the kinds of links",
         [](AnchoredFolder& f, const fs::path&) {
             EXPECT_EQ(f.KindOf("lnk"), EntryKind::Link);
             EXPECT_EQ(f.KindOf("flink"), EntryKind::Link);
             EXPECT_EQ(f.KindOf("sub"), EntryKind::Directory);
             EXPECT_EQ(f.KindOf("sub/file.txt"), EntryKind::File);
             // A missing folder on the way, or a file in the place of one as on the next line,
             // means Missing and is no error. Only a link on the way is refused.
             EXPECT_EQ(f.KindOf("missing/x"), EntryKind::Missing);
             EXPECT_EQ(f.KindOf("sub/file.txt/x"), EntryKind::Missing);
         },
         false, nothing},
        {"a tree holding links to outside files and folders",
         [](AnchoredFolder& f, const fs::path& anchored) {
             // These links are made here because the common tree has none below `sub`. The removal
             // meets them inside the walk and must delete the links without entering or deleting
             // what they lead to.
             ASSERT_TRUE(MakeLink(anchored.parent_path() / "outside",
                                  anchored / "sub" / "deeper-lnk", true));
             ASSERT_TRUE(MakeLink(anchored.parent_path() / "outside" / "inner" / "deep.txt",
                                  anchored / "sub" / "deeper-flink", false));
             EXPECT_TRUE(f.RemoveTree("sub"));
         },
         false,
         [](const fs::path& anchored) {
             EXPECT_FALSE(fs::exists(fs::symlink_status(anchored / "sub")));
         }},
    };
}

TEST_F(AnchoredTree, NoHostileNameOrTreeChangesAnythingOutside)
{
    REQUIRE_LINKS();
    const fs::path outside = tree / "outside";
    // Makes sure that the expected content is right to begin with, so a later difference can only
    // come from a case.
    ASSERT_EQ(SnapshotTree(outside), OutsideContent);
    for (const HostileCase& hostile : HostileCases(outside))
    {
        SCOPED_TRACE(hostile.what);
        // Every case starts from the same tree.
        fs::remove_all(Anchored());
        // Rebuilds the anchored tree and opens it anew; the old handle would still belong to the
        // folder deleted on the line above.
        SetUp();
        if (hostile.refused)
            EXPECT_THROW(hostile.act(*folder, Anchored()), fs::filesystem_error);
        else
            EXPECT_NO_THROW(hostile.act(*folder, Anchored()));
        hostile.check(Anchored());
        // Checked for the allowed cases too: removing or renaming a link must not touch its target
        // either.
        EXPECT_EQ(SnapshotTree(outside), OutsideContent);
    }
}

TEST_F(AnchoredTree, TheFolderItselfIsReachedThroughThePlayersLinks)
{
    REQUIRE_LINKS();
    // A link above the anchored folder (a Mods folder on another drive) is followed when it
    // is opened, and only then.
    const std::unique_ptr<AnchoredFolder> throughLink = OpenAnchoredFolder(Anchored("lnk"));
    // The folder keeps the path it was opened with and does not report the resolved one.
    EXPECT_EQ(throughLink->Path(), Anchored("lnk"));
    EXPECT_EQ(throughLink->ReadFile("keep.txt", 100), "keep");
    // Here the outside folder is the anchored one, so the new file is meant to appear in it.
    throughLink->WriteNewFile("new.txt", "new");
    EXPECT_EQ(ReadFileBytes(tree / "outside" / "new.txt"), "new");
}

TEST_F(AnchoredTree, RenameNeverReplaces)
{
    tree.Write("anchored/other.txt", "other");
    tree.MakeDir("anchored/empty");
    const auto before = SnapshotTree(Anchored());
    // A file onto a file, a folder onto a folder with content, and a folder onto an empty one.
    // POSIX `rename` replaces silently in the first and the last case, so these would go unnoticed
    // without a check of the implementation's own.
    std::vector<std::pair<fs::path, fs::path>> renames{
        {"other.txt", "sub/file.txt"}, {"empty", "sub"}, {"sub", "empty"}};
    // Links as targets count as taken names as well, and a link may not replace a file when it is
    // the one being renamed.
    if (links)
        renames.insert(renames.end(),
                       {{"other.txt", "flink"}, {"other.txt", "lnk"}, {"flink", "other.txt"}});
    for (const auto& [from, to] : renames)
    {
        SCOPED_TRACE(from.string() + " -> " + to.string());
        try
        {
            // Must throw; the line after it is reached only if the target was replaced or the call
            // did nothing.
            folder->Rename(from, to);
            ADD_FAILURE() << "replaced";
        }
        catch (const fs::filesystem_error& error)
        {
            // Comparing with std::errc goes by the meaning of the code, so the native codes of
            // Windows and POSIX both match.
            EXPECT_EQ(error.code(), std::errc::file_exists);
        }
        // Neither the source nor the target may have changed, and no intermediate name may be left
        // behind.
        EXPECT_EQ(SnapshotTree(Anchored()), before);
    }
    EXPECT_EQ(SnapshotTree(tree / "outside"), OutsideContent);
}

// A name reaches the folder that bears it now: after a folder below was renamed or removed,
// through this anchored folder or another one, the next change goes to the new folder of that
// name, never to the one a handle was kept of.
TEST_F(AnchoredTree, ANameReachesTheFolderThatBearsItAfterFoldersWereRenamedOrRemoved)
{
    // A second anchored folder inside the first. The steps change `inner` through one or the
    // other, while the files are always written through this one.
    const std::unique_ptr<AnchoredFolder> sub = folder->OpenFolder("sub");
    struct Step
    {
        const char* what;
        std::function<void()> change;
    };
    // Each step takes the present `inner` away and creates a new folder of that name, so it leaves
    // behind what the next step starts with.
    const Step steps[] = {
        {"renamed through the same folder",
         [&] {
             sub->Rename("inner", "renamed");
             sub->CreateFolder("inner");
         }},
        {"renamed through its parent", [&] {
             folder->Rename("sub/inner", "sub/moved");
             folder->CreateFolder("sub/inner");
         }},
        {"removed through its parent", [&] {
             folder->RemoveTree("sub/inner", {});
             folder->CreateFolder("sub/inner");
         }},
    };
    ASSERT_TRUE(sub->CreateFolder("inner"));
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Makes `sub` reach `inner` before the change. If it keeps a handle for later use, that
        // handle now belongs to the folder about to be moved or removed.
        sub->WriteNewFile("inner/before.txt", "before");
        step.change();
        sub->WriteNewFile("inner/after.txt", "after");
        EXPECT_EQ(ReadFileBytes(Anchored("sub/inner/after.txt")), "after");
        // The earlier file went away with the old folder. Finding it here would mean that the name
        // still leads to that one.
        EXPECT_FALSE(fs::exists(Anchored("sub/inner/before.txt")));
        // Leaves `inner` empty for the next step.
        fs::remove(Anchored("sub/inner/after.txt"));
    }
    // The files of the first two steps must lie in the folders moved away, each alone with its
    // step; the third step deleted its own together with the folder.
    EXPECT_EQ(ReadFileBytes(Anchored("sub/renamed/before.txt")), "before");
    EXPECT_EQ(ReadFileBytes(Anchored("sub/moved/before.txt")), "before");
}

TEST_F(AnchoredTree, ChangesPassTheGateWithTheirFullPathsAndARefusalStopsThem)
{
    FaultGate gate;
    folder->WriteNewFile("sub/new.txt", "new");
    folder->CreateFolder("made");
    folder->Rename("sub/new.txt", "made/new.txt");
    folder->CopyFileFrom(*folder, "made/new.txt", "copy.txt");
    // Gives two changes, as a folder can be removed only once it is empty: first the file in it,
    // then the folder itself.
    EXPECT_TRUE(folder->RemoveTree("made"));
    const std::vector<std::pair<ChangeKind, fs::path>> expected{
        {ChangeKind::Write, Anchored("sub/new.txt")},
        {ChangeKind::CreateFolder, Anchored("made")},
        {ChangeKind::Rename, Anchored("sub/new.txt")},
        {ChangeKind::Copy, Anchored("made/new.txt")},
        {ChangeKind::Remove, Anchored("made/new.txt")},
        {ChangeKind::Remove, Anchored("made")},
    };
    // Stops the test on a different count, because the loop indexes both lists.
    ASSERT_EQ(gate.seen.size(), expected.size());
    for (std::size_t at = 0; at < expected.size(); ++at)
    {
        EXPECT_EQ(gate.seen[at].kind, expected[at].first) << at;
        EXPECT_EQ(gate.seen[at].entry, expected[at].second) << at;
    }
    // For a rename and a copy, `entry` is the source and `second` the destination, again as full
    // paths.
    EXPECT_EQ(gate.seen[2].second, Anchored("made/new.txt"));
    EXPECT_EQ(gate.seen[3].second, Anchored("copy.txt"));

    // The gate counts from its creation. Six changes were seen, so failAt becomes 7 and the
    // removal below is the one refused.
    gate.failAt = gate.seen.size() + 1;
    EXPECT_THROW(folder->RemoveEntry("copy.txt"), fs::filesystem_error);
    // The refusal has to come before the deletion, so the file is still there with its content.
    EXPECT_EQ(ReadFileBytes(Anchored("copy.txt")), "new");
}

TEST_F(AnchoredTree, FilesAreWrittenCopiedLinkedAndReadWhole)
{
    // The length 9 is given because a string made from the bare literal would end at its leading
    // zero byte: 1 zero, 6 letters, "\r" and "\n". With the rest the file has 200009 bytes.
    const std::string bytes = std::string("\0binary\r\n", 9) + std::string(200000, 'x');
    folder->WriteNewFile("sub/data.bin", bytes);
    // The limit is inclusive: a file of exactly 200009 bytes may be read with the limit 200009,
    // while 200008 is refused below.
    EXPECT_EQ(folder->ReadFile("sub/data.bin", bytes.size()), bytes);
    EXPECT_EQ(folder->SizeOf("sub/data.bin"), bytes.size());
    try
    {
        folder->ReadFile("sub/data.bin", bytes.size() - 1);
        ADD_FAILURE() << "read past the limit";
    }
    catch (const fs::filesystem_error& error)
    {
        EXPECT_EQ(error.code(), std::errc::file_too_large);
        // The error names the full path, although the call was given a name relative to the
        // folder.
        EXPECT_EQ(error.path1(), Anchored("sub/data.bin"));
    }
    // Writing to an existing name is an error and leaves the old bytes alone, as the next line
    // checks.
    EXPECT_THROW(folder->WriteNewFile("sub/data.bin", "other"), fs::filesystem_error);
    EXPECT_EQ(ReadFileBytes(Anchored("sub/data.bin")), bytes);

    // Two days back, so a copy that simply got the current time could not pass the comparison
    // below.
    const auto old = fs::last_write_time(Anchored("sub/file.txt")) - std::chrono::hours(48);
    fs::last_write_time(Anchored("sub/file.txt"), old);
    const std::unique_ptr<AnchoredFolder> sub = folder->OpenFolder("sub");
    // False means that the folder was there already. That is no error, and the folder is left as
    // it is.
    EXPECT_FALSE(folder->CreateFolder("sub"));
    ASSERT_TRUE(folder->CreateFolder("copies"));
    folder->OpenFolder("copies")->CopyFileFrom(*sub, "file.txt", "file.txt");
    EXPECT_EQ(ReadFileBytes(Anchored("copies/file.txt")), "file");
    EXPECT_EQ(fs::last_write_time(Anchored("copies/file.txt")), old);
    // Tells a real copy from a second name of the same file: equal content, but separate
    // identities. The hard link below must show the opposite.
    EXPECT_NE(folder->IdentityOf("copies/file.txt"), folder->IdentityOf("sub/file.txt"));

    ASSERT_TRUE(folder->LinkFileFrom(*sub, "file.txt", "second-name.txt"));
    EXPECT_EQ(folder->IdentityOf("second-name.txt"), sub->IdentityOf("file.txt"));
    EXPECT_TRUE(folder->SameVolume(*sub));

    // `second-name.txt` is missing here on purpose: it was created in the anchored folder, and the
    // listing is of `sub`.
    std::map<std::string, EntryKind> expected{{"file.txt", EntryKind::File},
                                              {"data.bin", EntryKind::File}};
    if (links)
    {
        ASSERT_TRUE(folder->CopyLinkFrom(*folder, "lnk", "sub/lnk-copy"));
        // The copy is a link with the same target text. The outside folder it leads to is neither
        // read nor copied.
        EXPECT_EQ(fs::read_symlink(Anchored("sub/lnk-copy")), fs::read_symlink(Anchored("lnk")));
        expected["lnk-copy"] = EntryKind::Link;
    }
    // Collected in a map because a folder may be listed in any order. Each path is the plain name,
    // without `sub` in front.
    std::map<std::string, EntryKind> listed;
    for (const auto& entry : sub->List())
        listed[entry.path.string()] = entry.kind;
    EXPECT_EQ(listed, expected);
    // Nothing visible can be compared after these two calls; the test only requires that they do
    // not throw.
    folder->FlushNames();
    folder->FlushVolume();
}

TEST_F(AnchoredTree, RemovedTreeNamesEachEntryBelowTheFolder)
{
    tree.Write("anchored/sub/deeper/a.txt", "a");
    std::vector<std::string> removed;
    // The callback gets names relative to the anchored folder, not to the removed tree, and the
    // removed folder itself is among them.
    EXPECT_TRUE(folder->RemoveTree("sub", [&](const fs::path& name) {
        removed.push_back(name.generic_string());
    }));
    // The order of siblings depends on the file system, so only the set of names is compared.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{"sub", "sub/deeper", "sub/deeper/a.txt",
                                                 "sub/file.txt"}));
    // Removing something that is not there returns false instead of throwing, for a tree as well
    // as for a single entry.
    EXPECT_FALSE(folder->RemoveTree("sub"));
    EXPECT_FALSE(folder->RemoveEntry("sub"));
}

#ifdef __linux__
// A folder of the tree is swapped for a link to the outside folder while the removal walks
// the tree, in one atomic step, as an attacker racing the walk would.
TEST_F(AnchoredTree, FolderSwappedForALinkDuringATreeRemovalIsNeverFollowed)
{
    REQUIRE_LINKS();
    // Two folders with 20 files each: whichever the walk enters first, the other is still waiting
    // to be exchanged.
    for (const char* first : {"one", "two"})
        for (int file = 0; file < 20; ++file)
            tree.Write(fs::path("anchored/tree") / first / ("f" + std::to_string(file)), "x");
    ASSERT_TRUE(MakeLink(tree / "outside", Anchored("swap"), true));

    FaultGate gate;
    bool swapped = false;
    // The gate calls this before each change. The hook only uses that moment in the middle of the
    // walk and returns false, so no change is refused.
    gate.refuse = [&](const FaultGate::Seen& change) {
        // Acts on the first removal only; later ones pass straight through.
        if (swapped || change.kind != ChangeKind::Remove)
            return false;
        // The folder of the two that the walk has not entered yet.
        const fs::path entered = change.entry.parent_path().filename();
        // If the first removal is of tree/one/f3, `entered` is "one" and the folder to exchange is
        // tree/two.
        const fs::path other = Anchored("tree") / (entered == "one" ? "two" : "one");
        // RENAME_EXCHANGE swaps two existing names in a single step, so there is no moment at
        // which the walk could find the name missing instead of changed.
        swapped = ::renameat2(AT_FDCWD, other.c_str(), AT_FDCWD, Anchored("swap").c_str(),
                              RENAME_EXCHANGE) == 0;
        EXPECT_TRUE(swapped) << "exchange: " << errno;
        EXPECT_TRUE(fs::is_symlink(other));
        return false;
    };
    EXPECT_TRUE(folder->RemoveTree("tree"));

    // Without the exchange the checks below would pass and prove nothing.
    ASSERT_TRUE(swapped);
    EXPECT_EQ(SnapshotTree(tree / "outside"), OutsideContent);
    // The link that took the folder's place must be gone along with the tree, removed as an entry
    // of its own.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Anchored("tree"))));
    // The real folder now stands where the link stood, whole.
    EXPECT_EQ(SnapshotTree(Anchored("swap")).size(), 20u);
}
#endif

TEST_F(AnchoredTree, AcrossVolumesAHardLinkIsRefusedWithNothingChanged)
{
    TmpfsMount other(tree / "other-volume", 1 << 20);
    if (!other.Mounted())
        GTEST_SKIP() << "no second file system can be mounted here";
    // Opened after the mount, so the handle belongs to the mounted volume and not to the folder
    // underneath it.
    const std::unique_ptr<AnchoredFolder> there = OpenAnchoredFolder(tree / "other-volume");
    EXPECT_FALSE(there->SameVolume(*folder));
    // A hard link that cannot be made because of the volumes is reported as false, not thrown, and
    // must leave nothing under the new name. A rename across volumes throws instead, as checked
    // below.
    EXPECT_FALSE(there->LinkFileFrom(*folder, "sub/file.txt", "file.txt"));
    EXPECT_EQ(there->KindOf("file.txt"), EntryKind::Missing);
    try
    {
        folder->RenameInto("sub/file.txt", *there, "file.txt");
        ADD_FAILURE() << "renamed across volumes";
    }
    catch (const fs::filesystem_error& error)
    {
        EXPECT_EQ(error.code(), std::errc::cross_device_link);
    }
    EXPECT_EQ(ReadFileBytes(Anchored("sub/file.txt")), "file");

    // A volume mounted below the folder itself.
    TmpfsMount below(Anchored("mounted"), 1 << 20);
    // One mount worked already, so a failure of this one is an error and no reason to skip.
    ASSERT_TRUE(below.Mounted());
    // Both names belong to the same anchored folder, yet lie on different volumes. The answer has
    // to come from where the names really are, not from the anchored folder being the same.
    EXPECT_FALSE(folder->LinkFileFrom(*folder, "sub/file.txt", "mounted/file.txt"));
    EXPECT_EQ(folder->KindOf("mounted/file.txt"), EntryKind::Missing);
}

// The machine's run lock, native and the tests' own, between this process and another.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name)
    {
        // The old value is copied because the next line may overwrite the memory `getenv` points
        // to. An unset variable leaves m_old empty, which is different from one set to an empty
        // string.
        if (const char* old = std::getenv(name))
            m_old = old;
        Set(value.c_str());
    }
    // Puts the old value back, or removes the variable if there was none before.
    ~ScopedEnvironment() { Set(m_old ? m_old->c_str() : nullptr); }

private:
    void Set(const char* value)
    {
#ifdef _WIN32
        // On Windows an empty value removes the variable, so null can be passed on as "".
        _putenv_s(m_name, value ? value : "");
#else
        if (value)
            ::setenv(m_name, value, 1);
        else
            ::unsetenv(m_name);
#endif
    }
    // Only the pointer is kept, so the name has to outlive this object; the names used here are
    // string literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

enum class LockKind
{
    Native,
    TestsOwn,
};

// Environment variable through which the Windows helper process gets its job. When it is absent,
// the helper test skips itself.
const char* const HelperVariable = "VELT_LOCK_HELPER";

// Where each kind keeps its state for one test: a runtime folder of the test's own for the
// native lock (so the machine's real one is never touched), the lock file for the fake.
RunLockPlatform& Locks(LockKind kind, const fs::path& folder)
{
    // Static, so that the returned reference outlives the call.
    static std::unique_ptr<ProcessRunLock> fake;
    if (kind == LockKind::Native)
        return velt::platform::NativeRunLockPlatform();
    // Each call makes a new object and destroys the one before, so a reference from an earlier
    // call must not be used again. The tests can ask through a new object each time because the
    // lock is known by its file, not by the object.
    fake = std::make_unique<ProcessRunLock>(folder / "test-run.lock");
    return *fake;
}

#ifdef _WIN32
// The test program started again, running only the helper below with the job in the
// environment.
class Helper
{
public:
    Helper(const std::string& job, LockKind kind, const fs::path& folder)
    {
        // The process id keeps two test programs running at the same time from signalling each
        // other's event.
        const std::string event = "VELT lock helper " + std::to_string(GetCurrentProcessId());
        // Created before the helper starts, so that the helper can open it by name. It is a
        // manual-reset event and stays signalled once set.
        m_ready = CreateEventA(nullptr, TRUE, FALSE, event.c_str());
        // The new process inherits the environment as it is at its start. The variable goes away
        // again when this constructor ends, so the helper test in this process still skips itself.
        ScopedEnvironment helper(HelperVariable,
                                 job + "|" + (kind == LockKind::Native ? "native" : "own") + "|" +
                                     event + "|" + folder.string());
        wchar_t program[MAX_PATH * 4];
        GetModuleFileNameW(nullptr, program, MAX_PATH * 4);
        // The quotes keep a program path with spaces in one piece. The string must be writable,
        // because CreateProcessW may change the command line it is given.
        std::wstring commandLine = L"\"" + std::wstring(program) +
                                   L"\" --gtest_filter=AnchoredRunLockHelper.DoesTheJobItIsGiven";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &info))
            throw std::runtime_error("cannot start the helper");
        CloseHandle(info.hThread);
        m_process = info.hProcess;
    }
    ~Helper()
    {
        // A helper that holds the lock sleeps without end, so it has to be stopped from here. The
        // wait makes sure that it is gone, and its handles with it, before the test's folder is
        // cleaned up.
        TerminateProcess(m_process, 9);
        WaitForSingleObject(m_process, INFINITE);
        CloseHandle(m_process);
        CloseHandle(m_ready);
    }
    // Waits for the helper to hold the lock; false if it ended first.
    bool WaitHolding()
    {
        // The order matters: when both are signalled, the wait reports the lower index, so a
        // helper that got the lock counts as holding it. Waiting for the process too avoids
        // sitting out the full 60 seconds when it ended early.
        const HANDLE both[2] = {m_ready, m_process};
        return WaitForMultipleObjects(2, both, FALSE, 60000) == WAIT_OBJECT_0;
    }
    void Kill()
    {
        TerminateProcess(m_process, 9);
        WaitForSingleObject(m_process, INFINITE);
    }
    int ExitCode()
    {
        // Returns only when the helper ends by itself, so this is for the job "try"; a helper that
        // holds the lock would keep it waiting forever.
        WaitForSingleObject(m_process, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(m_process, &code);
        return static_cast<int>(code);
    }

private:
    HANDLE m_process = nullptr;
    HANDLE m_ready = nullptr;
};
#else
class Helper
{
public:
    Helper(const std::string& job, LockKind kind, const fs::path& folder)
    {
        // The child writes one byte when it holds the lock. If it ends without writing, the parent
        // reads the end of the pipe, which is why the parent closes its own writing end below.
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            throw std::runtime_error("pipe");
        m_child = ::fork();
        if (m_child == 0)
        {
            ::close(pipeEnds[0]);
            // Fetched in the child, so the tests' own lock gets a new object here and the parent's
            // stays as it is.
            RunLockPlatform& locks = Locks(kind, folder);
            // The status tells what the child saw: 3 if no lock was held, 1 if it could take the
            // lock itself, 0 if it was refused as expected.
            if (job == "try")
                _exit(!locks.IsHeld() ? 3 : locks.TryLock() ? 1 : 0);
            // Any job other than "try" takes the lock and keeps it until the process is killed.
            const std::unique_ptr<MachineLock> held = locks.TryLock();
            if (!held)
                _exit(2);
            (void)!::write(pipeEnds[1], "h", 1);
            for (;;)
                ::pause();
        }
        ::close(pipeEnds[1]);
        m_ready = pipeEnds[0];
    }
    ~Helper()
    {
        Kill();
        ::close(m_ready);
    }
    bool WaitHolding()
    {
        char byte = 0;
        // Blocks until the byte arrives, giving 1, or until the child has ended without it, giving
        // 0.
        return ::read(m_ready, &byte, 1) == 1;
    }
    void Kill()
    {
        // Needed for the destructor after an earlier Kill or ExitCode. m_child is then -1, and
        // `kill` with -1 would signal every process this user may signal.
        if (m_child <= 0)
            return;
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
        m_child = -1;
    }
    int ExitCode()
    {
        int status = 0;
        ::waitpid(m_child, &status, 0);
        // The child has been waited for, and its id may be given to another process, so the
        // destructor must not use it any more.
        m_child = -1;
        // Gives -1 for a child ended by a signal, which matches none of the statuses the helper
        // exits with.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_child = -1;
    int m_ready = -1;
};
#endif

class RunLockTest : public ::testing::TestWithParam<LockKind>
{
protected:
    RunLockPlatform& Platform() { return Locks(GetParam(), tree.Root()); }

    // Must be declared before `runtime`, which takes its value from it. Members are destroyed in
    // reverse order, so the variable is restored before the folder goes away.
    TempTree tree;
#ifndef _WIN32
    ScopedEnvironment runtime{"XDG_RUNTIME_DIR", tree.Root().string()};
#endif
};

TEST_P(RunLockTest, AnotherProcessIsRefusedWhileThisOneHoldsIt)
{
    EXPECT_FALSE(Platform().IsHeld());
    {
        // Held for this block only. The helper inside it must find the lock taken, and the one
        // after it must find it free.
        const std::unique_ptr<MachineLock> held = Platform().TryLock();
        ASSERT_TRUE(held);
        Helper other("try", GetParam(), tree.Root());
        EXPECT_EQ(other.ExitCode(), 0) << "1: the other process took the lock; 3: it saw no lock";
    }
    // "try-free" is not the job "try", so this helper takes the lock and holds it. Reporting that
    // it holds the lock is the proof that it had been released.
    Helper after("try-free", GetParam(), tree.Root());
    EXPECT_TRUE(after.WaitHolding()) << "the lock was not let go";
}

TEST_P(RunLockTest, AKilledHolderLetsItGo)
{
    Helper holder("hold", GetParam(), tree.Root());
    ASSERT_TRUE(holder.WaitHolding());
    // Asking and trying must agree while the other process holds the lock: IsHeld says so, and
    // TryLock returns nothing instead of waiting.
    EXPECT_TRUE(Platform().IsHeld());
    EXPECT_FALSE(Platform().TryLock());
    // The holder gets no chance to run a destructor, so the release has to come from the system
    // ending the process.
    holder.Kill();
    EXPECT_FALSE(Platform().IsHeld());
    // The returned lock is a temporary and is given up again at the end of this statement.
    EXPECT_TRUE(Platform().TryLock());
}

INSTANTIATE_TEST_SUITE_P(Locks, RunLockTest,
                         ::testing::Values(LockKind::Native, LockKind::TestsOwn),
                         [](const auto& info) {
                             return info.param == LockKind::Native ? "Native" : "TestsOwn";
                         });

#ifdef _WIN32
// Run only as the helper process of the lock tests; skipped in a normal run.
TEST(AnchoredRunLockHelper, DoesTheJobItIsGiven)
{
    const char* job = std::getenv(HelperVariable);
    if (!job)
        GTEST_SKIP() << "only the lock tests start this";
    std::string text = job;
    std::vector<std::string> parts;
    // Cuts off the text before each "|" in turn. From "hold|own|E|F" come "hold", "own" and "E";
    // the remaining "F" is added after the loop, which makes the four parts checked below.
    for (std::size_t at; (at = text.find('|')) != std::string::npos; text.erase(0, at + 1))
        parts.push_back(text.substr(0, at));
    parts.push_back(text);
    ASSERT_EQ(parts.size(), 4u);
    RunLockPlatform& locks = Locks(parts[1] == "native" ? LockKind::Native : LockKind::TestsOwn,
                                   fs::path(parts[3]));
    // The same statuses as in the forked helper. `_Exit` ends the process at once, so the caller
    // gets this number and not the test program's own result.
    if (parts[0] == "try")
        std::_Exit(!locks.IsHeld() ? 3 : locks.TryLock() ? 1 : 0);
    const std::unique_ptr<MachineLock> held = locks.TryLock();
    if (!held)
        std::_Exit(2);
    // Signalled only after the lock was taken, so a caller that sees the event can rely on the
    // lock being held.
    const HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, parts[2].c_str());
    SetEvent(ready);
    // Keeps `held` alive until the starting process terminates this one.
    Sleep(INFINITE);
}
#endif

#ifndef _WIN32
TEST(NativeRunLock, AskingWhetherItIsHeldCreatesNothing)
{
    TempTree tree;
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", tree.Root().string());
    EXPECT_FALSE(velt::platform::NativeRunLockPlatform().IsHeld());
    // The runtime folder was empty and must stay so: a mere question may not leave even a lock
    // file behind.
    EXPECT_TRUE(SnapshotTree(tree.Root()).empty());
}

TEST(NativeRunLock, ALockFileThatIsALinkOrAFolderIsRefused)
{
    TempTree tree;
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", tree.Root().string());
    tree.Write("elsewhere/target", "keep");
    ASSERT_TRUE(MakeLink(tree / "elsewhere" / "target", tree / "velt-installer.lock", false));
    // An unusable lock file throws. Returning nothing would be wrong here, since that is the
    // answer for a lock held by someone else.
    EXPECT_THROW(velt::platform::NativeRunLockPlatform().TryLock(), fs::filesystem_error);
    EXPECT_FALSE(velt::platform::NativeRunLockPlatform().IsHeld());
    // Removes the link and not its target, which is compared at the end of the test.
    fs::remove(tree / "velt-installer.lock");
    // This link leads to a file that does not exist. Creating the lock file through it would make
    // that file appear outside the runtime folder, which the check below rules out.
    ASSERT_TRUE(MakeLink(tree / "elsewhere" / "missing", tree / "velt-installer.lock", false));
    EXPECT_THROW(velt::platform::NativeRunLockPlatform().TryLock(), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(tree / "elsewhere" / "missing"));
    fs::remove(tree / "velt-installer.lock");
    tree.MakeDir("velt-installer.lock");
    EXPECT_THROW(velt::platform::NativeRunLockPlatform().TryLock(), fs::filesystem_error);
    EXPECT_EQ(ReadFileBytes(tree / "elsewhere" / "target"), "keep");
}
#endif

} // namespace
