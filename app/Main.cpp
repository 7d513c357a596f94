// The program's entry point; everything else lives in the velt_app library, where the tests
// reach it.
#include "VELTInstaller.h"

wxIMPLEMENT_APP(VELTInstaller);
