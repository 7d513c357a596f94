// What an interrupted run leaves is read back from the disk, and the disk may hold anything:
// markers of every phase that are forged, empty, torn or huge, staged entries that are links or
// hold links, a journal of an earlier version naming places outside. A normal run beside them
// acts only on the installer's own names in its own folders, never through a link: the folder
// outside stays byte for byte as it was, and the run ends as usual.
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "FileSystemAbilities.h"
#include "support/GameOnDisk.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace
{

enum class Procedure
{
    Install,
    Uninstall,
};

struct HostileState
{
    const char* label;
    // Plants the state; false where the system cannot make what it needs (a link).
    std::function<bool(GameOnDisk& game, const fs::path& outside)> plant;
};

void PrintTo(const HostileState& state, std::ostream* out) { *out << state.label; }

fs::path GameBin(const GameOnDisk& game) { return game.installDir / "Game" / "Bin"; }
fs::path Mods(const GameOnDisk& game) { return game.documentsDir / "Mods"; }

bool LinkToFolder(const fs::path& target, const fs::path& link)
{
    return TryCreateSymlink(target, link, true);
}

bool LinkToFile(const fs::path& target, const fs::path& link)
{
    return TryCreateSymlink(target, link);
}

// A marker that reads as nothing: far larger than any line, and sparse, so it costs no disk.
void HugeMarker(const fs::path& marker)
{
    { std::ofstream create(marker, std::ios::binary); }
    fs::resize_file(marker, std::uintmax_t{512} << 20);
}

const HostileState States[] = {
    {"SwappingMarkerBesideAStagedFolderThatIsALink",
     [](GameOnDisk& game, const fs::path& outside) {
         game.tree.Write(game.documentsDir / "VELT.velt-swapping", "installation swapping\n");
         return LinkToFolder(outside, game.documentsDir / "VELT.velt-new");
     }},
    {"StagingMarkerBesideAStagedFolderHoldingLinks",
     [](GameOnDisk& game, const fs::path& outside) {
         game.tree.Write(Mods(game) / "VELT.velt-staging", "installation staging\n");
         game.tree.Write(Mods(game) / "VELT Mod.velt-new" / "mine.package", "staged");
         return LinkToFolder(outside, Mods(game) / "VELT Mod.velt-new" / "lnk") &&
                LinkToFile(outside / "precious.txt", Mods(game) / "VELT Mod.velt-new" / "file");
     }},
    {"SwappingMarkerBesideAnOldFolderThatIsALink",
     [](GameOnDisk& game, const fs::path& outside) {
         game.tree.Write(GameBin(game) / "VELT.velt-swapping", "uninstallation swapping\n");
         return LinkToFolder(outside, game.documentsDir / "VELT.velt-old");
     }},
    {"EmptyMarkerBesideAStagedLibraryThatIsALink",
     [](GameOnDisk& game, const fs::path& outside) {
         game.tree.Write(GameBin(game) / "VELT.velt-swapping", "");
         return LinkToFile(outside / "precious.txt", GameBin(game) / "d3d11.dll.velt-new");
     }},
    {"TornMarkerBesideAStagedOptionsFileThatIsALink",
     [](GameOnDisk& game, const fs::path& outside) {
         game.tree.Write(game.documentsDir / "VELT.velt-swapping", "instal");
         game.tree.Write(game.documentsDir / "Options.ini", "[options]\nforcedx9 = 1\n");
         return LinkToFile(outside / "precious.txt", game.documentsDir / "Options.ini.velt-new") &&
                LinkToFile(outside / "precious.txt", game.documentsDir / "Options.ini.velt-base");
     }},
    {"HugeMarkerThatIsAFolderHoldingALink",
     [](GameOnDisk& game, const fs::path& outside) {
         HugeMarker(game.tree.Write(game.documentsDir / "VELT.velt-swapping", ""));
         game.tree.MakeDir(GameBin(game) / "VELT.velt-staging");
         return LinkToFolder(outside, GameBin(game) / "VELT.velt-staging" / "lnk");
     }},
    {"MarkerThatIsALink",
     [](GameOnDisk& game, const fs::path& outside) {
         return LinkToFile(outside / "precious.txt", game.documentsDir / "VELT.velt-staging");
     }},
    {"NoMarkerAndAStagedFolderThatIsALink",
     [](GameOnDisk& game, const fs::path& outside) {
         return LinkToFolder(outside, Mods(game) / "VELT Mod.velt-new");
     }},
    {"JournalOfAnEarlierVersionNamingAPlaceOutside",
     [](GameOnDisk& game, const fs::path& outside) {
         game.tree.Write(game.documentsDir / "VELT.velt-journal",
                         "VELT journal 2\naside " + PathText(game.documentsDir / "VELT" / "x") +
                             " " + PathText(outside / "precious.txt") + "\nsettling\n");
         return true;
     }},
};

class StagingTrustTest
    : public ::testing::TestWithParam<std::tuple<HostileState, Procedure>>
{
};

TEST_P(StagingTrustTest, ActsOnlyOnTheInstallersOwnNamesAndNeverThroughALink)
{
    const auto& [state, procedure] = GetParam();
    GameOnDisk game;
    game.PlaceEarlierInstallation();
    game.PlacePackage();
    TempTree outsideTree;
    const fs::path outside = outsideTree.MakeDir("outside");
    outsideTree.Write(outside / "precious.txt", "the player's own");
    outsideTree.Write(outside / "Deep" / "more.txt", "more of the player's own");
    if (!state.plant(game, outside))
        GTEST_SKIP() << "this system cannot make the links the state needs";
    const auto before = SnapshotTree(outsideTree.Root());

    CollectedLines collected;
    RunOutcome outcome;
    {
        InstallLog log(collected);
        outcome = procedure == Procedure::Install ? game.Install(log) : game.Uninstall(log);
    }

    EXPECT_EQ(SnapshotTree(outsideTree.Root()), before);
    EXPECT_EQ(outcome, RunOutcome::Completed) << collected.Text();
    for (const auto& [name, content] : game.Everything())
    {
        const bool kept = name.find("VELT.velt-journal.rejected") != std::string::npos ||
                          name.find("VELT/Installed.velt-manifest") != std::string::npos;
        EXPECT_TRUE(kept || name.find(".velt-") == std::string::npos) << name << " is left";
    }
}

INSTANTIATE_TEST_SUITE_P(
    , StagingTrustTest,
    ::testing::Combine(::testing::ValuesIn(States),
                       ::testing::Values(Procedure::Install, Procedure::Uninstall)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).label) +
               (std::get<1>(info.param) == Procedure::Install ? "_Install" : "_Uninstall");
    });

// A package that holds a name the installer makes (a backup, one of its own suffixes) could
// take the place of what the run makes under it: refused before any change.
TEST(PackageWithTheInstallersNames, IsRefusedBeforeAnyChange)
{
    for (const fs::path& name :
         {fs::path("VELT") / "Settings.ini.backup", fs::path("VELT") / "Settings.ini.backup.1",
          fs::path("VELT") / "Presets" / "SETTINGS.INI.BACKUP",
          fs::path("VELT Mod") / "velt.package.velt-new", fs::path("VELT") / "x.velt-old"})
    {
        SCOPED_TRACE(PathText(name));
        GameOnDisk game;
        game.PlaceEarlierInstallation();
        game.PlacePackage();
        game.tree.Write(game.packageDir / name, "the packager's own");
        const auto before = game.Everything();

        CollectedLines collected;
        {
            InstallLog log(collected);
            EXPECT_EQ(game.Install(log), RunOutcome::Refused);
        }
        EXPECT_EQ(game.Everything(), before);
        EXPECT_NE(collected.Text().find("has a name the installer keeps for its own files or "
                                        "backups"),
                  std::string::npos);
    }
}

} // namespace
