// Whole copies on POSIX: open(2) with O_NOFOLLOW and O_NONBLOCK so that a link is refused and a
// pipe never waited on, every byte copied, then fsync(2).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/DurableFiles.h"
#include "platform/wine/PosixDescriptor.h"

namespace fs = std::filesystem;

namespace velt::platform
{

namespace
{

using posix::Descriptor;
using posix::Fail;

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

    const off_t copied = posix::CopyContent(source.Get(), target.Get(), from, to);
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
