// The console program's entry point: "--version" and "--headless" runs, for scripts. It links
// nothing but the engine and the toolkit's base library: it opens no window, and a console
// program's output goes where its starter's does without borrowing the parent's console.
// The toolkit's headers come first: they include the system's in the form they need.
#include <wx/init.h>

#include "CommandLine.h"
#include "ConsoleApp.h"
#include "platform/LibraryLoads.h"

namespace
{

// Runs while the program's static objects are made, before the entry point and before the
// toolkit loads any library: the program lies in the VELT package's folder, and no library
// there may ever be loaded into this elevated process.
const bool LibraryLoadsRestricted = [] {
    velt::platform::RestrictLibraryLoadsToSystemDirectory();
    return true;
}();

} // namespace

// The arguments in UTF-16, as Windows passed them: a path with characters outside the ANSI
// code page stays whole.
int wmain(int argc, wchar_t** argv)
{
    wxDISABLE_DEBUG_SUPPORT();
    UseConsoleApp();
    return ExitStatus(wxEntry(argc, argv));
}
