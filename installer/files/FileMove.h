// Moving one non-directory entry, the way Windows' move with replacement does it everywhere.
#pragma once

#include <filesystem>

namespace velt::detail
{

// The rename a move tries first; a test hands in one that fails the way it wants.
using RenameOperation = void (*)(const std::filesystem::path& source,
                                 const std::filesystem::path& target);

// std::filesystem::rename, the throwing form.
void RenameEntry(const std::filesystem::path& source, const std::filesystem::path& target);

// Moves a file or a link (as itself) onto target, replacing what is there. A rename cannot
// cross file systems on Linux; then the entry is copied beside the target (content,
// permissions and modification time; a link as a link), put in place with a rename on the
// target's own file system, and only then is the source removed, so a failure at any point
// leaves the source or the target whole. Every other failure of the rename passes through.
void MoveFileEntry(const std::filesystem::path& source, const std::filesystem::path& target,
                   RenameOperation rename = RenameEntry);

} // namespace velt::detail
