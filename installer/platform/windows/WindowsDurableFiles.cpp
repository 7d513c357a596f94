// Durable writes, copies and the run lock on Win32: CreateFileW with FILE_FLAG_OPEN_REPARSE_POINT
// so that a link is opened as itself (and refused), WriteFile until every byte is out,
// FlushFileBuffers, and a lock file opened without sharing that goes when it is closed.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "platform/DurableFiles.h"
#include "platform/windows/SystemPath.h"

namespace fs = std::filesystem;

namespace velt::platform
{

namespace
{

[[noreturn]] void Fail(const char* what, const fs::path& path, DWORD error = GetLastError())
{
    throw fs::filesystem_error(what, path,
                               std::error_code(static_cast<int>(error), std::system_category()));
}

class Handle
{
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// A reparse point is opened as itself and refused, as is anything but a regular file.
void RequireRegular(const Handle& handle, const fs::path& path)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle.Get(), &information))
        Fail("cannot query", path);
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        Fail("is a link, not a regular file", path, ERROR_CANT_ACCESS_FILE);
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        GetFileType(handle.Get()) != FILE_TYPE_DISK)
        Fail("is not a regular file", path, ERROR_INVALID_PARAMETER);
}

Handle Open(const fs::path& path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0)
{
    Handle handle(CreateFileW(windows::SystemPath(path).c_str(), access, share, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | flags,
                              nullptr));
    if (!handle.Valid())
        Fail("cannot open", path);
    RequireRegular(handle, path);
    return handle;
}

void WriteAll(const Handle& handle, std::string_view bytes, const fs::path& path)
{
    while (!bytes.empty())
    {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle.Get(), bytes.data(), chunk, &written, nullptr))
            Fail("cannot write", path);
        if (written == 0)
            Fail("cannot write", path, ERROR_DISK_FULL);
        bytes.remove_prefix(written);
    }
}

void SyncAll(const Handle& handle, const fs::path& path)
{
    if (!FlushFileBuffers(handle.Get()))
        Fail("cannot flush to the disk", path);
}

std::uint64_t SizeOf(const Handle& handle, const fs::path& path)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle.Get(), &size))
        Fail("cannot query", path);
    return static_cast<std::uint64_t>(size.QuadPart);
}

class WindowsAppendOnlyFile : public AppendOnlyFile
{
public:
    WindowsAppendOnlyFile(fs::path path, Handle handle)
        : m_path(std::move(path)), m_handle(std::move(handle))
    {
    }

    void Append(std::string_view bytes) override { WriteAll(m_handle, bytes, m_path); }
    void Sync() override { SyncAll(m_handle, m_path); }

private:
    fs::path m_path;
    Handle m_handle;
};

// Nobody else may open the file while it is held, and it goes when it is closed: also when
// the process ends without closing it.
class WindowsRunLock : public RunLock
{
public:
    explicit WindowsRunLock(Handle handle) : m_handle(std::move(handle)) {}

private:
    Handle m_handle;
};

} // namespace

std::unique_ptr<AppendOnlyFile> OpenAppendOnly(const fs::path& file, bool startAfresh)
{
    Handle handle = Open(file, GENERIC_WRITE, FILE_SHARE_READ,
                         startAfresh ? OPEN_ALWAYS : OPEN_EXISTING);
    // Cut only once it is known to be a regular file of its own, never through a link.
    if (startAfresh && !SetEndOfFile(handle.Get()))
        Fail("cannot write", file);
    LARGE_INTEGER end{};
    if (!SetFilePointerEx(handle.Get(), end, nullptr, FILE_END))
        Fail("cannot write", file);
    return std::make_unique<WindowsAppendOnlyFile>(file, std::move(handle));
}

void CopyFileWhole(const fs::path& from, const fs::path& to)
{
    Handle source = Open(from, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN);
    const DWORD attributes = GetFileAttributesW(windows::SystemPath(from).c_str());
    Handle target = Open(to, GENERIC_WRITE | GENERIC_READ, 0, CREATE_NEW);
    std::string buffer(1 << 16, '\0');
    std::uint64_t copied = 0;
    for (;;)
    {
        DWORD read = 0;
        if (!ReadFile(source.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read,
                      nullptr))
            Fail("cannot read", from);
        if (read == 0)
            break;
        WriteAll(target, std::string_view(buffer.data(), read), to);
        copied += read;
    }
    SyncAll(target, to);
    const std::uint64_t expected = SizeOf(source, from);
    if (copied != expected || SizeOf(target, to) != expected)
        Fail("the copy is not whole", to, ERROR_WRITE_FAULT);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(windows::SystemPath(to).c_str(), attributes & (FILE_ATTRIBUTE_READONLY |
                                                     FILE_ATTRIBUTE_HIDDEN |
                                                     FILE_ATTRIBUTE_ARCHIVE));
}

std::unique_ptr<RunLock> TryLockRun(const fs::path& lockFile)
{
    Handle handle(CreateFileW(windows::SystemPath(lockFile).c_str(),
                              GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                              nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT |
                                  FILE_FLAG_DELETE_ON_CLOSE,
                              nullptr));
    if (!handle.Valid())
    {
        const DWORD error = GetLastError();
        // Held: opened by another run without sharing, or on its way out.
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED)
            return nullptr;
        Fail("cannot lock", lockFile, error);
    }
    RequireRegular(handle, lockFile);
    return std::make_unique<WindowsRunLock>(std::move(handle));
}

bool IsRunLockHeld(const fs::path& lockFile)
{
    // The holder opened the file without sharing: anyone else's open is refused while it lives.
    // Read access: an open for attributes alone would pass whatever the holder shares.
    const Handle handle(CreateFileW(windows::SystemPath(lockFile).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                    nullptr));
    if (handle.Valid())
        return false;
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
}

} // namespace velt::platform
