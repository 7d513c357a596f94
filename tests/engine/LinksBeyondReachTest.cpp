// Links the program cannot handle as themselves on every system: one it cannot remove (a
// folder link under Wine) keeps only itself in place of the whole old mod, and where it cannot
// even see links to files (the Windows program under Wine) the log says so at its start.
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

// The set-aside folders beside the mod, by name.
std::vector<std::string> SetAsideMods(const fs::path& modsDir)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(modsDir))
        if (entry.path().filename().string().starts_with("VELT Mod.velt-aside-"))
            names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

TEST(LinkThatCannotBeRemoved, KeepsOnlyItselfOfTheOldModAndIsNamedWithHowToRemoveIt)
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
        game.platform.fileSystem.linksRemovable = false;

        CollectedLines collected;
        {
            InstallLog log(collected);
            EXPECT_EQ(RunProcedure(game, procedure, log, 0), RunOutcome::Completed);
        }

        // Of the old mod only the link is left, in the folders that hold it.
        const std::vector<std::string> asides = SetAsideMods(modsDir);
        ASSERT_EQ(asides.size(), 1u);
        const fs::path aside = modsDir / asides.front();
        EXPECT_EQ(EntriesBelow(aside),
                  (std::set<std::string>{"Old Shaders", "Old Shaders/outside-link"}));
        EXPECT_EQ(fs::read_symlink(aside / "Old Shaders" / "outside-link"), outside);
        EXPECT_EQ(EntriesBelow(outside), std::set<std::string>{"keep.txt"});
        EXPECT_EQ(procedure == Procedure::Install,
                  fs::exists(modsDir / "VELT Mod" / "velt.package"));

        const std::string link = Quoted(aside / "Old Shaders" / "outside-link");
        const std::vector<LogLine>& lines = collected.lines;
        const auto warning = std::find_if(lines.begin(), lines.end(), [&](const LogLine& line) {
            return line.style == LogStyle::Warning && line.text.find(link) != std::string::npos;
        });
        ASSERT_NE(warning, lines.end());
        EXPECT_NE(warning->text.find("the link " + link +
                                     " cannot be removed here without touching what it leads "
                                     "to, so only it and the folders that hold it are left; "
                                     "remove the link itself by hand (in a Linux terminal with "
                                     "rm, in a Windows command prompt with rmdir"),
                  std::string::npos)
            << warning->text;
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
