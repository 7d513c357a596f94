// The program's entry point. A run that asks for no window is the console program's run, made
// here before the toolkit starts, its output shown in the console it was started from; every
// other run starts the windowed application.
// The toolkit's headers come first: they include the system's in the form they need.
#include <wx/app.h>

#include <shellapi.h>
#include <windows.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ConsoleRun.h"
#include "ParentConsole.h"
#include "VELTInstaller.h"
#include "WideText.h"
#include "platform/LibraryLoads.h"

wxIMPLEMENT_APP_NO_MAIN(VELTInstaller);

namespace
{

// Runs while the program's static objects are made, before the entry point and before the
// toolkit loads any library: the program is started from the VELT package's folder, and no
// library there may ever be loaded into this elevated process.
const bool LibraryLoadsRestricted = [] {
    velt::platform::RestrictLibraryLoadsToSystemDirectory();
    return true;
}();

// The command line as Windows passed it, split as the toolkit splits it, in UTF-8; the
// program's name first.
std::vector<std::string> CommandLine()
{
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> words(
        CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    std::vector<std::string> commandLine;
    for (int at = 0; words && at < count; ++at)
        commandLine.push_back(Utf8(words.get()[at]));
    return commandLine;
}

} // namespace

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show)
{
    wxDISABLE_DEBUG_SUPPORT();
    if (const std::vector<std::string> commandLine = CommandLine();
        !commandLine.empty() &&
        AsksForConsoleRun(std::vector<std::string>(commandLine.begin() + 1, commandLine.end())))
    {
        UseParentConsole();
        return RunConsole(commandLine, std::cout, std::cerr);
    }
    return ExitStatus(wxEntry(instance, previous, nullptr, show));
}
