// What the file operations need to know about an entry without following it, and the removal
// of a link or junction as itself. std::filesystem cannot be trusted with either everywhere:
// the Windows build's library follows links and junctions even in symlink_status.
#pragma once

#include <filesystem>
#include <vector>

#include "PlatformOverride.h"

namespace velt::platform
{

enum class EntryKind
{
    // Nothing at the path.
    Missing,
    // A regular file.
    File,
    // A real folder, whose entries may be walked.
    Directory,
    // A symbolic link, a folder link or a junction, whatever it leads to, dangling included.
    Link,
    // A named pipe, a device, a socket: nothing the engine may open, walk or move.
    Other,
};

struct FolderEntry
{
    std::filesystem::path path;
    EntryKind kind;
};

class FileSystemPlatform
{
public:
    virtual ~FileSystemPlatform() = default;

    // The kind of the entry at the path itself, never of what a link leads to. A status query
    // refused for another reason than "not found" throws std::filesystem::filesystem_error.
    virtual EntryKind KindOf(const std::filesystem::path& entry) = 0;
    // The folder's entries, each with its kind as KindOf tells it, in no particular order. A
    // system whose listing names each entry's kind answers without asking the disk again.
    virtual std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder)
    {
        std::vector<FolderEntry> entries;
        for (const std::filesystem::directory_entry& entry :
             std::filesystem::directory_iterator(folder))
            entries.push_back({entry.path(), KindOf(entry.path())});
        return entries;
    }
    // Removes a link or junction itself and leaves what it leads to alone. False, with nothing
    // changed, where the system offers no call that is sure to remove only the link; other
    // failures throw std::filesystem::filesystem_error.
    virtual bool RemoveLink(const std::filesystem::path& link) = 0;
    // True when a rename of the link moves the link itself. Wine moves the folder it leads to.
    virtual bool CanMoveLink(const std::filesystem::path& link) = 0;
    // True when entries can be created in and removed from the folder.
    virtual bool IsWritableDirectory(const std::filesystem::path& directory) = 0;
    // True when two file names name the same entry on this system (Windows ignores case).
    virtual bool SameName(const std::filesystem::path& first,
                          const std::filesystem::path& second) = 0;

    // The single changes, each as its std::filesystem namesake makes it (rename, remove,
    // create_directory, copy_file without options). A system whose library cannot reach every
    // path that its file system holds (Windows past 260 characters) makes them itself.
    virtual void RenameEntry(const std::filesystem::path& from, const std::filesystem::path& to)
    {
        std::filesystem::rename(from, to);
    }
    virtual bool RemoveEntry(const std::filesystem::path& entry)
    {
        return std::filesystem::remove(entry);
    }
    virtual bool CreateFolder(const std::filesystem::path& folder)
    {
        return std::filesystem::create_directory(folder);
    }
    virtual void CopyRegularFile(const std::filesystem::path& from,
                                 const std::filesystem::path& to)
    {
        std::filesystem::copy_file(from, to);
    }

    // True when the entry is a reparse point of any kind, also one that KindOf reports as the
    // file or folder it stands for (a file kept in the cloud, a deduplicated file). Systems
    // without reparse points have none.
    virtual bool IsReparsePoint(const std::filesystem::path&) { return false; }
    // True when this program sees a link to a file as a plain file: a Windows program under
    // Wine, to which only links to folders show as links.
    virtual bool HidesLinksToFiles() { return false; }
};

FileSystemPlatform& NativeFileSystemPlatform();

inline FileSystemPlatform& FileSystem()
{
    FileSystemPlatform* replacement = OverrideSlot<FileSystemPlatform>();
    return replacement ? *replacement : NativeFileSystemPlatform();
}

} // namespace velt::platform
