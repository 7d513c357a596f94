/*
 * Implements the run lock with a file that the system itself guards: an exclusive open on Windows,
 * flock elsewhere. Taking the lock yields an object that owns the handle or descriptor, and
 * destroying that object releases the lock. Null means that somebody else holds it, while any
 * other failure is thrown. The query only probes the file and keeps nothing open.
 */
#include "support/ProcessRunLock.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using velt::platform::MachineLock;

namespace
{

#ifdef _WIN32
// Windows: the file opened with no sharing is the lock; a second open anywhere is refused
// until the holder closes it or ends.
class HandleLock : public MachineLock
{
public:
    explicit HandleLock(HANDLE handle) : m_handle(handle) {}
    ~HandleLock() override { CloseHandle(m_handle); }

private:
    HANDLE m_handle;
};
#else
// The lock belongs to this one opening of the file, so closing the descriptor releases it, and a
// second open conflicts even within the same process.
class FlockLock : public MachineLock
{
public:
    explicit FlockLock(int fd) : m_fd(fd) {}
    ~FlockLock() override { ::close(m_fd); }

private:
    int m_fd;
};
#endif

} // namespace

std::unique_ptr<MachineLock> ProcessRunLock::TryLock()
{
#ifdef _WIN32
    const HANDLE handle = CreateFileW(m_lockFile.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
    {
        if (GetLastError() == ERROR_SHARING_VIOLATION)
            return nullptr;
        throw fs::filesystem_error("cannot take the test's run lock", m_lockFile,
                                   std::error_code(static_cast<int>(GetLastError()),
                                                   std::system_category()));
    }
    return std::make_unique<HandleLock>(handle);
#else
    // Close-on-exec keeps a program started meanwhile from inheriting the descriptor and holding
    // the lock on.
    const int fd = ::open(m_lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw fs::filesystem_error("cannot open the test's run lock", m_lockFile,
                                   std::error_code(errno, std::generic_category()));
    // Wrapped before the lock is tried, so the descriptor is closed on the null and throwing paths
    // too.
    auto lock = std::make_unique<FlockLock>(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return lock;
    if (errno == EWOULDBLOCK)
        return nullptr;
    throw fs::filesystem_error("cannot take the test's run lock", m_lockFile,
                               std::error_code(errno, std::generic_category()));
#endif
}

bool ProcessRunLock::IsHeld()
{
#ifdef _WIN32
    // The holder shares nothing, so even this read-only open is refused while the lock is held. A
    // missing file gives another error and counts as not held.
    const HANDLE handle = CreateFileW(m_lockFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(handle);
    return false;
#else
    const int fd = ::open(m_lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared lock lets two probes run at once. The result is settled before the close, which may
    // change errno.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
#endif
}
