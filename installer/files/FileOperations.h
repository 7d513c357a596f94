// The file operations as a run makes them, recording into its journal, and how many units of
// progress an operation will report.
#pragma once

#include <cstddef>
#include <filesystem>

#include "files/ChangeRecorder.h"
#include "files/EntryKinds.h"
#include "velt/Installer.h"

namespace velt::detail
{

// The file operations of a real run, recording every change into the run's recorder before
// it is made. Nothing is destroyed then: what is in the way is set aside, and only removed
// once the run has succeeded. Without a recorder (or when simulating) they work as the public
// operations of the same names.
void BackupFile(const std::filesystem::path& file, InstallFlags flags, InstallLog& log,
                ChangeRecorder* recorder);
void MoveEntry(const std::filesystem::path& source, const std::filesystem::path& target,
               InstallFlags flags, InstallLog& log, ChangeRecorder* recorder);
void MoveEntries(const std::filesystem::path& sourceDir, const std::filesystem::path& targetDir,
                 const std::filesystem::path& name, InstallFlags flags, InstallLog& log,
                 ChangeRecorder* recorder);
void DeleteEntry(const std::filesystem::path& entry, InstallFlags flags, InstallLog& log,
                 ChangeRecorder* recorder);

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
