// The program's entry point; everything else lives in the velt_app library, where the tests
// reach it.
#include "VELTInstaller.h"
#include "platform/LibraryLoads.h"

namespace
{

// Runs while the program's static objects are made, before the entry point and before the
// toolkit loads any library: the program is started from the VELT package's folder, and no
// library there may ever be loaded into this elevated process.
const bool LibraryLoadsRestricted = [] {
    velt::platform::RestrictLibraryLoadsToSystemDirectory();
    return true;
}();

} // namespace

wxIMPLEMENT_APP(VELTInstaller);
