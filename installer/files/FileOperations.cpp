// Every change the engine makes to the file system, apart from file contents.
//
// Links and junctions inside a tree are moved or deleted as themselves: an entry's kind always
// comes from the platform, which never follows a link, so a link to a folder takes the file
// branch and the folder it leads to is never walked. Following it would move or delete what
// lies outside the tree.

#include "files/FileOperations.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

#include "files/FileChanges.h"
#include "files/FileMove.h"
#include "files/ReplacementFile.h"
#include "files/SameContent.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;
using velt::detail::EntryExists;
using velt::detail::EntryKind;
using velt::detail::KindOf;

namespace
{

bool Simulating(InstallFlags flags) { return (flags & Simulate) != 0; }

using ListedEntry = velt::platform::FolderEntry;

// The listing is taken whole before anything is done with it: the work on each child changes
// the very folder being listed. Each child's kind comes with it.
std::vector<ListedEntry> ListDirectory(const fs::path& dir)
{
    return velt::platform::FileSystem().ListFolder(dir);
}

// What a move knows of the folder it moves into.
enum class TargetFolder
{
    // Nothing yet: it may have to be created, and may hold anything.
    Unknown,
    // It is there, and may hold anything.
    There,
    // This run created it, and only entries of the same listing, whose names cannot clash
    // on any file system, arrive in it: every name in it is free until the move that takes
    // it, so the disk need not be asked.
    NewAndClashFree,
};

TargetFolder MoveKnownEntry(const fs::path& source, EntryKind sourceKind, const fs::path& target,
                            TargetFolder folder, bool namesCannotClash, InstallFlags flags,
                            InstallLog& log);

// True when no two of the names can name the same entry on any file system the target may be
// on: printable ASCII only, distinct even ignoring case, none that Windows would shorten
// (trailing dot or space) or that may be another file's short name (a tilde).
bool NamesCannotClash(const std::vector<ListedEntry>& entries)
{
    std::unordered_set<std::string> folded;
    folded.reserve(entries.size());
    for (const ListedEntry& entry : entries)
    {
        const fs::path filename = entry.path.filename();
        std::string name;
        name.reserve(filename.native().size());
        for (const auto c : filename.native())
        {
            if (c < 0x20 || c > 0x7e || c == '~')
                return false;
            name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        if (name.empty() || name.back() == '.' || name.back() == ' ' ||
            !folded.insert(std::move(name)).second)
            return false;
    }
    return true;
}

// Removes an entry that is not a folder, a link as itself. False when nothing was there.
bool RemoveNonDirectory(const fs::path& entry, EntryKind kind, InstallLog& log)
{
    if (kind == EntryKind::Link)
    {
        if (!velt::platform::FileSystem().RemoveLink(entry))
            log.Warning("Leaving the link \"", LogPath(entry),
                        "\" in place: this system cannot remove it without touching the folder "
                        "it leads to. Remove the link by hand.");
        return true;
    }
    return fs::remove(entry);
}

void MoveSingleEntry(const fs::path& source, EntryKind sourceKind, const fs::path& target,
                     bool targetFree, InstallFlags flags, InstallLog& log)
{
    if (sourceKind == EntryKind::Link && !velt::platform::FileSystem().CanMoveLink(source))
    {
        log.Warning("Leaving the link \"", LogPath(source),
                    "\" in place: this system cannot move it without moving the folder it leads "
                    "to. Move the link by hand.");
        log.AdvanceProgress();
        return;
    }
    const EntryKind targetKind = targetFree ? EntryKind::Missing : KindOf(target);
    if (targetKind != EntryKind::Missing)
    {
        log.Warning("Replacing file \"", LogPath(target), "\"...");
        if (Simulating(flags))
        {
            log.Note("Simulate: std::filesystem::remove");
            log.Note("Simulate: std::filesystem::rename");
            log.AdvanceProgress();
            return;
        }
        if (targetKind == EntryKind::Link)
        {
            // Removed as itself, never renamed onto: on a system that cannot move a link, a
            // rename would reach the folder behind it.
            if (!velt::platform::FileSystem().RemoveLink(target))
                throw InstallError("Unable to replace the link \"" + PathText(target) +
                                   "\": this system cannot remove it without touching the "
                                   "folder it leads to");
        }
        else
        {
            fs::remove(target);
        }
    }
    else if (Simulating(flags))
    {
        log.Note("Simulate: std::filesystem::rename");
        log.AdvanceProgress();
        return;
    }
    velt::detail::MoveFileEntry(source, target);
    log.AdvanceProgress();
}

void MoveDirectory(const fs::path& source, const fs::path& target, InstallFlags flags,
                   InstallLog& log)
{
    log.Info("Recursively renaming directory \"", LogPath(source), "\"...");
    // The target folder comes into being with its first file; emptied source folders stay.
    // Once this move has made it, nothing takes it away again while its entries arrive.
    const std::vector<ListedEntry> children = ListDirectory(source);
    const bool namesCannotClash = NamesCannotClash(children);
    TargetFolder folder = TargetFolder::Unknown;
    for (const ListedEntry& child : children)
        folder = MoveKnownEntry(child.path, child.kind, target / child.path.filename(), folder,
                                namesCannotClash, flags, log);
}

// Returns what is known of the target's folder afterwards.
TargetFolder MoveKnownEntry(const fs::path& source, EntryKind sourceKind, const fs::path& target,
                            TargetFolder folder, bool namesCannotClash, InstallFlags flags,
                            InstallLog& log)
{
    log.Info("Moving \"", LogPath(source), "\" to \"", LogPath(target), "\"");

    if (folder == TargetFolder::Unknown)
    {
        const fs::path targetParent = target.parent_path();
        if (Simulating(flags))
        {
            log.Note("Simulate: std::filesystem::create_directories");
        }
        else if (fs::create_directories(targetParent))
        {
            log.Info("Created directory \"", LogPath(targetParent), "\"");
            folder = namesCannotClash ? TargetFolder::NewAndClashFree : TargetFolder::There;
        }
        else
        {
            folder = TargetFolder::There;
        }
    }

    if (sourceKind == EntryKind::Directory)
        MoveDirectory(source, target, flags, log);
    else
        MoveSingleEntry(source, sourceKind, target, folder == TargetFolder::NewAndClashFree,
                        flags, log);
    return folder;
}

// The first "<backup>.N" that names nothing, N from 1, so the kept backups number in the
// order they were made.
fs::path FreeNumberedName(const fs::path& backup)
{
    for (unsigned number = 1;; ++number)
    {
        fs::path candidate = backup;
        candidate += ".";
        candidate += std::to_string(number);
        if (!EntryExists(candidate))
            return candidate;
    }
}

} // namespace

namespace velt::detail
{

namespace
{

// One unit per entry that is not a folder, and one per folder where `folders` says so.
std::size_t CountUnits(const fs::path& entry, EntryKind kind, bool folders)
{
    if (kind != EntryKind::Directory)
        return 1;
    std::size_t units = folders ? 1 : 0;
    for (const ListedEntry& child : ListDirectory(entry))
        units += CountUnits(child.path, child.kind, folders);
    return units;
}

} // namespace

std::size_t CountMoveUnits(const fs::path& source)
{
    return CountUnits(source, KindOf(source), false);
}

std::size_t CountDeleteUnits(const fs::path& entry)
{
    return CountUnits(entry, KindOf(entry), true);
}

void CompleteProgress(InstallLog& log, std::size_t total)
{
    const std::size_t done = log.ProgressDone();
    if (done < total)
        log.AdvanceProgress(total - done);
    else if (done > total)
        log.SetProgressTotal(done);
}

} // namespace velt::detail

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
    // An earlier backup that differs may be the player's only original (the options file
    // before the first edit): it is kept under a number of its own. An identical one is
    // replaced by the new copy, so repeated runs do not pile up copies.
    const EntryKind backupKind = KindOf(backup);
    if (backupKind == EntryKind::File && velt::detail::SameFileContent(file, backup))
    {
        if (Simulating(flags))
            log.Note("Simulate: std::filesystem::remove");
    }
    else if (backupKind != EntryKind::Missing)
    {
        const fs::path kept = FreeNumberedName(backup);
        log.Info("Keeping the earlier backup as \"", LogPath(kept), "\"");
        if (Simulating(flags))
            log.Note("Simulate: std::filesystem::rename");
        else
            fs::rename(backup, kept);
    }
    if (Simulating(flags))
    {
        log.Note("Simulate: std::filesystem::copy_file");
        return;
    }
    // Written beside and renamed into place: a full disk leaves the earlier backup whole.
    velt::detail::ReplacementFile copy(backup, "backup");
    velt::detail::GatedCopyFile(file, copy.Path());
    copy.Commit();
}

