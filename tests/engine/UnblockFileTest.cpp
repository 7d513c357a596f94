#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileSystemAbilities.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace
{

const std::string Library = std::string("MZ\x90\0 proxy library", 18);

fs::path MarkOf(const fs::path& file) { return PathFromText(PathText(file) + ":Zone.Identifier"); }

LogLine DeletingMarkLine(const fs::path& file)
{
    return WarningLine("Deleting \"" + PathText(file) + ":Zone.Identifier\"");
}

TEST(UnblockFile, UnmarkedOrMissingLibraryIsNotBlocked)
{
    for (const bool present : {true, false})
    {
        for (const InstallFlags flags : {InstallFlags{0}, Simulate})
        {
            SCOPED_TRACE(::testing::Message() << "present " << present << ", flags " << flags);
            TempTree tree;
            LogCapture capture;
            const fs::path library = tree.MakeDir("Game/Bin") / "d3d11.dll";
            if (present)
                WriteFileBytes(library, Library);
            const auto before = SnapshotTree(tree.Root());

            EXPECT_TRUE(UnblockFile(library, flags, capture.Log()));

            EXPECT_EQ(capture.Lines(), std::vector<LogLine>{InfoLine("VELT DLL is not blocked")});
            EXPECT_EQ(SnapshotTree(tree.Root()), before);
        }
    }
}

TEST(UnblockFile, MarkIsRemovedAndTheLibraryUntouched)
{
    TempTree tree;
    LogCapture capture;
    const fs::path library = tree.Write("Game/Bin/d3d11.dll", Library);
    WriteFileBytes(MarkOf(library), "[ZoneTransfer]\r\nZoneId=3\r\n");

    EXPECT_TRUE(UnblockFile(library, 0, capture.Log()));

    EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{DeletingMarkLine(library),
                                                     NoteLine("VELT DLL unblocked")}));
    EXPECT_EQ(SnapshotTree(tree / "Game/Bin"),
              (std::map<std::string, std::string>{{"d3d11.dll", Library}}));
}

TEST(UnblockFile, SimulationKeepsTheMark)
{
    TempTree tree;
    LogCapture capture;
    const fs::path library = tree.Write("Game/Bin/d3d11.dll", Library);
    WriteFileBytes(MarkOf(library), "[ZoneTransfer]\r\nZoneId=3\r\n");
    const auto before = SnapshotTree(tree.Root());

    EXPECT_TRUE(UnblockFile(library, Simulate, capture.Log()));

    EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{
                                   DeletingMarkLine(library),
                                   NoteLine("Simulate: std::filesystem::remove"),
                                   NoteLine("VELT DLL unblocked"),
                               }));
    EXPECT_EQ(SnapshotTree(tree.Root()), before);
}

TEST(UnblockFile, MarkThatIsALinkGoesAsItself)
{
    TempTree tree;
    LogCapture capture;
    const fs::path library = tree.Write("Game/Bin/d3d11.dll", Library);
    const fs::path elsewhere = tree.Write("elsewhere/zone.txt", "ZoneId=3");
    if (!TryCreateSymlink(elsewhere, MarkOf(library)))
        GTEST_SKIP() << "no symbolic links here";

    EXPECT_TRUE(UnblockFile(library, 0, capture.Log()));

    EXPECT_FALSE(fs::exists(fs::symlink_status(MarkOf(library))));
    EXPECT_EQ(ReadFileBytes(elsewhere), "ZoneId=3");
    EXPECT_EQ(ReadFileBytes(library), Library);
}

} // namespace
