// Entry kinds from the Win32 attributes, which describe a reparse point (a symbolic link, a
// folder link, a junction) as itself rather than what it leads to; and the engine's changes
// and listings on the Win32 calls, with every path in its long form: the C runtime under
// std::filesystem stops at 260 characters (its listing even lists another folder then), and
// its status query refuses the long form.
#include <windows.h>

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/FileSystemPlatform.h"
#include "platform/windows/SystemPath.h"

namespace fs = std::filesystem;

namespace velt::platform::windows
{

namespace
{

std::error_code LastError()
{
    return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

[[noreturn]] void ThrowLastError(const char* what, const fs::path& path)
{
    throw fs::filesystem_error(what, path, LastError());
}

[[noreturn]] void ThrowLastError(const char* what, const fs::path& from, const fs::path& to)
{
    throw fs::filesystem_error(what, from, to, LastError());
}

bool IsNotFound(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The attributes of an entry itself, or INVALID_FILE_ATTRIBUTES when there is none; a query
// refused for another reason throws.
DWORD AttributesOf(const fs::path& entry)
{
    const DWORD attributes = GetFileAttributesW(SystemPath(entry).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
    {
        const DWORD error = GetLastError();
        if (IsNotFound(error))
            return INVALID_FILE_ATTRIBUTES;
        SetLastError(error);
        ThrowLastError("status of an entry", entry);
    }
    return attributes;
}

// The reparse tag of an entry, or 0 when the system does not tell it.
DWORD ReparseTag(const fs::path& entry)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(SystemPath(entry).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);
    return found.dwReserved0;
}

// Only a reparse point that stands for another name leads elsewhere; the others (a file kept
// in the cloud, a deduplicated file) are the entry itself. An unknown tag (Wine reports none)
// counts as a link, the safe side.
EntryKind KindOfAttributes(DWORD attributes, DWORD reparseTag)
{
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        (reparseTag == 0 || IsReparseTagNameSurrogate(reparseTag)))
        return EntryKind::Link;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        return EntryKind::Other;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return EntryKind::Directory;
    return EntryKind::File;
}

// Ends a folder search when it goes out of scope.
class FolderSearch
{
public:
    explicit FolderSearch(HANDLE handle) : m_handle(handle) {}
    ~FolderSearch()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            FindClose(m_handle);
    }
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;

    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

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
    FileHandle handle(CreateFileW(SystemPath(link).c_str(), access,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                  nullptr));
    if (!handle.Valid())
        ThrowLastError("open a link", link);
    return handle;
}

// True when the handle is the reparse point itself, not what it leads to.
bool HandleIsReparsePoint(const FileHandle& handle, const fs::path& link)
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
        const DWORD attributes = AttributesOf(entry);
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return EntryKind::Missing;
        const DWORD tag =
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? ReparseTag(entry) : 0;
        return KindOfAttributes(attributes, tag);
    }

    // The search names each entry's attributes and reparse tag, so no entry is asked again.
    std::vector<FolderEntry> ListFolder(const fs::path& folder) override
    {
        std::wstring pattern = SystemPath(folder);
        pattern += pattern.ends_with(L'\\') ? L"*" : L"\\*";
        WIN32_FIND_DATAW found{};
        const FolderSearch search(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                                   FindExSearchNameMatch, nullptr,
                                                   FIND_FIRST_EX_LARGE_FETCH));
        std::vector<FolderEntry> entries;
        if (search.Get() == INVALID_HANDLE_VALUE)
        {
            // A folder without even "." and ".." (a drive's root) lists nothing.
            if (GetLastError() == ERROR_FILE_NOT_FOUND)
                return entries;
            ThrowLastError("cannot open directory", folder);
        }
        do
        {
            const std::wstring_view name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const DWORD tag = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                                  ? found.dwReserved0
                                  : 0;
            entries.push_back(
                {folder / found.cFileName, KindOfAttributes(found.dwFileAttributes, tag)});
        } while (FindNextFileW(search.Get(), &found));
        if (GetLastError() != ERROR_NO_MORE_FILES)
            ThrowLastError("cannot read directory", folder);
        return entries;
    }

    // RemoveDirectoryW and DeleteFileW resolve a folder link under Wine and empty or remove
    // the folder it leads to. So the link is opened as itself, and deleted through that handle
    // only once the handle proves to be the reparse point and not its target. Windows opens
    // the link itself and deletes it; Wine 8 opens the target, and the link is left in place.
    bool RemoveLink(const fs::path& link) override
    {
        const FileHandle handle = OpenLink(link, DELETE | FILE_READ_ATTRIBUTES);
        if (!HandleIsReparsePoint(handle, link))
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
        return HandleIsReparsePoint(OpenLink(link, FILE_READ_ATTRIBUTES), link);
    }

    // Windows' own answer is the access check of a real file: one is created and removed
    // again by the system when its handle closes.
    // Asks for the rights that moving the package out takes (adding and removing entries) on
    // the folder itself: the system checks them against the folder's security and a read-only
    // volume, and nothing is written, so a simulated run leaves the folder as it was.
    bool IsWritableDirectory(const fs::path& directory) override
    {
        const FileHandle handle(CreateFileW(
            SystemPath(directory).c_str(),
            FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD,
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

    // A replacing move that also crosses volumes, as std::filesystem::rename makes it here.
    void RenameEntry(const fs::path& from, const fs::path& to) override
    {
        if (!MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
            ThrowLastError("cannot rename", from, to);
    }

    bool RemoveEntry(const fs::path& entry) override
    {
        const DWORD attributes = AttributesOf(entry);
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return false;
        const std::wstring path = SystemPath(entry);
        const bool removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                                 ? RemoveDirectoryW(path.c_str())
                                 : DeleteFileW(path.c_str());
        if (!removed)
            ThrowLastError("cannot remove", entry);
        return true;
    }

    // False when a folder is there already, as std::filesystem::create_directory answers.
    bool CreateFolder(const fs::path& folder) override
    {
        if (CreateDirectoryW(SystemPath(folder).c_str(), nullptr))
            return true;
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS && KindOf(folder) == EntryKind::Directory)
            return false;
        SetLastError(error);
        ThrowLastError("cannot create directory", folder);
    }

    void CopyRegularFile(const fs::path& from, const fs::path& to) override
    {
        if (!CopyFileW(SystemPath(from).c_str(), SystemPath(to).c_str(), TRUE))
            ThrowLastError("cannot copy file", from, to);
    }

    bool IsReparsePoint(const fs::path& entry) override
    {
        const DWORD attributes = AttributesOf(entry);
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    }

    // Wine's own ntdll exports wine_get_version; Windows' does not.
    bool HidesLinksToFiles() override
    {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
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
