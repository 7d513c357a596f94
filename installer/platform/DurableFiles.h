// The few file operations whose result must be on the disk, whole, before the engine goes on:
// the journal's lines, a copy that replaces a move across file systems, and the lock that keeps
// runs one at a time. None of them follows a link or opens anything but a regular file.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace velt::platform
{

// A file written only at its end.
class AppendOnlyFile
{
public:
    virtual ~AppendOnlyFile() = default;

    // Writes every byte or throws std::filesystem::filesystem_error (a full disk included); a
    // short write is continued, never taken as done.
    virtual void Append(std::string_view bytes) = 0;
    // Returns once what was appended is on the disk (fsync, FlushFileBuffers).
    virtual void Sync() = 0;
};

// Opens a regular file for appending: a new, empty one when `startAfresh` (whatever was there
// is cut away), else the existing one. A link, a folder, a pipe or a device at the path is
// refused with std::filesystem::filesystem_error, without being opened for writing or waited
// on.
std::unique_ptr<AppendOnlyFile> OpenAppendOnly(const std::filesystem::path& file,
                                               bool startAfresh);

// Copies the regular file `from` to the new file `to` (which must not exist): every byte
// written, the copy as long as the source, and on the disk before it returns; the source's
// permissions go with it. Any shortfall throws std::filesystem::filesystem_error; what was
// written of `to` is left for the caller to remove.
void CopyFileWhole(const std::filesystem::path& from, const std::filesystem::path& to);

// Held by one run of the installer at a time, for as long as the object lives; the operating
// system lets it go when the process ends, however it ends.
class RunLock
{
public:
    virtual ~RunLock() = default;
};

// Takes the lock that the file at `lockFile` stands for: nothing when another process holds
// it. The file is created where it is missing and removed when the lock is let go; a file left
// by a process that ended holds nothing. Throws std::filesystem::filesystem_error when the
// file cannot be created or is not a regular file.
std::unique_ptr<RunLock> TryLockRun(const std::filesystem::path& lockFile);

// True while another process holds the lock at `lockFile`. Asks without creating, changing or
// waiting on anything, so a simulated run and a wizard can ask.
bool IsRunLockHeld(const std::filesystem::path& lockFile);

} // namespace velt::platform
