// Another program's d3d11.dll in the game's folder (another graphics tool's proxy library, a
// translation layer a Linux player put there) is never lost: an installation keeps it beside
// VELT's, the uninstallation puts it back, and a d3d11.dll VELT did not install is never
// removed. The check names both.
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "support/GameOnDisk.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace
{

const std::string Foreign = "another tool's proxy library";

std::string ReadWhole(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

class ForeignLibraryTest : public ::testing::Test
{
protected:
    fs::path GameBin() const { return game.installDir / "Game" / "Bin"; }
    fs::path Library() const { return GameBin() / "d3d11.dll"; }
    fs::path Kept() const { return GameBin() / "d3d11.dll.velt-previous"; }

    RunOutcome Install()
    {
        game.PlacePackage();
        return Run([this](InstallLog& log) { return game.Install(log); });
    }
    RunOutcome Uninstall()
    {
        return Run([this](InstallLog& log) { return game.Uninstall(log); });
    }
    // Runs a procedure, keeping its lines for the assertions.
    template <typename Procedure>
    RunOutcome Run(const Procedure& procedure)
    {
        CollectedLines collected;
        RunOutcome outcome;
        {
            InstallLog log(collected);
            outcome = procedure(log);
        }
        lines = collected.Text();
        return outcome;
    }
    std::string Check()
    {
        CollectedLines collected;
        {
            InstallLog log(collected);
            CheckInstallation(game.installDir, game.documentsDir, log);
        }
        return collected.Text();
    }

    GameOnDisk game;
    std::string lines;
};

TEST_F(ForeignLibraryTest, IsKeptThroughInstallationsAndPutBackByTheUninstallation)
{
    game.tree.Write(Library(), Foreign);
    EXPECT_NE(Check().find("is not the d3d11.dll VELT installed"), std::string::npos);

    ASSERT_EQ(Install(), RunOutcome::Completed);
    EXPECT_EQ(ReadWhole(Library()), "VELT proxy library");
    EXPECT_EQ(ReadWhole(Kept()), Foreign);
    EXPECT_NE(lines.find("is not VELT's (another program's library, or a translation layer): "
                         "VELT replaces it and keeps it as " + Quoted(Kept())),
              std::string::npos)
        << lines;
    const std::string check = Check();
    EXPECT_NE(check.find("is kept as " + Quoted(Kept())), std::string::npos) << check;
    EXPECT_EQ(check.find("is not the d3d11.dll VELT installed"), std::string::npos) << check;

    // A second installation replaces VELT's own library and keeps the other one once.
    ASSERT_EQ(Install(), RunOutcome::Completed);
    EXPECT_EQ(ReadWhole(Kept()), Foreign);
    EXPECT_FALSE(fs::exists(GameBin() / "d3d11.dll.velt-previous.1"));

    ASSERT_EQ(Uninstall(), RunOutcome::Completed);
    EXPECT_EQ(ReadWhole(Library()), Foreign);
    EXPECT_FALSE(fs::exists(Kept()));
    EXPECT_NE(lines.find("Putting back " + Quoted(Kept())), std::string::npos) << lines;
}

TEST_F(ForeignLibraryTest, AnOlderVeltsLibraryIsNotKept)
{
    game.PlaceEarlierInstallation();
    ASSERT_EQ(Install(), RunOutcome::Completed);
    EXPECT_EQ(ReadWhole(Library()), "VELT proxy library");
    EXPECT_FALSE(fs::exists(Kept()));
}

TEST_F(ForeignLibraryTest, ALibraryVeltDidNotInstallIsLeftByTheUninstallation)
{
    game.PlacePackage();
    ASSERT_EQ(Install(), RunOutcome::Completed);
    // Another tool replaced VELT's library since.
    game.tree.Write(Library(), Foreign);

    ASSERT_EQ(Uninstall(), RunOutcome::Completed);
    EXPECT_EQ(ReadWhole(Library()), Foreign);
    EXPECT_NE(lines.find(Quoted(Library()) + " is not the d3d11.dll VELT installed"),
              std::string::npos)
        << lines;
    EXPECT_FALSE(fs::exists(game.documentsDir / "VELT"));
}

} // namespace
