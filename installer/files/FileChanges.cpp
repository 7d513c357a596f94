/*
 * Announces a change to the gate before making it, so a gate that throws leaves the disk as it
 * was. A change to a single entry passes an empty second path. Nothing is caught here, so errors
 * from the gate or the file system reach the caller.
 */
#include "files/FileChanges.h"

#include "platform/testing/ChangeGate.h"
#include "platform/DurableFiles.h"
#include "platform/FileSystemPlatform.h"

namespace fs = std::filesystem;

using velt::platform::ChangeKind;
using velt::platform::Gate;

namespace velt::detail
{

void GatedRename(const fs::path& from, const fs::path& to)
{
    Gate().BeforeChange(ChangeKind::Rename, from, to);
    platform::FileSystem().RenameEntry(from, to);
}

bool GatedRemove(const fs::path& entry)
{
    Gate().BeforeChange(ChangeKind::Remove, entry, {});
    return platform::FileSystem().RemoveEntry(entry);
}

bool GatedRemoveLink(const fs::path& link)
{
    // Announced as a plain Remove, even where the platform then declines and returns false.
    Gate().BeforeChange(ChangeKind::Remove, link, {});
    return platform::FileSystem().RemoveLink(link);
}

bool GatedCreateFolder(const fs::path& dir)
{
    Gate().BeforeChange(ChangeKind::CreateFolder, dir, {});
    return platform::FileSystem().CreateFolder(dir);
}

void GatedCopyFile(const fs::path& from, const fs::path& to)
{
    Gate().BeforeChange(ChangeKind::Copy, from, to);
    platform::FileSystem().CopyRegularFile(from, to);
}

void GatedCopyFileWhole(const fs::path& from, const fs::path& to)
{
    Gate().BeforeChange(ChangeKind::Copy, from, to);
    platform::CopyFileWhole(from, to);
}

void GatedCopySymlink(const fs::path& from, const fs::path& to)
{
    Gate().BeforeChange(ChangeKind::Copy, from, to);
    fs::copy_symlink(from, to);
}

void BeforeWriting(const fs::path& file)
{
    // Only announces: the caller does the writing itself.
    Gate().BeforeChange(ChangeKind::Write, file, {});
}

} // namespace velt::detail
