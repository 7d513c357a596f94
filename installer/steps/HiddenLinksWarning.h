// The warning a run gives where this program cannot see every link it may meet.
#pragma once

#include "velt/Installer.h"

namespace velt::detail
{

// Writes a Warning when links to files look like plain files to this program (the Windows
// program under Wine), where the package check and the removals cannot tell them apart from
// real files; elsewhere writes nothing.
void WarnOfHiddenLinks(InstallLog& log);

} // namespace velt::detail
