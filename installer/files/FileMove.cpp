#include "files/FileMove.h"

#include <system_error>

#include "files/FileChanges.h"
#include "files/EntryKinds.h"
#include "files/ReplacementFile.h"

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

bool CrossesFileSystems(const fs::filesystem_error& error)
{
    return error.code() == std::errc::cross_device_link;
}

// Copies source to the replacement's name. False when the entry is of a kind that cannot be
// copied as itself (a device, a socket, a pipe).
bool CopyAsItself(const fs::path& source, const ReplacementFile& replacement)
{
    const EntryKind kind = KindOf(source);
    if (kind == EntryKind::Link)
    {
        GatedCopySymlink(source, replacement.Path());
        return true;
    }
    if (kind == EntryKind::File)
    {
        GatedCopyFileWhole(source, replacement.Path());
        // The copy has the source's permissions already; a move also keeps the time.
        fs::last_write_time(replacement.Path(), fs::last_write_time(source));
        return true;
    }
    return false;
}

} // namespace

void RenameEntry(const fs::path& source, const fs::path& target)
{
    GatedRename(source, target);
}

void MoveFileEntry(const fs::path& source, const fs::path& target, RenameOperation rename)
{
    try
    {
        rename(source, target);
        return;
    }
    catch (const fs::filesystem_error& error)
    {
        if (!CrossesFileSystems(error))
            throw;
        ReplacementFile replacement(target, "move");
        if (!CopyAsItself(source, replacement))
            throw;
        replacement.Commit();
    }
    // Only now that the target is whole may the source go.
    GatedRemove(source);
}

} // namespace velt::detail
