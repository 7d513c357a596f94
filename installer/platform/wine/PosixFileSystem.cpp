// Entry kinds on a POSIX file system, which reports a link as itself.
#include <unistd.h>

#include "platform/FileSystemPlatform.h"

namespace fs = std::filesystem;

namespace velt::platform
{

namespace
{

class PosixFileSystem : public FileSystemPlatform
{
public:
    EntryKind KindOf(const fs::path& entry) override
    {
        const fs::file_status status = fs::symlink_status(entry);
        switch (status.type())
        {
        case fs::file_type::not_found: return EntryKind::Missing;
        case fs::file_type::regular: return EntryKind::File;
        case fs::file_type::directory: return EntryKind::Directory;
        case fs::file_type::symlink: return EntryKind::Link;
        default: return EntryKind::Other;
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
};

} // namespace

FileSystemPlatform& NativeFileSystemPlatform()
{
    static PosixFileSystem native;
    return native;
}

} // namespace velt::platform
