// Entry kinds on a POSIX file system, which reports a link as itself.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/FileSystemPlatform.h"
#include "platform/wine/PosixDescriptor.h"

namespace fs = std::filesystem;

namespace velt::platform
{

namespace
{

EntryKind KindOfStatus(const fs::file_status& status)
{
    switch (status.type())
    {
    case fs::file_type::not_found: return EntryKind::Missing;
    case fs::file_type::regular: return EntryKind::File;
    case fs::file_type::directory: return EntryKind::Directory;
    case fs::file_type::symlink: return EntryKind::Link;
    default: return EntryKind::Other;
    }
}

// Missing stands for "not told": the entry is there, its kind must be asked for.
EntryKind KindOfListedType(unsigned char type)
{
    switch (type)
    {
    case DT_REG: return EntryKind::File;
    case DT_DIR: return EntryKind::Directory;
    case DT_LNK: return EntryKind::Link;
    case DT_UNKNOWN: return EntryKind::Missing;
    default: return EntryKind::Other;
    }
}

class PosixFileSystem : public FileSystemPlatform
{
public:
    EntryKind KindOf(const fs::path& entry) override
    {
        return KindOfStatus(fs::symlink_status(entry));
    }

    // The type readdir() reports is the entry's own (a link as a link); a file system that
    // reports none is asked entry by entry.
    std::vector<FolderEntry> ListFolder(const fs::path& folder) override
    {
        const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
        if (!listing)
            throw fs::filesystem_error("cannot open directory", folder,
                                       std::error_code(errno, std::generic_category()));
        std::vector<FolderEntry> entries;
        for (;;)
        {
            errno = 0;
            const dirent* entry = ::readdir(listing.get());
            if (entry == nullptr)
            {
                if (errno != 0)
                    throw fs::filesystem_error("cannot read directory", folder,
                                               std::error_code(errno, std::generic_category()));
                return entries;
            }
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            fs::path path = folder / name;
            EntryKind kind = KindOfListedType(entry->d_type);
            if (kind == EntryKind::Missing)
                kind = KindOf(path);
            entries.push_back({std::move(path), kind});
        }
    }

    // unlink() never follows the link it removes.
    bool RemoveLink(const fs::path& link) override
    {
        fs::remove(link);
        return true;
    }

    // rename() never follows the link it renames.
    bool CanMoveLink(const fs::path&) override { return true; }

    // access() also answers "no" for a read-only mount, whatever the permission bits say.
    bool IsWritableDirectory(const fs::path& directory) override
    {
        return ::access(directory.c_str(), W_OK | X_OK) == 0;
    }

    bool SameName(const fs::path& first, const fs::path& second) override
    {
        return first.native() == second.native();
    }

    // As std::filesystem::copy_file without options, but a signal that interrupts it does not
    // end it: the library's sendfile(2) gives up on EINTR.
    void CopyRegularFile(const fs::path& from, const fs::path& to) override
    {
        // Without waiting on a pipe: only a regular file is read.
        const posix::Descriptor input(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!input.Valid())
            posix::Fail("cannot copy file", from, to);
        struct stat status{};
        if (::fstat(input.Get(), &status) != 0)
            posix::Fail("cannot copy file", from, to);
        if (!S_ISREG(status.st_mode))
            posix::Fail("cannot copy file", from, to, EINVAL);
        const int flags = ::fcntl(input.Get(), F_GETFL);
        if (flags < 0 || ::fcntl(input.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
            posix::Fail("cannot copy file", from, to);
        posix::Descriptor output(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW |
                                                        O_CLOEXEC, status.st_mode & 07777));
        if (!output.Valid())
            posix::Fail("cannot copy file", from, to);
        try
        {
            posix::CopyContent(input.Get(), output.Get(), from, to);
            if (::fchmod(output.Get(), status.st_mode & 07777) != 0)
                posix::Fail("cannot copy file", from, to);
            output.Close(to);
        }
        catch (...)
        {
            ::unlink(to.c_str());
            throw;
        }
    }
};

} // namespace

FileSystemPlatform& NativeFileSystemPlatform()
{
    static PosixFileSystem native;
    return native;
}

} // namespace velt::platform
