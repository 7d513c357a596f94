// Folder links on the live Windows file system. scripts/test-windows makes them in its Wine
// prefix, where a Unix symbolic link to a folder shows as a reparse point (attributes 0x410),
// since the tests cannot make one there themselves: below VELT_TEST_LINK_TREES an outside
// folder, and two trees, "delete" and "move", each holding a file and a link to that folder.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveSystem.h"
#include "platform/FileSystemPlatform.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;
using velt::platform::EntryKind;
using velt::platform::FileSystem;

namespace
{

const std::map<std::string, std::string> OutsideContent{
    {"inner", "<dir>"}, {"inner/deep.txt", "deep"}, {"keep.txt", "keep"}};

TEST(WindowsLinks, FolderLinkIsALinkNotAFolder)
{
    VELT_REQUIRE_PREPARED(trees, "VELT_TEST_LINK_TREES");
    const fs::path root(trees);

    EXPECT_EQ(FileSystem().KindOf(root / L"delete" / L"folder-link"), EntryKind::Link);
    EXPECT_EQ(FileSystem().KindOf(root / L"outside"), EntryKind::Directory);
    EXPECT_EQ(FileSystem().KindOf(root / L"delete" / L"file.txt"), EntryKind::File);
}

// Windows removes the link itself; where the system would reach the folder behind it (Wine),
// the link stays with a warning and the run stops at its folder. Either way the outside
// folder keeps every file.
TEST(WindowsLinks, DeletingATreeLeavesTheFolderBehindALinkUntouched)
{
    VELT_REQUIRE_PREPARED(trees, "VELT_TEST_LINK_TREES");
    const fs::path root(trees);
    const fs::path tree = root / L"delete";
    LogCapture capture;

    bool removedWhole = true;
    try
    {
        DeleteEntry(tree, 0, capture.Log());
    }
    catch (const fs::filesystem_error&)
    {
        removedWhole = false;
    }

    EXPECT_EQ(SnapshotTree(root / L"outside"), OutsideContent);
    const std::vector<LogLine> lines = capture.Lines();
    const LogLine linkAsFile = WarningLine("Deleting " + Quoted(tree / L"folder-link"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), linkAsFile), lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         InfoLine("Recursively deleting directory " +
                                  Quoted(tree / L"folder-link"))),
              0);
    if (removedWhole)
    {
        EXPECT_EQ(FileSystem().KindOf(tree), EntryKind::Missing);
    }
    else
    {
        EXPECT_EQ(FileSystem().KindOf(tree / L"folder-link"), EntryKind::Link);
        EXPECT_EQ(FileSystem().KindOf(tree / L"file.txt"), EntryKind::Missing);
    }
}

// Windows renames the link itself; where a rename would move the folder behind it (Wine), the
// link stays where it was with a warning. The files around it move either way.
TEST(WindowsLinks, MovingATreeCarriesTheLinkAsItselfOrLeavesIt)
{
    VELT_REQUIRE_PREPARED(trees, "VELT_TEST_LINK_TREES");
    const fs::path root(trees);
    const fs::path source = root / L"move";
    const fs::path target = root / L"moved";
    LogCapture capture;

    MoveEntry(source, target, 0, capture.Log());

    EXPECT_EQ(SnapshotTree(root / L"outside"), OutsideContent);
    EXPECT_EQ(ReadFileBytes(target / L"file.txt"), "file");
    const bool moved = FileSystem().KindOf(target / L"folder-link") == EntryKind::Link;
    EXPECT_EQ(FileSystem().KindOf(source / L"folder-link"),
              moved ? EntryKind::Missing : EntryKind::Link);
    if (!moved)
    {
        const std::vector<LogLine> lines = capture.Lines();
        const LogLine leaving =
            WarningLine("Leaving the link " + Quoted(source / L"folder-link") +
                        " in place: this system cannot move it without moving the folder it "
                        "leads to. Move the link by hand.");
        EXPECT_NE(std::find(lines.begin(), lines.end(), leaving), lines.end());
    }
}

} // namespace
