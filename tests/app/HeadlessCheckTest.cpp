// "--headless --mode check" run as a script runs it, on the sandbox machine: the report on
// standard output, an exit status for each outcome, and the machine left as it was.
#ifndef _WIN32

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "Sandbox.h"

namespace fs = std::filesystem;

namespace
{

const std::string Ready = "info: VELT is installed and ready.\n";

struct CheckCase
{
    const char* name;
    // What the machine looks like after VELT was installed on it.
    enum class Machine
    {
        Installed,
        ModsSwitchedOff,
        WineToldToUseItsOwnD3D11,
        // Installed, and nothing tells Wine to load VELT's library.
        WithoutLoadOrder,
        NotInstalled,
    } machine;
    std::vector<std::string> options;
    // Variables of the check's own environment.
    std::map<std::string, std::optional<std::string>> environment;
    int status;
    // A line of the output, with "{root}" for the sandbox's root.
    std::string line;
};

void PrintTo(const CheckCase& check, std::ostream* out) { *out << check.name; }

class HeadlessCheck : public testing::TestWithParam<CheckCase>
{
protected:
    std::string WithRoot(std::string text) const
    {
        if (const std::size_t at = text.find("{root}"); at != std::string::npos)
            text.replace(at, 6, sandbox.Root().string());
        return text;
    }

    Sandbox sandbox;
};

} // namespace