void MoveEntry(const fs::path& source, const fs::path& target, InstallFlags flags,
               InstallLog& log)
{
    MoveKnownEntry(source, KindOf(source), target, TargetFolder::Unknown, false, flags, log);
}

void MoveEntries(const fs::path& sourceDir, const fs::path& targetDir, const fs::path& name,
                 InstallFlags flags, InstallLog& log)
{
    MoveEntry(sourceDir / name, targetDir / name, flags, log);
}

void DeleteEntry(const fs::path& entry, InstallFlags flags, InstallLog& log)
{
    const EntryKind kind = KindOf(entry);
    if (kind != EntryKind::Directory)
    {
        log.Warning("Deleting \"", LogPath(entry), "\"");
        if (Simulating(flags))
            log.Note("Simulate: std::filesystem::remove");
        else if (!RemoveNonDirectory(entry, kind, log))
            throw InstallError("Unable to remove file: file doesn't exist");
        log.AdvanceProgress();
        return;
    }

    log.Info("Recursively deleting directory \"", LogPath(entry), "\"");
    for (const ListedEntry& child : ListDirectory(entry))
        DeleteEntry(entry / child.path.filename(), flags, log);
    if (Simulating(flags))
        log.Note("Simulate: std::filesystem::remove");
    else if (!fs::remove(entry))
        throw InstallError("Unable to remove directory: directory doesn't exist");
    log.AdvanceProgress();
}
