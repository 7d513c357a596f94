// A move across file systems onto one that fills up in the middle of a file: the copy is found
// short, the run fails and is taken back, and no file is ever left shorter than its source, in
// the game or in the package. The documents folder is a small tmpfs mounted for the test in a
// mount namespace of its own, so nothing outside the test sees it.
#ifdef __linux__

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "support/GameOnDisk.h"

namespace fs = std::filesystem;

namespace
{

constexpr int Unavailable = 77;

// A mount namespace of the process's own, as root or as the owner of a user namespace.
bool EnterPrivateMounts()
{
    if (unshare(CLONE_NEWNS) != 0)
    {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The child's checks; its status says how they went.
int InstallOntoAFullFileSystem()
{
    if (!EnterPrivateMounts())
        return Unavailable;
    GameOnDisk game;
    game.PlacePackage();
    // Five files of 96 KiB where only about two fit.
    std::map<fs::path, std::string> modFiles;
    for (int file = 0; file < 5; ++file)
    {
        const fs::path name = "VELT Mod/big" + std::to_string(file) + ".package";
        modFiles[name] = std::string(96 * 1024, static_cast<char>('a' + file));
        game.tree.Write(game.packageDir / name, modFiles[name]);
    }
    const fs::path documentsRoot = game.tree / "Electronic Arts";
    const fs::path saved = game.tree / "saved documents";
    fs::rename(documentsRoot, saved);
    fs::create_directory(documentsRoot);
    if (mount("tmpfs", documentsRoot.c_str(), "tmpfs", 0, "size=256k") != 0)
        return Unavailable;
    fs::copy(saved, documentsRoot, fs::copy_options::recursive);
    const auto before = game.Everything();

    CollectedLines collected;
    RunOutcome outcome;
    {
        InstallLog log(collected);
        outcome = game.Install(log, 0);
    }
    int failures = 0;
    const auto check = [&](bool holds, const std::string& what) {
        if (!holds)
        {
            std::cerr << what << '\n';
            ++failures;
        }
    };
    check(outcome == RunOutcome::Failed, "the run did not fail");
    auto after = game.Everything();
    check(after == before, "the folders are not as they were before the run");
    for (const auto& [name, content] : modFiles)
        check(ReadFileBytes(game.packageDir / name) == content,
              "the package's " + name.string() + " is not whole");
    for (const LogLine& line : collected.lines)
        if (line.style == LogStyle::Error)
            std::cerr << "log: " << line.text << '\n';
    return failures == 0 ? 0 : 1;
}

TEST(FullDisk, AMoveOntoAFileSystemThatFillsUpFailsWholeAndIsTakenBack)
{
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
        _exit(InstallOntoAFullFileSystem());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == Unavailable)
        GTEST_SKIP() << "no mount namespace with a tmpfs can be made here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace

#endif // __linux__
