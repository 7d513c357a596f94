// The console program beside the wizard program: the same runs for scripts, without any toolkit
// library in the process.
#ifndef _WIN32

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "ProgramRun.h"
#include "Sandbox.h"

namespace fs = std::filesystem;

namespace
{

// Taken from the wizard program's own folder, so the tests need no second path to find it.
fs::path ConsoleProgram() { return InstallerProgram().parent_path() / ConsoleProgramName; }

// Every library the dynamic loader reported loading, one name a line.
std::vector<std::string> LoadedLibraries(const std::string& loaderReport)
{
    std::vector<std::string> libraries;
    std::size_t at = 0;
    // The loader's lines end like "calling init: /lib/libm.so.6"; what follows the marker up to
    // the line's end is kept, here "/lib/libm.so.6".
    while ((at = loaderReport.find("calling init: ", at)) != std::string::npos)
    {
        at += std::string_view("calling init: ").size();
        // On a last line without a newline find() gives npos; the count is then far too large and
        // substr stops at the end of the text.
        libraries.push_back(loaderReport.substr(at, loaderReport.find('\n', at) - at));
    }
    return libraries;
}

} // namespace

// Without the console program beside it, the wizard program makes the same run itself.
TEST(ConsoleProgram, AWizardProgramWithoutItRunsTheSameConsoleRunsItself)
{
    // Both programs run in one sandbox, one after the other, so the installation is simulated: a
    // real one would leave the second run a different machine.
    const std::vector<std::vector<std::string>> runs{
        {"--version"},
        {"--headless", "--mode", "install", "--simulate"},
        {"--headless", "--mode", "nothing"},
        {"--headless", "-h"},
        {"--headless", "--unknown"},
    };
    for (const std::vector<std::string>& arguments : runs)
    {
        Sandbox sandbox;
        ProgramSetting setting = sandbox.Setting();
        // The reference run: the wizard program where it was built, with the console program in
        // the same folder.
        const ProgramRun handedOver = RunInstaller(arguments, setting);
        const fs::path alone = sandbox.Root() / "alone";
        ASSERT_TRUE(fs::create_directory(alone));
        // The wizard program is copied alone, so that its new folder holds no console program to
        // hand the run to.
        fs::copy_file(InstallerProgram(), alone / InstallerProgram().filename());
        ASSERT_FALSE(fs::exists(alone / ConsoleProgramName));
        setting.program = alone / InstallerProgram().filename();
        const ProgramRun ownRun = RunInstaller(arguments, setting);
        // Names the arguments in a failure, since one loop checks them all.
        const std::string run = testing::PrintToString(arguments);
        EXPECT_EQ(ownRun.status, handedOver.status) << run;
        EXPECT_EQ(ownRun.out, handedOver.out) << run;
        EXPECT_EQ(ownRun.err, handedOver.err) << run;
    }
}

TEST(ConsoleProgram, GivesTheWizardProgramsOutputAndStatusForEachConsoleRun)
{
    const std::vector<std::vector<std::string>> runs{
        {"--version"},
        {"--headless", "--mode", "install", "--simulate"},
        {"--headless", "--mode", "check"},
        {"--headless", "--mode", "nothing"},
        {"--headless"},
    };
    for (const std::vector<std::string>& arguments : runs)
    {
        Sandbox sandbox;
        ProgramSetting setting = sandbox.Setting();
        const ProgramRun wizardProgram = RunInstaller(arguments, setting);
        // Nothing but the program changes between the two runs; environment, working folder and
        // sandbox stay the same.
        setting.program = ConsoleProgram();
        const ProgramRun consoleProgram = RunInstaller(arguments, setting);
        const std::string run = testing::PrintToString(arguments);
        EXPECT_EQ(consoleProgram.status, wizardProgram.status) << run;
        EXPECT_EQ(consoleProgram.out, wizardProgram.out) << run;
        // The usage names the program it was started as.
        std::string consoleErrors = consoleProgram.err;
        if (const std::size_t name = consoleErrors.find(ConsoleProgramName); name != std::string::npos)
            consoleErrors.replace(name, std::string_view(ConsoleProgramName).size(), "velt-installer");
        EXPECT_EQ(consoleErrors, wizardProgram.err) << run;
    }
}

TEST(ConsoleProgram, AHeadlessRunLoadsNoWindowToolkit)
{
    Sandbox sandbox;
    ProgramSetting setting = sandbox.Setting();
    setting.program = ConsoleProgram();
    // Makes the glibc loader report its work on standard error, which is why the test reads
    // run.err here and does not expect it to be empty.
    setting.environment["LD_DEBUG"] = "libs";
    const ProgramRun run = RunInstaller({"--headless", "--mode", "install", "--simulate"}, setting);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> libraries = LoadedLibraries(run.err);
    // An empty list would let the loop over the toolkits pass without having checked anything.
    ASSERT_FALSE(libraries.empty()) << "the loader reported nothing: " << run.err;
    // A counter-check of the parsing: a library that must be there is found, so the absence of the
    // others means something.
    EXPECT_TRUE(std::any_of(libraries.begin(), libraries.end(), [](const std::string& library) {
        return library.find("libstdc++") != std::string::npos;
    })) << "the loader's report names not even the C++ runtime";
    // Not even the toolkit's base library: mapping it alone doubles the start of a run.
    for (const std::string& library : libraries)
    {
        // Parts of names, looked for anywhere in the path, so that a version does not matter:
        // "libgtk" also finds "/usr/lib/libgtk-3.so.0".
        for (const char* toolkit : {"libwx_", "libgtk", "libgdk", "libX11", "libxcb", "libwayland"})
            EXPECT_EQ(library.find(toolkit), std::string::npos) << library;
    }
}

#endif // _WIN32
