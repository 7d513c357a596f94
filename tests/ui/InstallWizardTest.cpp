// What only the install wizard does: the Direct3D 11 probe before detection, and the
// installation run with the flags that the application and the options check box give it.
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "WizardFixture.h"

namespace fs = std::filesystem;

namespace
{

// Takes the install wizard to its directories page and, in the parameterised test, on through a
// run, then compares the log lines and the files on disk with what the flags and the check box
// allow. The other tests vary Direct3D 11 support and count probes, lookups and exit requests
// around the arrival at that page. Changes to the machine come before Open, and expected message
// boxes are handed to wxTEST_DIALOG in the order in which they appear.
bool Contains(const std::vector<LogLine>& lines, const LogLine& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

class InstallWizardRun : public WizardTest<InstallSide>
{
protected:
    ExpectBox D3D11Question(int answer) const { return Question(D3D11UnsupportedBox, answer); }
};

struct InstallFlagsCase
{
    const char* name;
    InstallFlags applicationFlags;
    // The state the check box is given before the run, independent of the application's flags.
    bool boxTicked;
    // What reaches the engine.
    bool simulated;
    bool optionsEditAllowed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// InstallFlagsCase; otherwise failures would show the parameter as raw bytes.
void PrintTo(const InstallFlagsCase& flags, std::ostream* out) { *out << flags.name; }

class InstallWizardFlags : public InstallWizardRun,
                           public testing::WithParamInterface<InstallFlagsCase>
{
};

TEST_P(InstallWizardFlags, TheRunGetsTheApplicationsFlagsAndTheCheckBoxsPermission)
{
    const InstallFlagsCase& flags = GetParam();
    Open(flags.applicationFlags);
    ArriveAtDirectoriesPage();
    // Has to happen before the click on Next, which starts the run once the confirmation is
    // answered with Yes.
    wizard->m_modifyOptionsCheck->SetValue(flags.boxTicked);
    wxTEST_DIALOG(ClickNext(*wizard), Question(Boxes().confirmation, wxID_YES));
    ASSERT_EQ(wizard->GetCurrentPage(), LogPage());

    const std::vector<LogLine> lines = LogLines();
    // Guards the indexing below and keeps the closing line apart from the two directory lines.
    ASSERT_GE(lines.size(), 3u);
    // The fields reach the engine in their places.
    EXPECT_EQ(lines[0], InfoLine("Sims 4 Install Dir: " + PathText(machine.InstallDir())));
    EXPECT_EQ(lines[1], InfoLine("Sims 4 Documents Dir: " + PathText(machine.DocumentsDir())));

    const LogLine simulatedEdit =
        NoteLine("Simulate: Modify Sims 4 configuration file \"" + PathText(machine.OptionsFile()) +
                 "\"");
    const fs::path installedLibrary = machine.InstallDir() / "Game" / "Bin" / "d3d11.dll";
    const std::string options = ReadFileBytes(machine.OptionsFile());
    if (flags.simulated)
    {
        EXPECT_EQ(lines.back(), NoteLine("Simulate: This is the end of the simulated "
                                         "installation. Absolutely nothing was changed."));
        // A simulated run announces the edit exactly when the box permits it, although the file
        // stays as it is either way.
        EXPECT_EQ(Contains(lines, simulatedEdit), flags.optionsEditAllowed);
        EXPECT_FALSE(fs::exists(installedLibrary));
        EXPECT_EQ(options, GameMachine::OptionsWithDirectX9);
    }
    else
    {
        EXPECT_EQ(lines.back(), InfoLine("Installation complete. Looks like everything worked ok."));
        EXPECT_FALSE(Contains(lines, simulatedEdit));
        EXPECT_TRUE(fs::exists(installedLibrary));
        // With permission forcedx9 ends up as 0; without it the content must equal what a
        // simulated run leaves.
        EXPECT_EQ(options, flags.optionsEditAllowed ? "[options]\nforcedx9 = 0\nfullscreen = 0\n"
                                                    : GameMachine::OptionsWithDirectX9);
        // The backup belongs to the edit: it must exist when the file was changed and must not
        // appear otherwise.
        EXPECT_EQ(fs::exists(machine.OptionsFile().string() + ".backup"), flags.optionsEditAllowed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FlagWords, InstallWizardFlags,
    testing::Values(InstallFlagsCase{"TickedGives4", 0, true, false, true},
                    InstallFlagsCase{"UntickedGives0", 0, false, false, false},
                    InstallFlagsCase{"TickedWithSimulateGives5", Simulate, true, true, true},
                    InstallFlagsCase{"UntickedWithSimulateGives1", Simulate, false, true, false}),
    [](const testing::TestParamInfo<InstallFlagsCase>& info) { return std::string(info.param.name); });

TEST_F(InstallWizardRun, WithoutDirect3D11AYesGoesOnToDetectionOnEveryArrival)
{
    machine.Checks().d3d11Supported = false;
    // With no install directory to find, detection shows a notice, which proves that it ran after
    // the Yes.
    machine.ForgetInstallDir();
    Open();
    wxTEST_DIALOG(ArriveAtDirectoriesPage(), D3D11Question(wxID_YES),
                  Notice(Boxes().installDirNotFound));
    EXPECT_EQ(InstallField(), "");
    EXPECT_EQ(DocsField(), PathText(machine.DocumentsDir()));

    ClickBack(*wizard);
    // The earlier Yes is not remembered: going back and forward probes again and asks again, which
    // makes two probes.
    wxTEST_DIALOG(ClickNext(*wizard), D3D11Question(wxID_YES), Notice(Boxes().installDirNotFound));
    EXPECT_EQ(machine.Checks().d3d11Probes, 2);
    EXPECT_EQ(wizard->exitRequests, 0);
    EXPECT_EQ(wizard->GetCurrentPage(), DirectoriesPage());
}

TEST_F(InstallWizardRun, WithoutDirect3D11ANoEndsTheProgramBeforeAnythingIsDetected)
{
    machine.Checks().d3d11Supported = false;
    Open();
    wxTEST_DIALOG(ArriveAtDirectoriesPage(), D3D11Question(wxID_NO));

    EXPECT_EQ(wizard->exitRequests, 1);
    // The empty fields alone would not prove that detection was skipped, since a search that finds
    // nothing leaves a field empty too; the query counts do.
    EXPECT_EQ(machine.Locations().registryQueries, 0);
    EXPECT_EQ(machine.Locations().documentsQueries, 0);
    EXPECT_EQ(InstallField(), "");
    EXPECT_EQ(DocsField(), "");
}

TEST_F(InstallWizardRun, WithDirect3D11NothingIsAskedBeforeDetection)
{
    Open();
    ArriveAtDirectoriesPage();
    // The probe still runs when Direct3D 11 is supported; only the question is left out.
    EXPECT_EQ(machine.Checks().d3d11Probes, 1);
    EXPECT_EQ(wizard->exitRequests, 0);
    EXPECT_EQ(InstallField(), PathText(machine.InstallDir()));
}
