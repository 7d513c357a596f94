// A folder opened once and every change below it made relative to it, never through a link.
//
// Checking a path's text and then acting on the text leaves a gap: a link planted on the way, a
// `..` after a link, a folder swapped for a link between the check and the change. Here the
// folder is opened once (links above it, such as a player's Mods folder on another drive, are
// followed then, and only then), and every entry below it is reached component by component
// from that handle, refusing any link on the way. A tree is removed by walking it through
// handles; a link found in it is removed as a link and never entered.
//
// Names below a folder are relative paths of plain components: an empty path, a root, `.` or
// `..` is refused with std::filesystem::filesystem_error (invalid_argument), before anything is
// touched. Every change passes the change gate (platform/testing/ChangeGate.h) right before it
// is made, with the entry's full path (the folder's path joined with the name).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystemPlatform.h"

namespace velt::platform
{

// What tells two files apart on one system: the same identity is the same file, whichever of
// its names (hard links) it is reached by.
struct FileIdentity
{
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

class AnchoredFolder
{
public:
    virtual ~AnchoredFolder() = default;

    // The path the folder was opened by, for log lines and the change gate only: nothing is
    // ever reached through it again.
    virtual const std::filesystem::path& Path() const = 0;

    // The kind of the entry at `name`, never of what a link leads to. A folder on the way that
    // is missing (or not a folder) makes the entry Missing; a link on the way is refused with
    // std::filesystem::filesystem_error (too_many_symbolic_link_levels).
    virtual EntryKind KindOf(const std::filesystem::path& name) = 0;
    // The entries of the folder at `name` (empty: this folder), each with its kind and its
    // name alone (FolderEntry::path holds only the entry's own name), in no particular order.
    virtual std::vector<FolderEntry> List(const std::filesystem::path& name = {}) = 0;
    // The identity of the regular file at `name`.
    virtual FileIdentity IdentityOf(const std::filesystem::path& name) = 0;
    // The size in bytes of the regular file at `name`.
    virtual std::uint64_t SizeOf(const std::filesystem::path& name) = 0;

    // The folder at `name` below this one, opened without following any link.
    virtual std::unique_ptr<AnchoredFolder> OpenFolder(const std::filesystem::path& name) = 0;

    // Reads the whole regular file at `name`, never a link, a pipe or a device; a file larger
    // than `limit` bytes throws std::filesystem::filesystem_error (file_too_large) without
    // being read.
    virtual std::string ReadFile(const std::filesystem::path& name, std::size_t limit) = 0;
    // Creates the regular file `name`, which must not exist (nothing is ever written through a
    // link or over an entry), and writes every byte into it. Permissions are the system's
    // default for a new file.
    virtual void WriteNewFile(const std::filesystem::path& name, std::string_view bytes) = 0;
    // Copies the regular file `from` in `source` to the new file `to` here: every byte, the
    // source's permissions and modification time. Not flushed: see FlushVolume.
    virtual void CopyFileFrom(AnchoredFolder& source, const std::filesystem::path& from,
                              const std::filesystem::path& to) = 0;
    // Makes `to` here a second name (hard link) of the regular file `from` in `source`. False,
    // with nothing changed, when the two are on different volumes or the file system has no
    // hard links; other failures throw.
    virtual bool LinkFileFrom(AnchoredFolder& source, const std::filesystem::path& from,
                              const std::filesystem::path& to) = 0;
    // Copies the link `from` in `source` as a link (its target text unchanged) to `to` here.
    // False where the system cannot make one without touching what it leads to.
    virtual bool CopyLinkFrom(AnchoredFolder& source, const std::filesystem::path& from,
                              const std::filesystem::path& to) = 0;
    // Creates the folder `name`, whose parent must exist. False when an entry is there already
    // (of any kind: check it).
    virtual bool CreateFolder(const std::filesystem::path& name) = 0;

    // Renames `from` to `to`, both below this folder. Never replaces: an entry at `to` throws
    // std::filesystem::filesystem_error (file_exists).
    virtual void Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Renames `from` here to `to` in `target`, another folder of the same volume; never
    // replaces. Different volumes throw (cross_device_link).
    virtual void RenameInto(const std::filesystem::path& from, AnchoredFolder& target,
                            const std::filesystem::path& to) = 0;
    // Removes the entry at `name` if it is a file or a link (as itself) or an empty folder;
    // false when nothing was there.
    virtual bool RemoveEntry(const std::filesystem::path& name) = 0;
    // Removes the entry at `name` and, for a folder, everything in it, walking it through
    // handles: a link is removed as a link and never entered, a folder swapped for a link while
    // the walk goes on is never followed. Calls `removed` after each entry it removes, with
    // the entry's name below this folder. False when nothing was there.
    virtual bool RemoveTree(const std::filesystem::path& name,
                            const std::function<void(const std::filesystem::path&)>& removed = {}) = 0;

    // True when `other` lies on the same volume as this folder (a rename between them works).
    virtual bool SameVolume(AnchoredFolder& other) = 0;
    // Returns once every change made below this folder is on the disk: the names (the folder's
    // own entries) and the content of the files written, copied or linked here. On Linux one
    // syncfs of the folder's file system; on Windows each file written since the last flush
    // and the folder itself are flushed.
    virtual void FlushVolume() = 0;
    // Returns once this folder's own entries (renames, removals, creations in it) are on the
    // disk: fsync of the folder, FlushFileBuffers of its handle.
    virtual void FlushNames() = 0;
};

// Opens the folder at `path`, an absolute path, following whatever links lead to it (they are
// the player's: a Mods folder on another drive keeps working). Throws
// std::filesystem::filesystem_error when it is missing or not a folder.
std::unique_ptr<AnchoredFolder> OpenAnchoredFolder(const std::filesystem::path& path);

// Held by one run of the installer on this machine at a time, whatever folders the runs work
// on, for as long as the object lives; the system lets it go when the process ends, however it
// ends.
class MachineLock
{
public:
    virtual ~MachineLock() = default;
};

// The machine's run lock: a named mutex on Windows, flock on a file in the user's runtime folder
// ($XDG_RUNTIME_DIR, else the temporary folder) on Linux. Tests that run side by side replace it
// for their scope with one of their own.
class RunLockPlatform
{
public:
    virtual ~RunLockPlatform() = default;
    // Takes the lock: nothing when another process holds it.
    virtual std::unique_ptr<MachineLock> TryLock() = 0;
    // True while another process holds the lock. Creates, changes and waits on nothing, so a
    // simulated run and a wizard can ask.
    virtual bool IsHeld() = 0;
};

RunLockPlatform& NativeRunLockPlatform();

inline RunLockPlatform& RunLocks()
{
    RunLockPlatform* replacement = OverrideSlot<RunLockPlatform>();
    return replacement ? *replacement : NativeRunLockPlatform();
}

} // namespace velt::platform
