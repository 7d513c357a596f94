// A file in use on the live Windows file system: held open without sharing, as the running
// game holds its mods, in the old VELT Mod folder. Windows then refuses to rename or delete
// what holds it, so the installation fails and is taken back, and the uninstallation fails and
// puts back what it had set aside; the folders end as they began.
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "support/GameOnDisk.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace
{

// The file opened for reading with share mode 0: no one else may read, write, rename or
// delete it while the handle lives.
class HeldWithoutSharing
{
public:
    explicit HeldWithoutSharing(const fs::path& file)
        : m_handle(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldWithoutSharing()
    {
        if (IsHeld())
            CloseHandle(m_handle);
    }
    HeldWithoutSharing(const HeldWithoutSharing&) = delete;
    HeldWithoutSharing& operator=(const HeldWithoutSharing&) = delete;

    bool IsHeld() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

// Windows refuses to rename a folder while a file in it is held without sharing; Wine lets it
// happen, so there a run never meets the refusal these tests are about.
bool FoldersHoldingAFileInUseStayPut()
{
    TempTree tree;
    tree.Write("folder/held.txt", "held");
    const HeldWithoutSharing held(tree / "folder" / "held.txt");
    const fs::path renamed = tree / "renamed";
    if (!MoveFileExW((tree / "folder").c_str(), renamed.c_str(), 0))
        return true;
    MoveFileExW(renamed.c_str(), (tree / "folder").c_str(), 0);
    return false;
}

TEST(FileInUse, InTheOldModTheInstallationFailsAndIsTakenBack)
{
    if (!FoldersHoldingAFileInUseStayPut())
        GTEST_SKIP() << "this system renames a folder that holds a file in use";
    GameOnDisk game;
    game.PlaceEarlierInstallation();
    game.PlacePackage();
    // Taken before the file is held: a snapshot reads every file.
    const auto before = game.Everything();

    CollectedLines collected;
    {
        HeldWithoutSharing held(game.documentsDir / L"Mods" / L"VELT Mod" / L"old.package");
        ASSERT_TRUE(held.IsHeld());
        InstallLog log(collected);
        EXPECT_EQ(game.Install(log), RunOutcome::Failed);
    }

    EXPECT_EQ(game.Everything(), before);
    ASSERT_FALSE(collected.lines.empty());
    EXPECT_EQ(collected.lines.back(),
              InfoLine("Everything is as it was before the installation."));
}

TEST(FileInUse, InTheInstalledModTheUninstallationFailsAndPutsBack)
{
    if (!FoldersHoldingAFileInUseStayPut())
        GTEST_SKIP() << "this system renames a folder that holds a file in use";
    GameOnDisk game;
    game.PlacePackage();
    {
        CollectedLines ignored;
        InstallLog log(ignored);
        ASSERT_EQ(game.Install(log), RunOutcome::Completed);
    }
    const auto before = game.Everything();

    CollectedLines collected;
    {
        HeldWithoutSharing held(game.documentsDir / L"Mods" / L"VELT Mod" / L"velt.package");
        ASSERT_TRUE(held.IsHeld());
        InstallLog log(collected);
        EXPECT_EQ(game.Uninstall(log), RunOutcome::Failed);
    }

    EXPECT_EQ(game.Everything(), before);
    const auto& lines = collected.lines;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2],
              InfoLine("Everything is as it was before the uninstallation."));
    EXPECT_EQ(lines.back().style, LogStyle::Error);
}

} // namespace
