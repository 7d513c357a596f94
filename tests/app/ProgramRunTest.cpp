// The built program run as a subprocess under the test's display, for what only a whole
// process shows: the usage text on the standard error stream and the exit status of help and
// of a malformed command line.
//
// Not on Windows: there the toolkit shows the usage in a message box, which a subprocess run
// cannot answer.
#ifndef _WIN32

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "UsageText.h"

namespace fs = std::filesystem;

TEST(ProgramRun, TheInstallerProgramIsThere)
{
    const fs::path program = InstallerProgram();
    ASSERT_TRUE(fs::is_regular_file(program)) << program;
}

class HelpRequest : public testing::TestWithParam<const char*>
{
};

TEST_P(HelpRequest, PrintsTheUsageOnceAndEndsWithTheErrorStatus)
{
    const ProgramRun run = RunInstaller({GetParam()});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(CountOf(run.err, "Usage:"), 1u) << run.err;
    ExpectCompleteUsage(run.err);
    EXPECT_EQ(run.err.find("Unknown"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Switches, HelpRequest, testing::Values("--help", "-h"));

struct MalformedCase
{
    const char* name;
    std::vector<std::string> arguments;
    // The start of the toolkit's message that names the fault.
    std::string error;
};

void PrintTo(const MalformedCase& malformed, std::ostream* out) { *out << malformed.name; }

class MalformedCommandLine : public testing::TestWithParam<MalformedCase>
{
};

TEST_P(MalformedCommandLine, ReportsTheErrorThenTheUsageAndEndsWithTheErrorStatus)
{
    const MalformedCase& malformed = GetParam();
    const ProgramRun run = RunInstaller(malformed.arguments);
    EXPECT_EQ(run.status, 255);
    const std::size_t error = run.err.find(malformed.error);
    ASSERT_NE(error, std::string::npos) << run.err;
    EXPECT_EQ(CountOf(run.err, malformed.error), 1u) << run.err;
    EXPECT_EQ(CountOf(run.err, "Usage:"), 1u) << run.err;
    EXPECT_LT(error, run.err.find("Usage:")) << run.err;
    ExpectCompleteUsage(run.err);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MalformedCommandLine,
    testing::Values(MalformedCase{"UnknownLongOption", {"--repair"}, "Unknown long option 'repair'"},
                    MalformedCase{"UnknownSwitch", {"-x"}, "Unknown option 'x'"},
                    MalformedCase{"UnknownOptionBesideAValidMode",
                                  {"--mode", "install", "--bogus"},
                                  "Unknown long option 'bogus'"},
                    MalformedCase{"ModeWithoutItsValue", {"--mode"}, "Option 'mode' requires a value."},
                    MalformedCase{"ForceWithoutHeadless",
                                  {"--mode", "install", "--force"},
                                  "--force is only for --headless runs."},
                    MalformedCase{"KeepOptionsWithoutHeadless",
                                  {"--keep-options"},
                                  "--keep-options is only for --headless runs."},
                    MalformedCase{"PackageDirPointingNowhere",
                                  {"--mode", "install", "--package-dir", "/nonexistent/VELT"},
                                  "The package folder \"/nonexistent/VELT\" given with "
                                  "--package-dir does not exist."}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

#endif // _WIN32
