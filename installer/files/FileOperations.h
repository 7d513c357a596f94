// How many units of progress the file operations (BackupFile, MoveEntry, DeleteEntry in
// velt/Installer.h) will report, and the end of a run's progress.
#pragma once

#include <cstddef>
#include <filesystem>

#include "files/EntryKinds.h"
#include "velt/Installer.h"

namespace velt::detail
{

// The units of progress that MoveEntry reports for the entry: one per entry that is not a
// folder, anywhere in the tree.
std::size_t CountMoveUnits(const std::filesystem::path& source);
// The units of progress that DeleteEntry reports for the entry: one per entry in the tree,
// folders included; a missing entry counts one, as DeleteEntry still writes it.
std::size_t CountDeleteUnits(const std::filesystem::path& entry);

// The last step of a run completes the total, whatever the counts foresaw (an entry added to a
// folder while the run went on), so a progress bar ends exactly when the run does.
void CompleteProgress(InstallLog& log, std::size_t total);

} // namespace velt::detail
