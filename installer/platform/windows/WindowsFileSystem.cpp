// Entry kinds from the Win32 attributes, which describe a reparse point (a symbolic link, a
// folder link, a junction) as itself rather than what it leads to.
#include <windows.h>

#include <string>
#include <system_error>

#include "platform/FileSystemPlatform.h"

namespace fs = std::filesystem;

namespace velt::platform::windows
{

namespace
{

[[noreturn]] void ThrowLastError(const char* what, const fs::path& path)
{
    const DWORD error = GetLastError();
    throw fs::filesystem_error(what, path, std::error_code(static_cast<int>(error),
                                                           std::system_category()));
}

// The reparse tag of an entry, or 0 when the system does not tell it.
DWORD ReparseTag(const fs::path& entry)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(entry.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);
    return found.dwReserved0;
}

// Closes a handle when it goes out of scope.
class FileHandle
{
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle()
    {
        if (Valid())
            CloseHandle(m_handle);
    }
    FileHandle(FileHandle&& other) noexcept : m_handle(other.m_handle)
    {
        other.m_handle = INVALID_HANDLE_VALUE;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// Opens an entry as itself: a reparse point is not followed.
FileHandle OpenLink(const fs::path& link, DWORD access)
{
    FileHandle handle(CreateFileW(link.c_str(), access,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                  nullptr));
    if (!handle.Valid())
        ThrowLastError("open a link", link);
    return handle;
}

// True when the handle is the reparse point itself, not what it leads to.
bool IsReparsePoint(const FileHandle& handle, const fs::path& link)
{
    FILE_ATTRIBUTE_TAG_INFO opened{};
    if (!GetFileInformationByHandleEx(handle.Get(), FileAttributeTagInfo, &opened, sizeof opened))
        ThrowLastError("status of a link", link);
    return (opened.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

class WindowsFileSystem : public FileSystemPlatform
{
public:
    EntryKind KindOf(const fs::path& entry) override
    {
        const DWORD attributes = GetFileAttributesW(entry.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
        {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                return EntryKind::Missing;
            SetLastError(error);
            ThrowLastError("status of an entry", entry);
        }
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        {
            // Only a reparse point that stands for another name leads elsewhere; the others
            // (a file kept in the cloud, a deduplicated file) are the entry itself. An unknown
            // tag (Wine reports none) counts as a link, the safe side.
            const DWORD tag = ReparseTag(entry);
            if (tag == 0 || IsReparseTagNameSurrogate(tag))
                return EntryKind::Link;
        }
        if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0)
            return EntryKind::Other;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return EntryKind::Directory;
        return EntryKind::File;
    }

    // RemoveDirectoryW and DeleteFileW resolve a folder link under Wine and empty or remove
    // the folder it leads to. So the link is opened as itself, and deleted through that handle
    // only once the handle proves to be the reparse point and not its target. Windows opens
    // the link itself and deletes it; Wine 8 opens the target, and the link is left in place.
    bool RemoveLink(const fs::path& link) override
    {
        const FileHandle handle = OpenLink(link, DELETE | FILE_READ_ATTRIBUTES);
        if (!IsReparsePoint(handle, link))
            return false;
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        if (!SetFileInformationByHandle(handle.Get(), FileDispositionInfo, &disposition,
                                        sizeof disposition))
            ThrowLastError("remove a link", link);
        return true;
    }

    // MoveFileExW renames a link itself on Windows; Wine 8 moves the folder it leads to and
    // leaves the link dangling. The same test as above tells the two apart.
    bool CanMoveLink(const fs::path& link) override
    {
        return IsReparsePoint(OpenLink(link, FILE_READ_ATTRIBUTES), link);
    }

    // Windows' own answer is the access check of a real file: one is created and removed
    // again by the system when its handle closes.
    // Asks for the rights that moving the package out takes (adding and removing entries) on
    // the folder itself: the system checks them against the folder's security and a read-only
    // volume, and nothing is written, so a simulated run leaves the folder as it was.
    bool IsWritableDirectory(const fs::path& directory) override
    {
        const FileHandle handle(CreateFileW(
            directory.c_str(), FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        return handle.Valid();
    }

    bool SameName(const fs::path& first, const fs::path& second) override
    {
        const std::wstring& a = first.native();
        const std::wstring& b = second.native();
        return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                    static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
    }
};

} // namespace

} // namespace velt::platform::windows

namespace velt::platform
{

FileSystemPlatform& NativeFileSystemPlatform()
{
    static windows::WindowsFileSystem native;
    return native;
}

} // namespace velt::platform
