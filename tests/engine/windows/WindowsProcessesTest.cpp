// The running game as Windows shows it: a process whose image is the game's program file,
// tried with a real process started from a copy of a harmless program.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "LiveSystem.h"
#include "platform/ChecksPlatform.h"
#include "support/TempTree.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;
using velt::platform::Checks;

namespace
{

// The program that does nothing, built beside the test program.
fs::path IdleProgram()
{
    std::wstring self(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) ==
           self.size())
        self.resize(self.size() * 2);
    self.resize(length);
    return fs::path(self).parent_path() / "velt_idle_program.exe";
}

// A program started for the test; it is ended and waited for when the test is done with it,
// also when an assertion ends the test early.
class ChildProcess
{
public:
    explicit ChildProcess(const fs::path& program)
    {
        std::wstring commandLine = L"\"" + program.wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                            CREATE_NO_WINDOW, nullptr, nullptr, &startup, &m_process))
        {
            throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                    "CreateProcessW");
        }
        CloseHandle(m_process.hThread);
    }
    ~ChildProcess() { Stop(); }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Ends the program and waits until it is gone.
    void Stop()
    {
        if (m_process.hProcess == nullptr)
            return;
        TerminateProcess(m_process.hProcess, 1);
        WaitForSingleObject(m_process.hProcess, INFINITE);
        CloseHandle(m_process.hProcess);
        m_process.hProcess = nullptr;
    }

private:
    PROCESS_INFORMATION m_process{};
};

} // namespace

TEST(WindowsProcesses, AProgramWhoseImageIsTheGamesIsTheGameUntilItEnds)
{
    const fs::path idle = IdleProgram();
    ASSERT_TRUE(fs::is_regular_file(idle)) << PathText(idle) << " was not built";
    ASSERT_FALSE(Checks().IsGameRunning()) << "a process of the game's name runs already";

    const struct
    {
        const char* name;
        bool isTheGame;
    } programs[] = {
        {"TS4_x64.exe", true},
        {"ts4_X64.EXE", true},
        {"MyTS4_x64.exe", false},
        {"TS4_x64.exe.exe", false},
        {"TS4.exe", false},
    };
    TempTree tree;
    int folder = 0;
    for (const auto& program : programs)
    {
        SCOPED_TRACE(program.name);
        // A folder each: some names differ in case only, which Windows takes for the same name.
        const fs::path copy = tree.MakeDir(std::to_string(++folder)) / program.name;
        fs::copy_file(idle, copy);

        ChildProcess running(copy);
        EXPECT_EQ(Checks().IsGameRunning(), program.isTheGame);

        running.Stop();
        EXPECT_FALSE(Checks().IsGameRunning());
    }
}
