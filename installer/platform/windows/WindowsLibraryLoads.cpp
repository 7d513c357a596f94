#include <windows.h>

#include "platform/LibraryLoads.h"

namespace velt::platform
{

void RestrictLibraryLoadsToSystemDirectory()
{
    // Applies to LoadLibrary calls without search flags and to the libraries those pull in.
    // The libraries the program imports were resolved by the loader before any code ran: the
    // import table must hold none that a package could put beside the program.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

} // namespace velt::platform
