// Every change the engine makes to the file system, apart from file contents.
//
// Links and junctions inside a tree are moved or deleted as themselves: an entry's kind always
// comes from the platform, which never follows a link, so a link to a folder takes the file
// branch and the folder it leads to is never walked. Following it would move or delete what
// lies outside the tree.

#include "FileOperations.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChangeJournal.h"
#include "FileChanges.h"
#include "FileMove.h"
#include "ReplacementFile.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;
using velt::detail::EntryExists;
using velt::detail::EntryKind;
using velt::detail::KindOf;

namespace
{

bool Simulating(InstallFlags flags) { return (flags & Simulate) != 0; }

// The journal of the real run in progress, if any. Inside a run nothing is destroyed: what is
// in the way is set aside and only removed once the run has succeeded.
velt::detail::ChangeJournal* RunJournal(InstallFlags flags)
{
    return Simulating(flags) ? nullptr : velt::detail::CurrentJournal();
}

// The listing is taken whole before anything is done with it: the work on each child changes
// the very folder being listed.
std::vector<fs::path> ListDirectory(const fs::path& dir)
{
    std::vector<fs::path> children;
    for (const fs::directory_entry& child : fs::directory_iterator(dir))
        children.push_back(child.path());
    return children;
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

void MoveSingleEntry(const fs::path& source, const fs::path& target, InstallFlags flags,
                     InstallLog& log)
{
    if (KindOf(source) == EntryKind::Link && !velt::platform::FileSystem().CanMoveLink(source))
    {
        log.Warning("Leaving the link \"", LogPath(source),
                    "\" in place: this system cannot move it without moving the folder it leads "
                    "to. Move the link by hand.");
        log.AdvanceProgress();
        return;
    }
    const EntryKind targetKind = KindOf(target);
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
        const bool linkStaysPut =
            targetKind == EntryKind::Link && !velt::platform::FileSystem().CanMoveLink(target);
        if (auto* journal = RunJournal(flags); journal && !linkStaysPut)
        {
            journal->SetAside(target);
        }
        else if (targetKind == EntryKind::Link)
        {
            // A rename onto the link, or of it, would reach the folder behind it on such a
            // system.
            if (!velt::platform::FileSystem().RemoveLink(target))
                throw InstallError("Unable to replace the link \"" + LogPath(target) +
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
    if (auto* journal = RunJournal(flags))
        journal->Move(source, target);
    else
        velt::detail::MoveFileEntry(source, target);
    log.AdvanceProgress();
}

void MoveDirectory(const fs::path& source, const fs::path& target, InstallFlags flags,
                   InstallLog& log)
{
    log.Info("Recursively renaming directory \"", LogPath(source), "\"...");
    // The target folder comes into being with its first file; emptied source folders stay.
    for (const fs::path& child : ListDirectory(source))
        MoveEntry(child, target / child.filename(), flags, log);
}

bool SameContent(const fs::path& first, const fs::path& second)
{
    if (fs::file_size(first) != fs::file_size(second))
        return false;
    std::ifstream a(first, std::ios::binary);
    std::ifstream b(second, std::ios::binary);
    if (!a || !b)
        return false;
    return std::equal(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>());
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

EntryKind KindOf(const fs::path& entry) { return platform::FileSystem().KindOf(entry); }

std::size_t CountMoveUnits(const fs::path& source)
{
    if (KindOf(source) != EntryKind::Directory)
        return 1;
    std::size_t units = 0;
    for (const fs::path& child : ListDirectory(source))
        units += CountMoveUnits(child);
    return units;
}

std::size_t CountDeleteUnits(const fs::path& entry)
{
    if (KindOf(entry) != EntryKind::Directory)
        return 1;
    std::size_t units = 1;
    for (const fs::path& child : ListDirectory(entry))
        units += CountDeleteUnits(child);
    return units;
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
    // replaced, so repeated runs do not pile up copies.
    auto* journal = RunJournal(flags);
    const EntryKind backupKind = KindOf(backup);
    if (backupKind == EntryKind::File && SameContent(file, backup))
    {
        if (Simulating(flags))
            log.Note("Simulate: std::filesystem::remove");
        else if (journal)
            journal->SetAside(backup);
    }
    else if (backupKind != EntryKind::Missing)
    {
        const fs::path kept = FreeNumberedName(backup);
        log.Info("Keeping the earlier backup as \"", LogPath(kept), "\"");
        if (Simulating(flags))
            log.Note("Simulate: std::filesystem::rename");
        else if (journal)
            journal->Move(backup, kept);
        else
            fs::rename(backup, kept);
    }
    if (Simulating(flags))
    {
        log.Note("Simulate: std::filesystem::copy_file");
        return;
    }
    if (journal)
        journal->WillCopy(file, backup);
    // Written beside and renamed into place: a full disk leaves the earlier backup whole.
    velt::detail::ReplacementFile copy(backup, "backup");
    velt::detail::GatedCopyFile(file, copy.Path());
    copy.Commit();
}

void MoveEntry(const fs::path& source, const fs::path& target, InstallFlags flags,
               InstallLog& log)
{
    log.Info("Moving \"", LogPath(source), "\" to \"", LogPath(target), "\"");

    const fs::path targetParent = target.parent_path();
    auto* journal = RunJournal(flags);
    if (Simulating(flags))
        log.Note("Simulate: std::filesystem::create_directories");
    else if (journal ? journal->CreateFolders(targetParent) : fs::create_directories(targetParent))
        log.Info("Created directory \"", LogPath(targetParent), "\"");

    if (KindOf(source) == EntryKind::Directory)
        MoveDirectory(source, target, flags, log);
    else
        MoveSingleEntry(source, target, flags, log);
}

void MoveEntries(const fs::path& sourceDir, const fs::path& targetDir, const fs::path& name,
                 InstallFlags flags, InstallLog& log)
{
    MoveEntry(sourceDir / name, targetDir / name, flags, log);
}

namespace
{

// The lines and progress of a deletion, for an entry that a run sets aside as a whole instead.
void AnnounceDeletion(const fs::path& entry, InstallLog& log)
{
    if (KindOf(entry) != EntryKind::Directory)
    {
        log.Warning("Deleting \"", LogPath(entry), "\"");
        if (!EntryExists(entry))
            throw InstallError("Unable to remove file: file doesn't exist");
        log.AdvanceProgress();
        return;
    }
    log.Info("Recursively deleting directory \"", LogPath(entry), "\"");
    for (const fs::path& child : ListDirectory(entry))
        AnnounceDeletion(entry / child.filename(), log);
    if (!EntryExists(entry))
        throw InstallError("Unable to remove directory: directory doesn't exist");
    log.AdvanceProgress();
}

} // namespace

void DeleteEntry(const fs::path& entry, InstallFlags flags, InstallLog& log)
{
    const EntryKind kind = KindOf(entry);
    // A link that a rename would not move as itself goes the usual way.
    const bool linkStaysPut =
        kind == EntryKind::Link && !velt::platform::FileSystem().CanMoveLink(entry);
    if (auto* journal = RunJournal(flags); journal && !linkStaysPut)
    {
        AnnounceDeletion(entry, log);
        journal->SetAside(entry);
        return;
    }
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
    for (const fs::path& child : ListDirectory(entry))
        DeleteEntry(entry / child.filename(), flags, log);
    if (Simulating(flags))
        log.Note("Simulate: std::filesystem::remove");
    else if (!fs::remove(entry))
        throw InstallError("Unable to remove directory: directory doesn't exist");
    log.AdvanceProgress();
}
