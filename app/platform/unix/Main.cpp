// The program's entry point. A run that asks for no window starts the toolkit as a console
// application, which needs no display; every other run starts the windowed application.
#include <string>
#include <vector>

#include "ConsoleApp.h"
#include "CommandLine.h"
#include "VELTInstaller.h"

wxIMPLEMENT_APP_NO_MAIN(VELTInstaller);

int main(int argc, char** argv)
{
    wxDISABLE_DEBUG_SUPPORT();
    if (AsksForConsoleRun(std::vector<std::string>(argv + 1, argv + argc)))
        UseConsoleApp();
    return ExitStatus(wxEntry(argc, argv));
}
