// What the file system under a test can do that not every one can: links, a small file
// system of its own, a status query it refuses. A test that needs what is missing skips.
#pragma once

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef __linux__
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/types.h>
#endif

// A small file system mounted on a folder of a test's temporary tree, for moves across file
// systems and for a full disk. Mounting needs the right to mount; where that is refused (or on
// a system without mounts of this kind) Mounted() is false.
class TmpfsMount
{
public:
    TmpfsMount(const std::filesystem::path& mountPoint, std::uintmax_t bytes)
        : m_mountPoint(mountPoint)
    {
#ifdef __linux__
        std::filesystem::create_directories(m_mountPoint);
        const std::string options = "size=" + std::to_string(bytes);
        m_mounted = ::mount("tmpfs", m_mountPoint.c_str(), "tmpfs", 0, options.c_str()) == 0;
#else
        (void)bytes;
#endif
    }
    ~TmpfsMount()
    {
#ifdef __linux__
        if (m_mounted)
            ::umount2(m_mountPoint.c_str(), MNT_DETACH);
#endif
    }

    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool Mounted() const { return m_mounted; }

    // Mounts the file system again read-only, so that not even the super-user can write to
    // it; false when that is refused or nothing is mounted.
    bool MakeReadOnly()
    {
#ifdef __linux__
        return m_mounted && ::mount(nullptr, m_mountPoint.c_str(), nullptr,
                                    MS_REMOUNT | MS_RDONLY, nullptr) == 0;
#else
        return false;
#endif
    }

private:
    std::filesystem::path m_mountPoint;
    bool m_mounted = false;
};

// True when the two entries lie on different file systems, so that a rename between them
// fails; false where that cannot be told.
inline bool OnDifferentFileSystems(const std::filesystem::path& a, const std::filesystem::path& b)
{
#ifdef __linux__
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev != second.st_dev;
#else
    (void)a;
    (void)b;
    return false;
#endif
}

// Creates a symbolic link; false where the system or its library cannot make one (the Windows
// build's library has none). Any other failure throws.
inline bool TryCreateSymlink(const std::filesystem::path& linkText,
                             const std::filesystem::path& link, bool toDirectory = false)
{
    std::error_code error;
    if (toDirectory)
        std::filesystem::create_directory_symlink(linkText, link, error);
    else
        std::filesystem::create_symlink(linkText, link, error);
    if (error == std::errc::function_not_supported || error == std::errc::operation_not_permitted)
        return false;
    if (error)
        throw std::filesystem::filesystem_error("create a link", linkText, link, error);
    return true;
}

// Creates a named pipe; false where the system has none to make in a folder (Windows).
inline bool TryCreatePipe(const std::filesystem::path& pipe)
{
#ifdef __linux__
    if (::mkfifo(pipe.c_str(), 0644) != 0)
        throw std::filesystem::filesystem_error(
            "create a pipe", pipe, std::error_code(errno, std::generic_category()));
    return true;
#else
    (void)pipe;
    return false;
#endif
}

// True when the status query of the path fails for another reason than "not found", as it does
// on every system we know for a name longer than any file system takes.
inline bool StatusQueryIsRefused(const std::filesystem::path& path)
{
    try
    {
        (void)std::filesystem::symlink_status(path);
        return false;
    }
    catch (const std::filesystem::filesystem_error&)
    {
        return true;
    }
}

// Creates a named pipe (a FIFO); false where the system has none. Opening one for reading
// waits until a writer comes, so code that opens it by mistake hangs.
inline bool TryCreateNamedPipe(const std::filesystem::path& path)
{
#ifdef __linux__
    if (::mkfifo(path.c_str(), 0600) == 0)
        return true;
    throw std::filesystem::filesystem_error("create a named pipe", path,
                                            std::error_code(errno, std::generic_category()));
#else
    (void)path;
    return false;
#endif
}
