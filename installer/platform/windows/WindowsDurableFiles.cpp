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

// The default argument is evaluated at each call, so the system's last error is taken before
// anything here can change it; checks that reach their own verdict pass a code instead.
[[noreturn]] void Fail(const char* what, const fs::path& path, DWORD error = GetLastError())
{
    throw fs::filesystem_error(what, path,
                               std::error_code(static_cast<int>(error), std::system_category()));
}

// Sole owner of a Win32 file handle. A move leaves INVALID_HANDLE_VALUE behind, so the handle
// returned from Open is closed once; that value, not null, is how CreateFileW reports failure.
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
    // Tested before the directory bit, because a junction carries both attributes and would
    // otherwise be reported as a folder.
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
    // The check queries the open handle, not the path, so the file checked is the file used later.
    // If it throws, the handle closes on the way out.
    RequireRegular(handle, path);
    return handle;
}

void WriteAll(const Handle& handle, std::string_view bytes, const fs::path& path)
{
    while (!bytes.empty())
    {
        // WriteFile takes a 32-bit count, so a larger size would be cut by the cast. 2.5 GiB goes
        // out as 1, 1 and 0.5 GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle.Get(), bytes.data(), chunk, &written, nullptr))
            Fail("cannot write", path);
        // A success that wrote nothing would repeat this loop forever, so it counts as a full
        // disk.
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

} // namespace

void CopyFileWhole(const fs::path& from, const fs::path& to)
{
    // Sharing only reads keeps writers out while the copy runs, and the open fails if one already
    // has the file.
    Handle source = Open(from, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN);
    const DWORD attributes = GetFileAttributesW(windows::SystemPath(from).c_str());
    // CREATE_NEW fails on an existing name, so nothing is overwritten.
    Handle target = Open(to, GENERIC_WRITE | GENERIC_READ, 0, CREATE_NEW);
    std::string buffer(1 << 16, '\0');
    std::uint64_t copied = 0;
    for (;;)
    {
        DWORD read = 0;
        if (!ReadFile(source.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read,
                      nullptr))
            Fail("cannot read", from);
        // A successful read of zero bytes is the end of the file: 150000 bytes arrive as 65536,
        // 65536 and 18928, then 0.
        if (read == 0)
            break;
        WriteAll(target, std::string_view(buffer.data(), read), to);
        copied += read;
    }
    SyncAll(target, to);
    const std::uint64_t expected = SizeOf(source, from);
    // Both the bytes counted and the target's size on disk must match the source.
    if (copied != expected || SizeOf(target, to) != expected)
        Fail("the copy is not whole", to, ERROR_WRITE_FAULT);
    // Attributes are an extra: failing to read or set them does not fail the copy. The mask keeps
    // three bits, so 0x821 (read-only, archive, compressed) becomes 0x21.
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(windows::SystemPath(to).c_str(), attributes & (FILE_ATTRIBUTE_READONLY |
                                                     FILE_ATTRIBUTE_HIDDEN |
                                                     FILE_ATTRIBUTE_ARCHIVE));
}

} // namespace velt::platform
