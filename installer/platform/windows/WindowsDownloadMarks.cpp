// The download mark on Windows: an alternate data stream of the file on NTFS. The C runtime's
// status query (and with it std::filesystem) does not see streams, so the mark is asked for and
// removed by name with the Win32 calls, which address "file:Zone.Identifier" as the stream.
#include <windows.h>

#include <system_error>

#include "platform/DownloadMarkPlatform.h"
#include "platform/windows/SystemPath.h"

namespace fs = std::filesystem;

namespace velt::platform::windows
{

namespace
{

// Not there: no stream of that name, no file, no folder on the way; or a volume without
// streams (FAT), where a colon in a name is invalid and a file cannot carry the mark.
bool IsNotThere(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_INVALID_NAME;
}

[[noreturn]] void Refused(const char* what, const fs::path& mark, DWORD error)
{
    throw fs::filesystem_error(what, mark,
                               std::error_code(static_cast<int>(error), std::system_category()));
}

class StreamMarks : public DownloadMarkPlatform
{
public:
    bool MarkExists(const fs::path& mark) override
    {
        if (GetFileAttributesW(SystemPath(mark).c_str()) != INVALID_FILE_ATTRIBUTES)
            return true;
        const DWORD error = GetLastError();
        if (IsNotThere(error))
            return false;
        Refused("cannot query the download mark", mark, error);
    }

    // DeleteFileW removes the stream and leaves the file; where the mark is a link (Wine, or a
    // link placed beside the file), it removes the link, not its target.
    bool RemoveMark(const fs::path& mark) override
    {
        if (DeleteFileW(SystemPath(mark).c_str()))
            return true;
        const DWORD error = GetLastError();
        if (IsNotThere(error))
            return false;
        Refused("cannot remove the download mark", mark, error);
    }
};

} // namespace

} // namespace velt::platform::windows

namespace velt::platform
{

DownloadMarkPlatform& NativeDownloadMarkPlatform()
{
    static windows::StreamMarks native;
    return native;
}

} // namespace velt::platform