TEST_P(HeadlessCheck, ReportsOnStandardOutputAndEndsWithTheOutcomesStatus)
{
    const CheckCase& check = GetParam();
    if (check.machine != CheckCase::Machine::NotInstalled)
    {
        const ProgramRun install =
            RunInstaller({"--headless", "--mode", "install"}, sandbox.Setting());
        ASSERT_EQ(install.status, 0) << install.out;
    }
    if (check.machine == CheckCase::Machine::ModsSwitchedOff)
    {
        std::string options = ReadFileBytes(sandbox.OptionsFile());
        options += "modsdisabled = 1\r\n";
        WriteFileBytes(sandbox.OptionsFile(), options);
    }
    // The player has told Wine to load the game's own d3d11 first, as the check asks.
    std::string registry = ReadFileBytes(sandbox.Prefix() / "user.reg");
    if (check.machine != CheckCase::Machine::WithoutLoadOrder)
        registry += "[Software\\\\Wine\\\\AppDefaults\\\\TS4_x64.exe\\\\DllOverrides] 1797226123\n"
                    "\"d3d11\"=\"native,builtin\"\n\n";
    // Wine reads a starred name before a plain one, even the machine's before the game's.
    if (check.machine == CheckCase::Machine::WineToldToUseItsOwnD3D11)
        registry += "[Software\\\\Wine\\\\DllOverrides] 1797226123\n\"*d3d11\"=\"builtin\"\n\n";
    WriteFileBytes(sandbox.Prefix() / "user.reg", registry);
    const std::map<std::string, std::string> before = SnapshotTree(sandbox.Root());

    std::vector<std::string> arguments{"--headless", "-m", "check"};
    for (const std::string& option : check.options)
        arguments.push_back(WithRoot(option));
    ProgramSetting setting = sandbox.Setting();
    for (const auto& [name, value] : check.environment)
        setting.environment[name] = value;
    const ProgramRun run = RunInstaller(arguments, setting);

    EXPECT_EQ(run.status, check.status) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find(WithRoot(check.line) + "\n"), std::string::npos) << run.out;
    // The summary is the report's last line.
    if (check.status != 3)
    {
        EXPECT_TRUE(run.out.ends_with(check.status == 0 ? Ready : "fixed, as said above.\n"))
            << run.out;
    }
    EXPECT_EQ(SnapshotTree(sandbox.Root()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, HeadlessCheck,
    testing::Values(
        CheckCase{"Ready", CheckCase::Machine::Installed, {}, {}, 0,
                  "info: Corvane's settings file names the game's installation directory "
                  "(\"C:\\Program Files\\EA Games\\The Sims 4\")."},
        // The tool's own variable is not the game's: the prefix's registry decides.
        CheckCase{"ReadyWhateverTheToolsOwnWineOverridesSay", CheckCase::Machine::Installed, {},
                  {{"WINEDLLOVERRIDES", "d3d11=b"}}, 0,
                  "info: Wine loads the game's own d3d11 first (\"d3d11\"=\"native,builtin\" "
                  "under [Software\\Wine\\AppDefaults\\TS4_x64.exe\\DllOverrides] in user.reg), so "
                  "the game loads VELT's d3d11.dll."},
        CheckCase{"ModsSwitchedOff", CheckCase::Machine::ModsSwitchedOff, {}, {}, 1,
                  "warning: 1 problem found: VELT will not work as it should until it is "
                  "fixed, as said above."},
        CheckCase{"WineToldToUseItsOwnD3D11", CheckCase::Machine::WineToldToUseItsOwnD3D11,
                  {}, {}, 1,
                  "warning: Wine is told to use its own d3d11 (\"*d3d11\"=\"builtin\" under "
                  "[Software\\Wine\\DllOverrides] in user.reg), so the game never loads VELT's "
                  "d3d11.dll. Run winecfg and on its Libraries tab set *d3d11 to \"Native then "
                  "Builtin\"."},
        CheckCase{"WithoutLoadOrder", CheckCase::Machine::WithoutLoadOrder, {}, {}, 1,
                  "warning: Nothing tells Wine to load VELT's d3d11.dll: the Wine prefix's "
                  "user.reg sets no load order for d3d11, so the game gets Wine's own. In Steam, "
                  "set the game's launch options to WINEDLLOVERRIDES=\"d3d11=n,b\" %command%; or "
                  "run winecfg, add TS4_x64.exe on its Applications tab, and on its Libraries tab "
                  "add d3d11 and set it to \"Native then Builtin\"."},
        CheckCase{"NotInstalled", CheckCase::Machine::NotInstalled, {}, {}, 1,
                  "warning: 4 problems found: VELT will not work as it should until they are "
                  "fixed, as said above."},
        CheckCase{"DirectoryNotFound", CheckCase::Machine::Installed,
                  {"--game-dir", "{root}/nowhere"}, {}, 3,
                  "error: The Sims 4 installation directory \"{root}/nowhere\" does not exist. "
                  "Give the right one with --game-dir."}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// "--fix": what can be fixed is fixed after a backup, the report that follows decides the
// status, a simulation changes nothing, and only a check takes it.
TEST(HeadlessFix, FixesWhatItCanAndTheStatusTellsWhatIsLeft)
{
    struct FixCase
    {
        const char* name;
        bool wineToldToUseItsOwnD3D11;
        std::vector<std::string> arguments;
        int status;
        bool changes;
    };
    const FixCase cases[] = {
        {"Fixed", false, {"--headless", "-m", "check", "--fix"}, 0, true},
        // Wine's load order is the player's to change: the settings are fixed all the same.
        {"AProblemNoFixMends", true, {"--headless", "-m", "check", "--fix"}, 1, true},
        {"Simulated", false, {"--headless", "-m", "check", "--fix", "--simulate"}, 1, false},
        {"NotACheck", false, {"--headless", "-m", "install", "--fix"}, 2, false},
    };
    for (const FixCase& fix : cases)
    {
        SCOPED_TRACE(fix.name);
        Sandbox sandbox;
        const ProgramRun install =
            RunInstaller({"--headless", "--mode", "install"}, sandbox.Setting());
        ASSERT_EQ(install.status, 0) << install.out;
        const std::string options = ReadFileBytes(sandbox.OptionsFile()) + "modsdisabled = 1\r\n";
        WriteFileBytes(sandbox.OptionsFile(), options);
        // A plain prefix loads Wine's own d3d11 unless told otherwise: told to load VELT's, or
        // told to use its own.
        std::string registry = ReadFileBytes(sandbox.Prefix() / "user.reg");
        registry += fix.wineToldToUseItsOwnD3D11
                        ? "[Software\\\\Wine\\\\DllOverrides] 1797226123\n\"d3d11\"=\"builtin\"\n\n"
                        : "[Software\\\\Wine\\\\DllOverrides] 1797226123\n\"*d3d11\"=\"native,builtin\"\n\n";
        WriteFileBytes(sandbox.Prefix() / "user.reg", registry);
        const std::map<std::string, std::string> before = SnapshotTree(sandbox.Root());

        const ProgramRun run = RunInstaller(fix.arguments, sandbox.Setting());

        EXPECT_EQ(run.status, fix.status) << run.out << run.err;
        if (!fix.changes)
        {
            EXPECT_EQ(SnapshotTree(sandbox.Root()), before);
            continue;
        }
        EXPECT_TRUE(run.out.ends_with(fix.status == 0 ? Ready : "fixed, as said above.\n"))
            << run.out;
        std::string fixed = options;
        fixed.replace(fixed.rfind("modsdisabled = 1"), 16, "modsdisabled = 0");
        EXPECT_EQ(ReadFileBytes(sandbox.OptionsFile()), fixed);
        EXPECT_EQ(ReadFileBytes(sandbox.DocumentsDir() / "Options.ini.backup"), options);
    }
}

#endif // _WIN32
