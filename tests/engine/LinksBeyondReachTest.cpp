// Links in what a run removes are removed as themselves, never followed; where the program
// cannot even see links to files (the Windows program under Wine) the log says so at its start.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileSystemAbilities.h"
#include "support/GameOnDisk.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace
{

enum class Procedure
{
    Install,
    Uninstall,
};

RunOutcome RunProcedure(GameOnDisk& game, Procedure procedure, InstallLog& log,
                        InstallFlags flags)
{
    return procedure == Procedure::Install ? game.Install(log, flags | ModifyGameOptions)
                                           : game.Uninstall(log, flags);
}

std::string Name(Procedure procedure)
{
    return procedure == Procedure::Install ? "installation" : "uninstallation";
}

// Every entry below the folder, links not followed, relative and with "/" between names.
std::set<std::string> EntriesBelow(const fs::path& folder)
{
    std::set<std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        entries.insert(entry.path().lexically_relative(folder).generic_string());
    return entries;
}

} // namespace

// A link in the old mod leads outside it: the run removes the link as itself, and what it leads
// to stays as it was.
TEST(LinkInTheOldMod, IsRemovedAsItselfAndWhatItLeadsToStays)
{
    for (const Procedure procedure : {Procedure::Install, Procedure::Uninstall})
    {
        SCOPED_TRACE(Name(procedure));
        GameOnDisk game;
        game.PlaceEarlierInstallation();
        game.PlacePackage();
        const fs::path outside = game.tree.Write("outside/keep.txt", "not VELT's").parent_path();
        const fs::path modsDir = game.documentsDir / "Mods";
        if (!TryCreateSymlink(outside, modsDir / "VELT Mod" / "Old Shaders" / "outside-link",
                              true))
            GTEST_SKIP() << "links cannot be made here";

        CollectedLines collected;
        {
            InstallLog log(collected);
            EXPECT_EQ(RunProcedure(game, procedure, log, 0), RunOutcome::Completed);
        }

        EXPECT_EQ(EntriesBelow(outside), std::set<std::string>{"keep.txt"});
        EXPECT_FALSE(fs::exists(modsDir / "VELT Mod" / "Old Shaders"));
        EXPECT_EQ(procedure == Procedure::Install,
                  fs::exists(modsDir / "VELT Mod" / "velt.package"));
        for (const fs::directory_entry& entry : fs::directory_iterator(modsDir))
            EXPECT_EQ(entry.path().filename().string().find(".velt-"), std::string::npos)
                << entry.path();
    }
}

// Where links to files look like plain files, the package check and the removals cannot tell
// them apart: the player learns it right after the run's opening lines, real run or simulated.
TEST(LinksToFilesHidden, AreWarnedOfAmongTheFirstLines)
{
    const LogLine hidden = WarningLine(
        "This is the Windows installer running under Wine, where links to files are invisible "
        "to Windows programs: a link to a file looks like the file it leads to. Under Wine, use "
        "the Linux installer, which sees them.");
    for (const Procedure procedure : {Procedure::Install, Procedure::Uninstall})
    {
        for (const bool hides : {false, true})
        {
            SCOPED_TRACE(Name(procedure) + (hides ? ", links hidden" : ", links seen"));
            GameOnDisk game;
            game.PlaceEarlierInstallation();
            game.PlacePackage();
            game.platform.fileSystem.hidesLinksToFiles = hides;
            CollectedLines collected;
            {
                InstallLog log(collected);
                EXPECT_EQ(RunProcedure(game, procedure, log, Simulate), RunOutcome::Completed);
            }
            const std::vector<LogLine>& lines = collected.lines;
            // After the directories, the package folder and the build line, or after the
            // opening line.
            const std::size_t at = procedure == Procedure::Install ? 5 : 1;
            ASSERT_GT(lines.size(), at);
            EXPECT_EQ(std::count(lines.begin(), lines.end(), hidden), hides ? 1 : 0);
            if (hides)
            {
                EXPECT_EQ(lines[at], hidden);
            }
        }
    }
}
