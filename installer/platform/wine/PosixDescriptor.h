// File descriptors on POSIX: one owner each, and reads and writes that go on when a signal
// interrupts them. A program that runs child processes or timers gets signals at any moment,
// and a copy that gave up on EINTR would fail a healthy installation.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <utility>

namespace velt::platform::posix
{

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int error = errno);
[[noreturn]] void Fail(const char* what, const std::filesystem::path& first,
                       const std::filesystem::path& second, int error = errno);

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    int Release() { return std::exchange(m_fd, -1); }
    // Closes now, reporting what close(2) says: a write may fail only there (NFS).
    void Close(const std::filesystem::path& path);

private:
    void Reset();

    int m_fd;
};

// write(2) until every byte is out; a write that takes nothing is a full disk.
void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path);

// Reads `input` to its end into `output`; the number of bytes copied.
off_t CopyContent(int input, int output, const std::filesystem::path& from,
                  const std::filesystem::path& to);

} // namespace velt::platform::posix
