// The checks that stand between the package and the first change on disk.
#pragma once

#include <cstddef>
#include <filesystem>

#include "velt/Installer.h"

namespace velt::detail
{

// Checks that the package in packageDir can be moved into the game whole and that nothing the
// installation replaces or deletes is the package itself. A folder without VELT or VELT Mod is
// no package, and is refused for that alone, before the directories are looked at. Otherwise:
// the directories absolute (see above), d3d11.dll a regular file (a missing one is left to the
// load test that follows), VELT and VELT Mod real folders holding only regular files and real
// folders, every folder of the package writable, the package neither inside a target nor
// holding one. Writes an Error line for each problem and throws RunRefused once all are listed;
// nothing is opened but folders, so a pipe cannot stall the check. Returns the units of
// progress the package's moves will report.
std::size_t CheckPackage(const std::filesystem::path& packageDir,
                         const std::filesystem::path& installDir,
                         const std::filesystem::path& documentsDir, InstallLog& log);

} // namespace velt::detail
