// The POSIX backend of entry kinds on real entries: a link is a link whatever it leads to, and
// nothing is opened to tell a pipe.
#include <map>
#include <string>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../FileSystemAbilities.h"
#include "platform/FileSystemPlatform.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;
using velt::platform::EntryKind;
using velt::platform::NativeFileSystemPlatform;

namespace
{

TEST(PosixFileSystem, KindOfEveryEntryWithoutFollowingLinks)
{
    TempTree tree;
    tree.Write("file", "content");
    tree.MakeDir("folder");
    ASSERT_TRUE(TryCreateSymlink(tree / "folder", tree / "folder-link", true));
    ASSERT_TRUE(TryCreateSymlink(tree / "file", tree / "file-link"));
    ASSERT_TRUE(TryCreateSymlink(tree / "nowhere", tree / "dangling-link"));
    ASSERT_EQ(::mkfifo((tree / "pipe").c_str(), 0644), 0);
    struct Case
    {
        const char* name;
        EntryKind kind;
    };
    const Case cases[] = {
        {"file", EntryKind::File},           {"folder", EntryKind::Directory},
        {"folder-link", EntryKind::Link},    {"file-link", EntryKind::Link},
        {"dangling-link", EntryKind::Link},  {"pipe", EntryKind::Other},
        {"missing", EntryKind::Missing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativeFileSystemPlatform().KindOf(tree / c.name), c.kind) << c.name;
}

TEST(PosixFileSystem, RemovingAFolderLinkLeavesItsFolder)
{
    TempTree tree;
    tree.Write("outside/keep.txt", "keep");
    ASSERT_TRUE(TryCreateSymlink(tree / "outside", tree / "link", true));

    EXPECT_TRUE(NativeFileSystemPlatform().RemoveLink(tree / "link"));

    EXPECT_EQ(SnapshotTree(tree.Root()),
              (std::map<std::string, std::string>{{"outside", "<dir>"},
                                                  {"outside/keep.txt", "keep"}}));
}

// A read-only mount refuses writes whatever the permission bits say, and the superuser, whom
// the bits do not stop, is refused too.
TEST(PosixFileSystem, ReadOnlyMountIsNotWritable)
{
    TempTree tree;
    TmpfsMount mount(tree / "disk", 64 * 1024);
    if (!mount.Mounted())
        GTEST_SKIP() << "mounting a file system is not allowed here";
    EXPECT_TRUE(NativeFileSystemPlatform().IsWritableDirectory(tree / "disk"));
    ASSERT_EQ(::mount("tmpfs", (tree / "disk").c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                      nullptr),
              0);

    EXPECT_FALSE(NativeFileSystemPlatform().IsWritableDirectory(tree / "disk"));
}

} // namespace
