/*
 * Checks how UnblockFile finds and removes the download mark of a library, by comparing the log,
 * the mark and the temporary tree after each call. The first tests write the mark with ordinary
 * file calls, under the library's path with a suffix. The later ones put StreamMarks in place of
 * the platform, which holds marks in memory, records the calls and can refuse a query. Together
 * they fix that a missing mark counts as success, that a simulated run logs the removal but keeps
 * the mark, and that a refused query reaches the caller as an exception.
 */
#include <map>
#include <set>
#include <system_error>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileSystemAbilities.h"
#include "platform/DownloadMarkPlatform.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace
{

// The length is given because the text holds a zero byte: built from the pointer alone, the string
// would end after three bytes instead of 18.
const std::string Library = std::string("MZ\x90\0 proxy library", 18);

// The suffix is joined to the text of the path, since the path operator / would make it a child of
// the library.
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
            // Just the folder is made here; the library itself is written for the present case
            // alone, so the other case passes a path with no file behind it.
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
    // Compared with a literal map, not an earlier snapshot, because a mark that shows up as a file
    // of its own would be in that snapshot and must be gone now.
    EXPECT_EQ(SnapshotTree(tree / "Game/Bin"),
              (std::map<std::string, std::string>{{"d3d11.dll", Library}}));
}

// A simulated run writes the same first and last lines as a real one and returns true. The line
// between them and the unchanged tree are what tell the two apart.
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

    // symlink_status looks at the link itself. A plain exists would follow it, and would also
    // report false for a link left behind with its target deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(MarkOf(library))));
    EXPECT_EQ(ReadFileBytes(elsewhere), "ZoneId=3");
    EXPECT_EQ(ReadFileBytes(library), Library);
}

// Marks as NTFS keeps them: streams that only the platform's own calls see, so nothing about
// them is on disk for std::filesystem.
class StreamMarks : public velt::platform::DownloadMarkPlatform
{
public:
    // The query is recorded before a refusal is thrown, so queried also holds the calls that
    // failed.
    bool MarkExists(const fs::path& mark) override
    {
        queried.push_back(mark);
        if (refusal)
            throw fs::filesystem_error("query", mark, refusal);
        return streams.count(mark) != 0;
    }
    // Returns whether a mark was there to erase; removing an absent one gives false and no error.
    bool RemoveMark(const fs::path& mark) override
    {
        removed.push_back(mark);
        return streams.erase(mark) != 0;
    }

    std::set<fs::path> streams;
    // Empty by default, which tests as false, so queries are answered from streams until a test
    // sets an error.
    std::error_code refusal;
    std::vector<fs::path> queried;
    std::vector<fs::path> removed;
};

// The mark is asked for and removed through the platform, which sees what std::filesystem
// cannot (a stream on NTFS); the lines stay those of deleting a file.
TEST(UnblockFile, MarkIsQueriedAndRemovedThroughThePlatform)
{
    struct Case
    {
        const char* what;
        bool marked;
        InstallFlags flags;
        bool markedAfterwards;
    };
    const Case cases[] = {
        {"marked", true, 0, false},
        {"marked, simulated", true, Simulate, true},
        {"not marked", false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const fs::path library = tree.Write("Game/Bin/d3d11.dll", Library);
        StreamMarks marks;
        if (c.marked)
            marks.streams.insert(MarkOf(library));
        // Declared after marks, so the override ends before the object it refers to is destroyed.
        velt::platform::ScopedOverride<velt::platform::DownloadMarkPlatform> useMarks(marks);
        const auto before = SnapshotTree(tree.Root());
        LogCapture capture;

        EXPECT_TRUE(UnblockFile(library, c.flags, capture.Log()));

        std::vector<LogLine> expected;
        if (c.marked)
        {
            expected.push_back(DeletingMarkLine(library));
            if (c.flags & Simulate)
                expected.push_back(NoteLine("Simulate: std::filesystem::remove"));
            expected.push_back(NoteLine("VELT DLL unblocked"));
        }
        else
        {
            expected.push_back(InfoLine("VELT DLL is not blocked"));
        }
        EXPECT_EQ(capture.Lines(), expected);
        // One query per run, for exactly the marked path, in simulation as well: the mark is
        // really looked up and just its removal is held back.
        EXPECT_EQ(marks.queried, std::vector<fs::path>{MarkOf(library)});
        EXPECT_EQ(marks.streams.count(MarkOf(library)) != 0, c.markedAfterwards);
        // Of the three cases, the first alone reaches RemoveMark; the simulated one must not call
        // it at all.
        EXPECT_EQ(marks.removed.size(), c.marked && !(c.flags & Simulate) ? 1u : 0u);
        // Holds even where the mark was removed, because it lived in the set and never in the
        // tree.
        EXPECT_EQ(SnapshotTree(tree.Root()), before);
    }
}

// A status query that is refused is no "not marked": the error reaches the install procedure.
TEST(UnblockFile, RefusedMarkQueryPropagates)
{
    TempTree tree;
    const fs::path library = tree.Write("Game/Bin/d3d11.dll", Library);
    StreamMarks marks;
    marks.refusal = std::make_error_code(std::errc::permission_denied);
    velt::platform::ScopedOverride<velt::platform::DownloadMarkPlatform> useMarks(marks);
    LogCapture capture;

    EXPECT_THROW(UnblockFile(library, 0, capture.Log()), fs::filesystem_error);
    // The query comes before any line is written, so a refusal leaves no claim in the log that the
    // library is blocked or free.
    EXPECT_TRUE(capture.Lines().empty());
}

} // namespace
