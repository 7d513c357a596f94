/*
 * Looks for a running program by walking a snapshot of the system's processes and comparing image
 * names until one matches.
 */
#include "platform/windows/WindowsProcesses.h"

#include <windows.h>

#include <tlhelp32.h>

#include <memory>
#include <type_traits>

namespace velt::platform::windows
{

namespace
{

struct HandleCloser
{
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

bool SameFileName(std::wstring_view left, std::wstring_view right)
{
    return CompareStringOrdinal(left.data(), static_cast<int>(left.size()), right.data(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

bool AnyProcessRuns(std::wstring_view imageName)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // Checked before the owner takes it, since unique_ptr treats only null as empty and would
    // close this value.
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    const UniqueHandle closer(snapshot);

    PROCESSENTRY32W process{};
    // Process32FirstW fails unless the structure's size is set beforehand.
    process.dwSize = sizeof(process);
    for (BOOL more = Process32FirstW(snapshot, &process); more;
         more = Process32NextW(snapshot, &process))
    {
        if (SameFileName(process.szExeFile, imageName))
            return true;
    }
    return false;
}

} // namespace velt::platform::windows
