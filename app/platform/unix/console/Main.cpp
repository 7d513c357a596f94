// The console program's entry point: "--version" and "--headless" runs, for scripts. It links
// nothing but the engine and the toolkit's base library, so no window toolkit is ever loaded.
#include <wx/init.h>

#include "CommandLine.h"
#include "ConsoleApp.h"

int main(int argc, char** argv)
{
    wxDISABLE_DEBUG_SUPPORT();
    UseConsoleApp();
    return ExitStatus(wxEntry(argc, argv));
}
