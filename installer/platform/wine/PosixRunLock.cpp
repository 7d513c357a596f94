// The machine's run lock on POSIX: flock(2) on one file of the user's, in the runtime folder
// ($XDG_RUNTIME_DIR) or else the temporary folder, whichever folders a run works on. The kernel
// lets the lock go when the process ends, however it ends. The file is left in place when the
// lock goes: removing it would let a process that opened it just before lock a file no longer
// at the path.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include "platform/AnchoredFolder.h"

namespace fs = std::filesystem;

namespace velt::platform
{

namespace
{

[[noreturn]] void Fail(const char* what, const fs::path& path, int error = errno)
{
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

fs::path LockFile()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && fs::path(runtime).is_absolute())
    {
        struct stat status{};
        if (::stat(runtime, &status) == 0 && S_ISDIR(status.st_mode))
            return fs::path(runtime) / "velt-installer.lock";
    }
    std::error_code ignored;
    fs::path temporary = fs::temp_directory_path(ignored);
    if (temporary.empty())
        temporary = "/tmp";
    return temporary / ("velt-installer-" + std::to_string(::geteuid()) + ".lock");
}

class PosixMachineLock : public MachineLock
{
public:
    explicit PosixMachineLock(int fd) : m_fd(fd) {}
    ~PosixMachineLock() override { ::close(m_fd); }
    PosixMachineLock(const PosixMachineLock&) = delete;
    PosixMachineLock& operator=(const PosixMachineLock&) = delete;

private:
    int m_fd;
};

class PosixRunLocks : public RunLockPlatform
{
public:
    std::unique_ptr<MachineLock> TryLock() override
    {
        const fs::path file = LockFile();
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                              0600);
        if (fd < 0)
            Fail(errno == ELOOP ? "the run lock is a link" : "cannot open the run lock", file);
        auto lock = std::make_unique<PosixMachineLock>(fd);
        struct stat status{};
        if (::fstat(fd, &status) != 0)
            Fail("cannot query the run lock", file);
        if (!S_ISREG(status.st_mode))
            Fail("the run lock is not a regular file", file, EINVAL);
        // In a shared temporary folder another user could have made the file first and would
        // then decide when this user may run.
        if (status.st_uid != ::geteuid())
            Fail("the run lock belongs to another user", file, EPERM);
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return lock;
        if (errno == EWOULDBLOCK)
            return nullptr;
        Fail("cannot take the run lock", file);
    }

    bool IsHeld() override
    {
        // Opened to read, never created: a missing file is a lock nobody holds.
        const fs::path file = LockFile();
        const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat status{};
        bool held = false;
        // A shared lock is refused only while an exclusive one is held; closing lets it go.
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
            held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return held;
    }
};

} // namespace

RunLockPlatform& NativeRunLockPlatform()
{
    static PosixRunLocks locks;
    return locks;
}

} // namespace velt::platform
