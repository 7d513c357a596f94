// The engine's single changes to the file system. Each one passes the platform's change gate
// first, so a test can refuse any of them or stop the process there.
#pragma once

#include <filesystem>

namespace velt::detail
{

// std::filesystem::rename.
void GatedRename(const std::filesystem::path& from, const std::filesystem::path& to);
// std::filesystem::remove of one entry: true when it was there.
bool GatedRemove(const std::filesystem::path& entry);
// A link or junction removed as itself: false, with nothing changed, where the system cannot
// do that without touching what it leads to.
bool GatedRemoveLink(const std::filesystem::path& link);
// std::filesystem::create_directory of one folder: true when it was created.
bool GatedCreateFolder(const std::filesystem::path& dir);
// std::filesystem::copy_file without options: an existing copy is an error.
void GatedCopyFile(const std::filesystem::path& from, const std::filesystem::path& to);
// A regular file copied whole to a new name and flushed to the disk, or an error: a copy that
// stands in for a move across file systems must never be shorter than its source.
void GatedCopyFileWhole(const std::filesystem::path& from, const std::filesystem::path& to);
// std::filesystem::copy_symlink.
void GatedCopySymlink(const std::filesystem::path& from, const std::filesystem::path& to);
// To be called right before a file's content is written through a stream.
void BeforeWriting(const std::filesystem::path& file);

} // namespace velt::detail
