// Durable writes, copies and the run lock on POSIX: open(2) with O_NOFOLLOW and O_NONBLOCK so
// that a link is refused and a pipe never waited on, write(2) until every byte is out, fsync(2),
// and flock(2) on a lock file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/DurableFiles.h"

namespace fs = std::filesystem;

namespace velt::platform
{

namespace
{

[[noreturn]] void Fail(const char* what, const fs::path& path, int error = errno)
{
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;

    int Get() const { return m_fd; }
    // Closes now, reporting what close(2) says: a write may fail only there (NFS).
    void Close(const fs::path& path)
    {
        const int fd = std::exchange(m_fd, -1);
        if (fd >= 0 && ::close(fd) != 0)
            Fail("cannot close", path);
    }

private:
    int m_fd;
};

// Opens without following a link and without waiting on a pipe, then makes sure it is a
// regular file before anything is written to it.
Descriptor OpenRegular(const fs::path& path, int flags, mode_t mode = 0644)
{
    Descriptor fd(::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode));
    if (fd.Get() < 0)
    {
        // O_NOFOLLOW reports a link as ELOOP.
        Fail(errno == ELOOP ? "is a link, not a regular file" : "cannot open", path);
    }
    struct stat status{};
    if (::fstat(fd.Get(), &status) != 0)
        Fail("cannot query", path);
    if (!S_ISREG(status.st_mode))
        Fail("is not a regular file", path, EINVAL);
    const int current = ::fcntl(fd.Get(), F_GETFL);
    if (current < 0 || ::fcntl(fd.Get(), F_SETFL, current & ~O_NONBLOCK) != 0)
        Fail("cannot open", path);
    return fd;
}

void WriteAll(int fd, std::string_view bytes, const fs::path& path)
{
    while (!bytes.empty())
    {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            Fail("cannot write", path);
        }
        if (written == 0)
            Fail("cannot write", path, ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void SyncAll(int fd, const fs::path& path)
{
    if (::fsync(fd) != 0)
        Fail("cannot flush to the disk", path);
}

} // namespace

void CopyFileWhole(const fs::path& from, const fs::path& to)
{
    Descriptor source = OpenRegular(from, O_RDONLY);
    struct stat status{};
    if (::fstat(source.Get(), &status) != 0)
        Fail("cannot query", from);
    Descriptor target = OpenRegular(to, O_WRONLY | O_CREAT | O_EXCL, status.st_mode & 07777);

    char buffer[1 << 16];
    off_t copied = 0;
    for (;;)
    {
        const ssize_t read = ::read(source.Get(), buffer, sizeof buffer);
        if (read < 0)
        {
            if (errno == EINTR)
                continue;
            Fail("cannot read", from);
        }
        if (read == 0)
            break;
        WriteAll(target.Get(), std::string_view(buffer, static_cast<std::size_t>(read)), to);
        copied += read;
    }
    SyncAll(target.Get(), to);
    struct stat written{};
    if (::fstat(target.Get(), &written) != 0)
        Fail("cannot query", to);
    if (copied != status.st_size || written.st_size != status.st_size)
        Fail("the copy is not whole", to, EIO);
    ::fchmod(target.Get(), status.st_mode & 07777);
    target.Close(to);
}

} // namespace velt::platform
