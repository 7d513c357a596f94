// The POSIX backend on real entries: a link is a link whatever it leads to, nothing is opened to
// tell a pipe, and a copy survives the signals a program gets.
#include <map>
#include <string>

#include <signal.h>
#include <sys/mount.h>
#include <sys/time.h>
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

// An interval timer whose handler does not ask for restarted calls interrupts the copy many
// times; every copy must still be whole, and a copy onto an existing file must keep that file.
TEST(PosixFileSystem, CopyIsWholeThoughSignalsInterruptIt)
{
    TempTree tree;
    const std::string content(4 << 20, 'v');
    tree.Write("source", content);
    ASSERT_EQ(::chmod((tree / "source").c_str(), 0640), 0);

    struct sigaction quiet{};
    quiet.sa_handler = [](int) {};
    struct sigaction previous{};
    ASSERT_EQ(::sigaction(SIGALRM, &quiet, &previous), 0);
    const itimerval often{{0, 50}, {0, 50}};
    ASSERT_EQ(::setitimer(ITIMER_REAL, &often, nullptr), 0);
    std::string failure;
    for (int copy = 0; copy < 10 && failure.empty(); ++copy)
    {
        const fs::path target = tree / ("copy" + std::to_string(copy));
        try
        {
            NativeFileSystemPlatform().CopyRegularFile(tree / "source", target);
        }
        catch (const std::exception& error)
        {
            failure = error.what();
        }
    }
    const itimerval stop{};
    ::setitimer(ITIMER_REAL, &stop, nullptr);
    ::sigaction(SIGALRM, &previous, nullptr);

    ASSERT_EQ(failure, "");
    for (int copy = 0; copy < 10; ++copy)
    {
        const fs::path target = tree / ("copy" + std::to_string(copy));
        EXPECT_EQ(ReadFileBytes(target), content) << copy;
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }

    tree.Write("kept", "the player's");
    EXPECT_THROW(NativeFileSystemPlatform().CopyRegularFile(tree / "source", tree / "kept"),
                 fs::filesystem_error);
    EXPECT_EQ(ReadFileBytes(tree / "kept"), "the player's");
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
