// What the file operations share with the procedures that call them: entry kinds as the
// platform tells them, and how many units of progress an operation will report.
#pragma once

#include <cstddef>
#include <filesystem>

#include "platform/FileSystemPlatform.h"
#include "velt/Installer.h"

namespace velt::detail
{

using platform::EntryKind;

EntryKind KindOf(const std::filesystem::path& entry);
inline bool EntryExists(const std::filesystem::path& entry)
{
    return KindOf(entry) != EntryKind::Missing;
}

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
