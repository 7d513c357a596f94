// The program's entry point. A run that asks for no window is handed to the console program
// beside this one, which maps no toolkit library for the rest of the run; without it, this
// program makes the same console run itself, before the toolkit starts, so it needs no display
// either. Every other run starts the windowed application.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ConsoleRun.h"
#include "PackageSearch.h"
#include "VELTInstaller.h"

wxIMPLEMENT_APP_NO_MAIN(VELTInstaller);

namespace
{

// Replaces this process with the console program of this program's folder, with the same
// arguments (the program's name included, so that the usage reads the same). Returns only when
// there is none to run.
void HandToConsoleProgram(char** argv)
{
    const std::filesystem::path self = ThisProgramFile();
    if (self.empty())
        return;
    const std::filesystem::path console = self.parent_path() / ConsoleProgramName;
    execv(console.c_str(), argv);
}

} // namespace

int main(int argc, char** argv)
{
    wxDISABLE_DEBUG_SUPPORT();
    if (AsksForConsoleRun(std::vector<std::string>(argv + 1, argv + argc)))
    {
        HandToConsoleProgram(argv);
        return RunConsole(ReadableCommandLine(argc, argv, std::cerr), std::cout, std::cerr);
    }
    return ExitStatus(wxEntry(argc, argv));
}
