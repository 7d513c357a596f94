#include <windows.h>

#include "platform/LibraryLoads.h"

namespace velt::platform
{

void RestrictLibraryLoadsToSystemDirectory()
{
    // Applies to LoadLibrary calls without search flags, to the libraries those pull in, and
    // to the delay-loaded imports (cmake/DelayLoad.cmake). The plain imports were resolved by
    // the loader before any code ran: the import table holds known system libraries only
    // (docs/windows-libraries.md).
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

} // namespace velt::platform
