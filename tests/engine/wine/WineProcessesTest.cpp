// The running game as Linux shows it: a process whose arguments name the game's program, found
// in a /proc tree built for the test and among the machine's real processes.
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/wine/WineChecks.h"
#include "support/TempTree.h"

extern char** environ;

namespace fs = std::filesystem;
using velt::platform::wine::WineChecks;

namespace
{

using namespace std::string_literals;

// A file descriptor, closed when it goes.
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor() { Close(); }
    Descriptor(Descriptor&& other) noexcept : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        Close();
        m_descriptor = std::exchange(other.m_descriptor, -1);
        return *this;
    }

    int Get() const { return m_descriptor; }
    void Close()
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
        m_descriptor = -1;
    }

private:
    int m_descriptor = -1;
};

struct Pipe
{
    Pipe()
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe2");
        readEnd = Descriptor(ends[0]);
        writeEnd = Descriptor(ends[1]);
    }
    Descriptor readEnd;
    Descriptor writeEnd;
};

// A copy of cat started for the test under another name. It is killed and reaped when the test
// is done with it, also when an assertion ends the test early.
class ChildCat
{
public:
    explicit ChildCat(const fs::path& program)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, m_input.readEnd.Get(), STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, m_output.writeEnd.Get(), STDOUT_FILENO);
        std::string argv0 = program.string();
        char* argv[] = {argv0.data(), nullptr};
        const int error =
            posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            throw std::system_error(error, std::generic_category(), "posix_spawn " + argv0);
        // Only the child holds these ends now: its end brings an end of file.
        m_input.readEnd.Close();
        m_output.writeEnd.Close();
    }
    ~ChildCat() { Stop(); }

    ChildCat(const ChildCat&) = delete;
    ChildCat& operator=(const ChildCat&) = delete;

    // Waits until the program runs its own code: posix_spawn may return while the system is
    // still replacing the child, before the new arguments show in /proc. A byte that comes
    // back through cat proves that it is past that.
    bool WaitUntilRunning()
    {
        const char sent = 'x';
        char echoed = 0;
        return write(m_input.writeEnd.Get(), &sent, 1) == 1 &&
               read(m_output.readEnd.Get(), &echoed, 1) == 1 && echoed == sent;
    }

    // Kills the program and waits until the system has let go of it.
    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        int status = 0;
        while (waitpid(m_pid, &status, 0) == -1 && errno == EINTR)
        {
        }
        m_pid = 0;
    }

private:
    Pipe m_input;
    Pipe m_output;
    pid_t m_pid = 0;
};

class WineProcessesTest : public testing::Test
{
protected:
    // A process as /proc shows it: its folder, with the arguments in cmdline.
    void AddProcess(const std::string& pid, const std::string& arguments)
    {
        tree.Write(fs::path("proc") / pid / "cmdline", arguments);
    }

    TempTree tree;
    WineChecks checks{tree / "prefix", tree / "proc"};
};

} // namespace

TEST_F(WineProcessesTest, TheGameIsAnArgumentWhoseLastComponentIsItsProgram)
{
    const struct
    {
        const char* what;
        std::string arguments;
        bool running;
    } cases[] = {
        {"under Wine, with its Windows path",
         "C:\\Program Files\\EA Games\\The Sims 4\\Game\\Bin\\TS4_x64.exe\0"s, true},
        {"started by a Linux path, with arguments",
         "/home/player/Games/The Sims 4/Game/Bin/TS4_x64.exe\0-nodx9\0"s, true},
        {"named by a launcher after its own arguments",
         "python3\0/steam/proton\0waitforexitandrun\0Z:\\games\\Bin\\TS4_x64.exe\0"s, true},
        {"in another case", "c:\\games\\bin\\ts4_X64.EXE\0"s, true},
        {"a bare name", "TS4_x64.exe\0"s, true},
        {"a last argument without its ending null", "wine64\0TS4_x64.exe"s, true},
        {"a longer name", "/games/TS4_x64.exe.bak\0"s, false},
        {"a name that only ends like it", "/games/MyTS4_x64.exe\0"s, false},
        {"a folder of that name", "/games/TS4_x64.exe/readme.txt\0"s, false},
        {"the name and its options in one argument", "/games/TS4_x64.exe -nodx9\0"s, false},
        {"another program", "/usr/bin/wine64\0C:\\windows\\system32\\notepad.exe\0"s, false},
        {"the name split by a null", "TS4_x64\0.exe\0"s, false},
        {"a kernel thread (no arguments)", ""s, false},
    };
    for (const auto& process : cases)
    {
        SCOPED_TRACE(process.what);
        fs::remove_all(tree / "proc");
        AddProcess("1", "/sbin/init\0"s);
        AddProcess("4242", process.arguments);
        EXPECT_EQ(checks.IsGameRunning(), process.running);
    }
}

TEST_F(WineProcessesTest, UnreadableProcessesAndOtherFoldersArePassedOver)
{
    EXPECT_FALSE(checks.IsGameRunning()) << "no /proc at all";
    tree.Write("proc", "a file where the folder belongs");
    EXPECT_FALSE(checks.IsGameRunning());
    fs::remove(tree / "proc");

    // A process that ended while the folder was listed, one whose arguments cannot be read, and
    // folders of /proc that are no process.
    tree.MakeDir("proc/17");
    tree.MakeDir("proc/18/cmdline");
    AddProcess("self", "TS4_x64.exe\0"s);
    AddProcess("sys", "TS4_x64.exe\0"s);
    AddProcess("12a", "TS4_x64.exe\0"s);
    EXPECT_FALSE(checks.IsGameRunning());

    AddProcess("19", "TS4_x64.exe\0"s);
    EXPECT_TRUE(checks.IsGameRunning());
}

TEST(WineProcesses, ARunningProgramNamedLikeTheGameIsTheGameUntilItEnds)
{
    TempTree tree;
    const fs::path game = tree.MakeDir("Game/Bin") / "TS4_x64.exe";
    fs::copy_file("/bin/cat", game);
    fs::permissions(game, fs::perms::owner_all, fs::perm_options::add);
    // The machine's own processes, through the backend the program uses.
    WineChecks checks{tree / "prefix"};
    ASSERT_FALSE(checks.IsGameRunning()) << "a process naming the game runs on this machine";

    ChildCat running(game);
    ASSERT_TRUE(running.WaitUntilRunning());
    EXPECT_TRUE(checks.IsGameRunning());

    running.Stop();
    EXPECT_FALSE(checks.IsGameRunning());
}
