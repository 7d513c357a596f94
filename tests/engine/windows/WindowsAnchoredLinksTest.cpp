// Folders reached through handles, on folder links of the live file system. The tests cannot
// make a link under Wine, so scripts/test-windows makes them in its prefix, below
// VELT_TEST_LINK_TREES: "anchored" holds a link "lnk" to the outside folder, a folder "sub" with
// a file, and a folder "tree" with a file and a second link to the outside folder. Wine opens
// what a link leads to and shows the link only in its folder's listing; nothing below the
// anchored folder may reach the outside folder either way.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveSystem.h"
#include "platform/AnchoredFolder.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;
using velt::platform::AnchoredFolder;
using velt::platform::EntryKind;
using velt::platform::OpenAnchoredFolder;

namespace
{

const std::map<std::string, std::string> OutsideContent{
    {"inner", "<dir>"}, {"inner/deep.txt", "deep"}, {"keep.txt", "keep"}};

struct Refused
{
    const char* what;
    std::function<void(AnchoredFolder&)> act;
};

TEST(WindowsAnchoredLinks, NothingIsReachedThroughAFolderLink)
{
    VELT_REQUIRE_PREPARED(trees, "VELT_TEST_LINK_TREES");
    const fs::path root(trees);
    const fs::path anchored = root / L"anchored";
    const std::unique_ptr<AnchoredFolder> folder = OpenAnchoredFolder(anchored);

    EXPECT_EQ(folder->KindOf("lnk"), EntryKind::Link);
    EXPECT_EQ(folder->KindOf("sub"), EntryKind::Directory);
    EXPECT_EQ(folder->KindOf("sub/file.txt"), EntryKind::File);

    const std::vector<Refused> refused{
        {"a write through the link", [](AnchoredFolder& f) { f.WriteNewFile("lnk/x", "x"); }},
        {"the kind of an entry behind it", [](AnchoredFolder& f) { f.KindOf("lnk/keep.txt"); }},
        {"a read through it", [](AnchoredFolder& f) { f.ReadFile("lnk/keep.txt", 100); }},
        {"a removal through it", [](AnchoredFolder& f) { f.RemoveEntry("lnk/keep.txt"); }},
        {"a tree removal through it", [](AnchoredFolder& f) { f.RemoveTree("lnk/inner"); }},
        {"a folder created through it", [](AnchoredFolder& f) { f.CreateFolder("lnk/new"); }},
        {"a rename in from behind it",
         [](AnchoredFolder& f) { f.Rename("lnk/keep.txt", "stolen.txt"); }},
        {"a rename out through it",
         [](AnchoredFolder& f) { f.Rename("sub/file.txt", "lnk/file.txt"); }},
        {"the link opened as a folder", [](AnchoredFolder& f) { f.OpenFolder("lnk"); }},
        {"the link listed", [](AnchoredFolder& f) { f.List("lnk"); }},
        {"a copy over the link",
         [](AnchoredFolder& f) { f.CopyFileFrom(f, "sub/file.txt", "lnk"); }},
    };
    for (const Refused& attempt : refused)
    {
        SCOPED_TRACE(attempt.what);
        EXPECT_THROW(attempt.act(*folder), fs::filesystem_error);
        EXPECT_EQ(SnapshotTree(root / L"outside"), OutsideContent);
    }
    EXPECT_EQ(ReadFileBytes(anchored / L"sub" / L"file.txt"), "file");
}

// Windows removes and renames a link as itself; Wine, which would reach the folder behind it,
// refuses. A tree removal takes everything but a link it must leave.
TEST(WindowsAnchoredLinks, AFolderLinkIsRemovedAsItselfOrLeftAlone)
{
    VELT_REQUIRE_PREPARED(trees, "VELT_TEST_LINK_TREES");
    const fs::path root(trees);
    const std::unique_ptr<AnchoredFolder> folder = OpenAnchoredFolder(root / L"anchored");

    std::vector<fs::path> removed;
    bool treeRemoved = true;
    try
    {
        EXPECT_TRUE(folder->RemoveTree("tree", [&](const fs::path& name) { removed.push_back(name); }));
    }
    catch (const fs::filesystem_error& error)
    {
        treeRemoved = false;
        EXPECT_EQ(error.path1(), root / L"anchored" / L"tree" / L"lnk");
    }
    EXPECT_EQ(SnapshotTree(root / L"outside"), OutsideContent);
    EXPECT_EQ(folder->KindOf("tree/file.txt"), EntryKind::Missing);
    EXPECT_NE(std::find(removed.begin(), removed.end(), fs::path("tree") / "file.txt"),
              removed.end());
    if (treeRemoved)
    {
        EXPECT_EQ(folder->KindOf("tree"), EntryKind::Missing);
    }
    else
    {
        ASSERT_EQ(folder->List("tree").size(), 1u);
        EXPECT_EQ(folder->KindOf("tree/lnk"), EntryKind::Link);
    }

    for (const char* what : {"rename", "removal"})
    {
        SCOPED_TRACE(what);
        const bool rename = std::string(what) == "rename";
        try
        {
            if (rename)
                folder->Rename("lnk", "moved");
            else
                EXPECT_TRUE(folder->RemoveEntry("lnk"));
            EXPECT_EQ(folder->KindOf("lnk"), EntryKind::Missing);
            if (rename)
            {
                EXPECT_EQ(folder->KindOf("moved"), EntryKind::Link);
                folder->Rename("moved", "lnk");
            }
        }
        catch (const fs::filesystem_error&)
        {
            EXPECT_EQ(folder->KindOf("lnk"), EntryKind::Link);
        }
        EXPECT_EQ(SnapshotTree(root / L"outside"), OutsideContent);
    }
}

} // namespace
