// The built program run as a subprocess under the test's display, for what only a whole
// process shows: the usage text on the standard error stream and the exit status of help and
// of a malformed command line.
//
// Not on Windows: there the toolkit shows the usage in a message box, which a subprocess run
// cannot answer.
#ifndef _WIN32

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempTree.h"

extern char** environ;

namespace fs = std::filesystem;

namespace
{

// The program the build made: named by the test runner, else at the top of the build tree
// that holds this test program.
fs::path InstallerProgram()
{
    if (const char* named = std::getenv("VELT_INSTALLER"); named != nullptr && *named != '\0')
        return named;
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "velt-installer";
}

struct ProgramRun
{
    int status = -1;
    std::string out;
    std::string err;
};

// Upper bound for a run that should end by itself at once; it only matters when a prompt or
// a wizard opened by mistake waits for a user. timeout(1) then ends with status 124.
constexpr const char* HangGuardSeconds = "120";

ProgramRun RunInstaller(const std::vector<std::string>& arguments)
{
    const TempTree outputs;
    const fs::path outFile = outputs / "stdout";
    const fs::path errFile = outputs / "stderr";
    const std::string program = InstallerProgram().string();

    std::vector<std::string> command{"timeout", "--kill-after=5", HangGuardSeconds, program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& part : command)
        argv.push_back(part.data());
    argv.push_back(nullptr);

    // A sanitized build's leak report at exit would replace the toolkit's status with its own.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        if (std::strncmp(*entry, "ASAN_OPTIONS=", 13) != 0)
            environment.emplace_back(*entry);
    }
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    environment.push_back(std::string("ASAN_OPTIONS=") +
                          (asanOptions != nullptr ? std::string(asanOptions) + ":" : "") +
                          "detect_leaks=0");
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "timeout", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);

    ProgramRun run;
    if (spawned != 0)
    {
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
        return run;
    }
    int waitStatus = 0;
    if (waitpid(child, &waitStatus, 0) != child)
    {
        ADD_FAILURE() << "lost the child process: " << std::strerror(errno);
        return run;
    }
    if (WIFEXITED(waitStatus))
        run.status = WEXITSTATUS(waitStatus);
    else
        ADD_FAILURE() << "the program ended by signal " << WTERMSIG(waitStatus);
    run.out = ReadFileBytes(outFile);
    run.err = ReadFileBytes(errFile);
    return run;
}

std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The four entries of the description, each on its line with its usage text, in the order
// they were added.
void ExpectCompleteUsage(const std::string& usage)
{
    const std::vector<std::pair<std::string, std::string>> entries{
        {"-h, --help", "show this help message"},
        {"--verbose", "generate verbose log messages"},
        {"-m, --mode=<str>", "Choose the mode the installer runs in."},
        {"-s, --simulate", "Do a simulated run of the (un)installation."},
    };
    std::size_t previous = usage.find("Usage:");
    ASSERT_NE(previous, std::string::npos) << usage;
    for (const auto& [names, text] : entries)
    {
        const std::size_t line = usage.find("\n  " + names, previous);
        ASSERT_NE(line, std::string::npos) << names << " missing or out of order in:\n" << usage;
        const std::size_t end = usage.find('\n', line + 1);
        EXPECT_NE(usage.substr(line, end - line).find(text), std::string::npos)
            << names << " without its text in:\n" << usage;
        previous = line + 1;
    }
}

} // namespace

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
                    MalformedCase{"ModeWithoutItsValue", {"--mode"}, "Option 'mode' requires a value."}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

#endif // _WIN32
