/*
 * Copies bytes between descriptors and reports failures as filesystem_error with the path and
 * error number. CopyContent hands each block it reads to WriteAll, which loops until the block is
 * out, so the count grows only after a full write. Both borrow their descriptors and leave closing
 * to the caller.
 */
#include "platform/wine/PosixDescriptor.h"

#include <unistd.h>

#include <system_error>

namespace fs = std::filesystem;

namespace velt::platform::posix
{

// The default error is errno as read at the call, so nothing that may change errno can come before
// it.
void Fail(const char* what, const fs::path& path, int error)
{
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

void Fail(const char* what, const fs::path& first, const fs::path& second, int error)
{
    throw fs::filesystem_error(what, first, second,
                               std::error_code(error, std::generic_category()));
}

void Descriptor::Reset()
{
    // close(2) is not retried on EINTR: on Linux the descriptor is gone either way.
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

void Descriptor::Close(const fs::path& path)
{
    // Ownership is dropped before close(2), so if Fail throws, the destructor finds -1 and closes
    // nothing twice.
    const int fd = std::exchange(m_fd, -1);
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
        Fail("cannot close", path);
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
        // After a short write, say 4096 of 65536 bytes, the next pass offers the remaining 61440.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

off_t CopyContent(int input, int output, const fs::path& from, const fs::path& to)
{
    char buffer[1 << 16];
    off_t copied = 0;
    for (;;)
    {
        const ssize_t got = ::read(input, buffer, sizeof buffer);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            Fail("cannot read", from);
        }
        if (got == 0)
            return copied;
        WriteAll(output, std::string_view(buffer, static_cast<std::size_t>(got)), to);
        copied += got;
    }
}

} // namespace velt::platform::posix
