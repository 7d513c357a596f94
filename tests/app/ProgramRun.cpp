/*
 * Runs the built program as a child process under timeout(1) and returns its exit status with the
 * text of both output streams. RunInstaller picks the program, gets the merged environment from
 * ChildEnvironment, sends the streams to files in a temporary folder and reads them once the child
 * has ended. Failing to start or wait for the child, or its end by a signal, is recorded as a test
 * failure and leaves the status at -1.
 */
#ifndef _WIN32

#include "ProgramRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "support/TempTree.h"

extern char** environ;

namespace fs = std::filesystem;

namespace
{

// Upper bound for a run that should end by itself at once; it only matters when a prompt or
// a wizard opened by mistake waits for a user. timeout(1) then ends with status 124.
constexpr const char* HangGuardSeconds = "120";

std::vector<std::string> ChildEnvironment(const ProgramSetting& setting)
{
    // An entry without a value marks a variable to leave out, so a setting can drop an inherited
    // DISPLAY; the last loop skips such entries.
    std::map<std::string, std::optional<std::string>> variables;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // A sanitized build's leak report at exit would replace the program's status with its own.
    const auto asanOptions = variables["ASAN_OPTIONS"];
    // An inherited "verbosity=1" becomes "verbosity=1:detect_leaks=0".
    variables["ASAN_OPTIONS"] =
        (asanOptions && !asanOptions->empty() ? *asanOptions + ":" : std::string()) + "detect_leaks=0";
    // Applied last, so the setting wins over inherited values and over the ASAN_OPTIONS built
    // above.
    for (const auto& [name, value] : setting.environment)
        variables[name] = value;

    std::vector<std::string> environment;
    for (const auto& [name, value] : variables)
    {
        if (value)
            environment.push_back(name + "=" + *value);
    }
    return environment;
}

} // namespace

fs::path InstallerProgram()
{
    if (const char* named = std::getenv("VELT_INSTALLER"); named != nullptr && *named != '\0')
        return named;
    // Two levels up from the test program: /build/tests/apptests gives /build/velt-installer.
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "velt-installer";
}

ProgramRun RunInstaller(const std::vector<std::string>& arguments, const ProgramSetting& setting)
{
    const TempTree outputs;
    // Files, not pipes: a full pipe would block the child while waitpid waits for it.
    const fs::path outFile = outputs / "stdout";
    const fs::path errFile = outputs / "stderr";
    const std::string program =
        (setting.program.empty() ? InstallerProgram() : setting.program).string();

    std::vector<std::string> command{"timeout", "--kill-after=5", HangGuardSeconds, program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of command, which must not change or go away before the spawn.
    for (std::string& part : command)
        argv.push_back(part.data());
    argv.push_back(nullptr);

    std::vector<std::string> environment = ChildEnvironment(setting);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these actions out in the order added, and a relative program path is then
    // resolved from the new folder.
    if (!setting.workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, setting.workingDir.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    // The error comes back as the return value, not in errno. A missing program does not show
    // here: timeout itself starts, then ends with status 127.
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
    // Stepping by one character counts overlapping matches too: "aa" is found twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

#endif // _WIN32
