// A small file system of its own, mounted on a folder of a test's temporary tree, for moves
// across file systems and for a full disk. Mounting needs the right to mount; where that is
// refused (or on a system without mounts of this kind) Mounted() is false and the test skips.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#ifdef __linux__
#include <sys/mount.h>
#include <sys/stat.h>
#endif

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
