// Every change the engine makes to the file system, apart from file contents.
//
// Links and junctions inside a tree are moved or deleted as themselves: an entry's kind is
// always taken without following links, so a link to a folder takes the file branch. Following
// it would move or delete what lies outside the tree.

#include <vector>

#include "FileMove.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace
{

bool Simulating(InstallFlags flags) { return (flags & Simulate) != 0; }

bool EntryExists(const fs::path& entry) { return fs::exists(fs::symlink_status(entry)); }

bool IsRealDirectory(const fs::path& entry) { return fs::is_directory(fs::symlink_status(entry)); }

// The listing is taken whole before anything is done with it: the work on each child changes
// the very folder being listed.
std::vector<fs::path> ListDirectory(const fs::path& dir)
{
    std::vector<fs::path> children;
    for (const fs::directory_entry& child : fs::directory_iterator(dir))
        children.push_back(child.path());
    return children;
}

void MoveSingleEntry(const fs::path& source, const fs::path& target, InstallFlags flags,
                     InstallLog& log)
{
    if (EntryExists(target))
    {
        log.Warning("Replacing file \"", LogPath(target), "\"...");
        if (Simulating(flags))
        {
            log.Note("Simulate: std::filesystem::remove");
            log.Note("Simulate: std::filesystem::rename");
            return;
        }
        fs::remove(target);
    }
    else if (Simulating(flags))
    {
        log.Note("Simulate: std::filesystem::rename");
        return;
    }
    velt::detail::MoveFileEntry(source, target);
}

void MoveDirectory(const fs::path& source, const fs::path& target, InstallFlags flags,
                   InstallLog& log)
{
    log.Info("Recursively renaming directory \"", LogPath(source), "\"...");
    // The target folder comes into being with its first file; emptied source folders stay.
    for (const fs::path& child : ListDirectory(source))
        MoveEntry(child, target / child.filename(), flags, log);
}

} // namespace

void BackupFile(const fs::path& file, InstallFlags flags, InstallLog& log)
{
    fs::path backup = file;
    backup += ".backup";
    log.Info("Backing up file \"", LogPath(file), "\" to \"", LogPath(backup), "\"...");

    if (!fs::exists(file))
    {
        log.Warning("Backup failed. Source file doesn't exist.");
        return;
    }
    if (EntryExists(backup))
    {
        if (Simulating(flags))
            log.Note("Simulate: std::filesystem::remove");
        else
            fs::remove(backup);
    }
    if (Simulating(flags))
        log.Note("Simulate: std::filesystem::copy_file");
    else
        fs::copy_file(file, backup);
}

void MoveEntry(const fs::path& source, const fs::path& target, InstallFlags flags,
               InstallLog& log)
{
    log.Info("Moving \"", LogPath(source), "\" to \"", LogPath(target), "\"");

    const fs::path targetParent = target.parent_path();
    if (Simulating(flags))
        log.Note("Simulate: std::filesystem::create_directories");
    else if (fs::create_directories(targetParent))
        log.Info("Created directory \"", LogPath(targetParent), "\"");

    if (IsRealDirectory(source))
        MoveDirectory(source, target, flags, log);
    else
        MoveSingleEntry(source, target, flags, log);
}

void MoveEntries(const fs::path& sourceDir, const fs::path& targetDir, const fs::path& name,
                 InstallFlags flags, InstallLog& log)
{
    MoveEntry(sourceDir / name, targetDir / name, flags, log);
}

void DeleteEntry(const fs::path& entry, InstallFlags flags, InstallLog& log)
{
    if (!IsRealDirectory(entry))
    {
        log.Warning("Deleting \"", LogPath(entry), "\"");
        if (Simulating(flags))
        {
            log.Note("Simulate: std::filesystem::remove");
            return;
        }
        if (!fs::remove(entry))
            throw InstallError("Unable to remove file: file doesn't exist");
        return;
    }

    log.Info("Recursively deleting directory \"", LogPath(entry), "\"");
    for (const fs::path& child : ListDirectory(entry))
        DeleteEntry(entry / child.filename(), flags, log);
    if (Simulating(flags))
    {
        log.Note("Simulate: std::filesystem::remove");
        return;
    }
    if (!fs::remove(entry))
        throw InstallError("Unable to remove directory: directory doesn't exist");
}
