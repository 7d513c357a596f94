// The end of an installation, real and simulated: the game's settings that keep VELT from
// working are warned about, with their fix, right before the completion line.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/GameOnDisk.h"

namespace fs = std::filesystem;

namespace
{

// Each row of a table drives one whole installation in a fresh game folder: its text becomes
// Options.ini, a script mod may join the package, and the run gets the row's flags. The log is
// then cut down to the lines strictly between "Mod installed successfully." and the completion
// line. These must match the row's expected warnings in number, order and style, so an extra line
// there fails the test just as a missing one does.
struct WarningsCase
{
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // letters and digits.
    const char* name;
    std::string options;
    // Decides whether scriptmodsenabled = 0 is expected to warn: with the same setting, the rows
    // without a script mod expect nothing.
    bool packageHoldsScriptMod;
    InstallFlags flags;
    // A part of each Warning expected before the completion line, in order.
    std::vector<std::string> warnings;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WarningsCase.
void PrintTo(const WarningsCase& warnings, std::ostream* out) { *out << warnings.name; }

class InstallSettingsWarnings : public testing::TestWithParam<WarningsCase>
{
protected:
    GameOnDisk game;
};

const char* const ModsOff = "(modsdisabled = 1 in Options.ini)";
const char* const ScriptModsOff = "(scriptmodsenabled = 0 in Options.ini)";
// Stops at the opening quote, so the quoted text that follows is not compared.
const char* const DirectX9Kept =
    "The game's DirectX 9 mode was kept (forcedx9 = 1 in \"";

} // namespace

TEST_P(InstallSettingsWarnings, StandRightBeforeTheCompletionLine)
{
    const WarningsCase& test = GetParam();
    game.PlacePackage();
    if (test.packageHoldsScriptMod)
        game.tree.Write(game.packageDir / "VELT Mod" / "velt.ts4script", "script mod");
    game.tree.Write(game.documentsDir / "Options.ini", test.options);

    // Declared outside the block so that the collected lines outlive the InstallLog writing to
    // them.
    CollectedLines log;
    {
        InstallLog installLog(log);
        ASSERT_EQ(game.Install(installLog, test.flags), RunOutcome::Completed);
    }
    const std::vector<LogLine>& lines = log.lines;
    const auto installed =
        std::find(lines.begin(), lines.end(), InfoLine("Mod installed successfully."));
    const auto complete = std::find(lines.begin(), lines.end(),
                                    InfoLine("Installation complete. Looks like everything "
                                             "worked ok."));
    // Both ends must be found first: stepping past end() to build the range would be undefined.
    ASSERT_NE(installed, lines.end());
    ASSERT_NE(complete, lines.end());
    const std::vector<LogLine> between(installed + 1, complete);
    // Fatal on a mismatch, because the loop uses one index for both vectors.
    ASSERT_EQ(between.size(), test.warnings.size()) << testing::PrintToString(between);
    for (std::size_t at = 0; at < between.size(); ++at)
    {
        EXPECT_EQ(between[at].style, LogStyle::Warning);
        EXPECT_NE(between[at].text.find(test.warnings[at]), std::string::npos) << between[at].text;
    }
}

// With forcedx9 = 1, flags 0 or Simulate alone expect DirectX9Kept, while adding ModifyGameOptions
// expects no such warning, even in a simulation.
INSTANTIATE_TEST_SUITE_P(
    Settings, InstallSettingsWarnings,
    testing::Values(
        WarningsCase{"NoneWhenTheSettingsSuitVelt",
                     "forcedx9 = 1\r\nmodsdisabled = 0\r\nscriptmodsenabled = 1\r\n", true,
                     ModifyGameOptions, {}},
        WarningsCase{"ModsSwitchedOff", "forcedx9 = 1\r\nmodsdisabled = 1\r\n", false,
                     ModifyGameOptions, {ModsOff}},
        WarningsCase{"ModsSwitchedOffSimulated", "forcedx9 = 1\r\nmodsdisabled = 1\r\n", false,
                     Simulate | ModifyGameOptions, {ModsOff}},
        WarningsCase{"DirectX9KeptAsTheBoxWasUnticked", "forcedx9 = 1\r\n", false, 0,
                     {DirectX9Kept}},
        WarningsCase{"DirectX9KeptInASimulationWithTheBoxUnticked", "forcedx9 = 1\r\n", false,
                     Simulate, {DirectX9Kept}},
        WarningsCase{"DirectX9ThatASimulationWouldSwitchOff", "forcedx9 = 1\r\n", false,
                     Simulate | ModifyGameOptions, {}},
        WarningsCase{"ScriptModsOffWithAScriptMod",
                     "forcedx9 = 0\r\nmodsdisabled = 1\r\nscriptmodsenabled = 0\r\n", true,
                     ModifyGameOptions, {ModsOff, ScriptModsOff}},
        WarningsCase{"ScriptModsOffWithTheScriptModOfThePackageSimulated",
                     "forcedx9 = 0\r\nscriptmodsenabled = 0\r\n", true, Simulate, {ScriptModsOff}},
        WarningsCase{"ScriptModsOffWithoutAScriptMod", "forcedx9 = 0\r\nscriptmodsenabled = 0\r\n",
                     false, ModifyGameOptions, {}}),
    [](const testing::TestParamInfo<WarningsCase>& info) { return std::string(info.param.name); });
