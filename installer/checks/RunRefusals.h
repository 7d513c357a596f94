// The checks that refuse a run before anything on disk changes: the running game, and
// directories that are not full paths.
#pragma once

#include <filesystem>

#include "velt/Installer.h"

namespace velt::detail
{

// Refuses a real run with an Error while the game runs: it holds VELT's files open. A
// simulated run gets a Warning and goes on.
void RefuseWhileGameRuns(InstallFlags flags, InstallLog& log);

// Refuses directories that are not absolute (a blank field, or a Windows path on Linux), which
// would resolve inside the working directory, that is inside the package. Writes an Error line
// for each and throws RunRefused.
void RequireAbsoluteDirectories(const std::filesystem::path& installDir,
                                const std::filesystem::path& documentsDir, InstallLog& log);

} // namespace velt::detail
