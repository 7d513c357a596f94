#include "journal/Change.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "files/FileChanges.h"
#include "files/FileMove.h"
#include "files/EntryKinds.h"
#include "platform/FileSystemPlatform.h"
#include "files/ReplacementFile.h"
#include "files/SameContent.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

bool Exists(const fs::path& entry) { return EntryExists(entry); }

bool IsEmptyFolder(const fs::path& entry)
{
    return KindOf(entry) == EntryKind::Directory &&
           platform::FileSystem().ListFolder(entry).empty();
}

std::string ReadBytes(const fs::path& file)
{
    std::ifstream stream;
    stream.exceptions(std::ios::badbit);
    stream.open(file, std::ios::binary);
    if (!stream)
        throw fs::filesystem_error("unable to read", file,
                                   std::make_error_code(std::errc::io_error));
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Written in place, as the edit was: a link the player made to the file is still followed.
void WriteBytes(const fs::path& file, const std::string& content)
{
    BeforeWriting(file);
    std::ofstream stream;
    stream.exceptions(std::ios::failbit | std::ios::badbit);
    stream.open(file, std::ios::binary | std::ios::trunc);
    stream.write(content.data(), static_cast<std::streamsize>(content.size()));
    stream.close();
}

std::string Quoted(const fs::path& path)
{
    std::string text(1, '"');
    text += LogPath(path);
    text += '"';
    return text;
}

// Where a moved entry is kept when its original is back and holds something else.
fs::path RecoveredName(const fs::path& entry) { return FreeTemporaryName(entry, "recovered"); }

// The folder an entry goes back into may have gone (the player tidied the package folder).
void MakeParent(const fs::path& entry)
{
    if (!Exists(entry.parent_path()))
        fs::create_directories(entry.parent_path());
}

// The moved entry's original is there again: what to do with the moved one. Returns what was
// done with it.
enum class Twin
{
    Removed,
    Kept,
};

Twin SettleTwin(const fs::path& original, const fs::path& moved, InstallLog& log)
{
    // A move across file systems stopped after the copy was in place: the source is whole.
    if (SameContent(original, moved))
    {
        RemoveTree(moved);
        return Twin::Removed;
    }
    // Changed since (the player edited it, or put a new package in place): neither is lost.
    const fs::path kept = RecoveredName(moved);
    GatedRename(moved, kept);
    log.Warning("Kept ", Quoted(moved), " as ", Quoted(kept), ": it differs from ",
                Quoted(original),
                ", which is in its place again. Compare the two and keep the one you want.");
    return Twin::Kept;
}

void UndoMove(const fs::path& from, const fs::path& to, InstallLog& log)
{
    if (!Exists(to))
        return;
    if (!Exists(from))
    {
        MakeParent(from);
        MoveFileEntry(to, from, nullptr);
        log.Info("Moved ", Quoted(to), " back to ", Quoted(from));
        return;
    }
    if (SettleTwin(from, to, log) == Twin::Removed)
        log.Info("Removed ", Quoted(to), ": ", Quoted(from), " holds the same");
}

std::string Entries(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

// The folder was the run's own: whatever is in it (folders aside, which hold entries of their
// own records) came from `from`. Every entry is tried, so one that cannot move back keeps no
// other from it; the first failure is reported after the rest.
void UndoFill(const fs::path& from, const fs::path& into, InstallLog& log)
{
    if (KindOf(into) != EntryKind::Directory)
        return;
    std::size_t movedBack = 0;
    std::size_t removed = 0;
    std::exception_ptr firstFailure;
    for (const platform::FolderEntry& entry : platform::FileSystem().ListFolder(into))
    {
        if (entry.kind == EntryKind::Directory)
            continue;
        try
        {
            const fs::path original = from / entry.path.filename();
            if (!Exists(original))
            {
                MakeParent(original);
                MoveFileEntry(entry.path, original, nullptr);
                ++movedBack;
            }
            else if (SettleTwin(original, entry.path, log) == Twin::Removed)
            {
                ++removed;
            }
        }
        catch (const std::exception&)
        {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (movedBack != 0)
        log.Info("Moved ", Entries(movedBack), " of ", Quoted(into), " back to ", Quoted(from));
    if (removed != 0)
        log.Info("Removed ", Entries(removed), " of ", Quoted(into), ": ", Quoted(from),
                 " holds the same");
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

void UndoSetAside(const fs::path& original, const fs::path& aside, InstallLog& log)
{
    if (!Exists(aside))
        return;
    if (Exists(original))
    {
        // An empty folder holds nothing to lose; one with the same content makes the entry
        // set aside a copy.
        if (IsEmptyFolder(original))
        {
            GatedRemove(original);
        }
        else if (SameContent(original, aside))
        {
            RemoveTree(aside);
            log.Info("Removed ", Quoted(aside), ": ", Quoted(original), " holds the same");
            return;
        }
        else
        {
            // Whatever stands in the way now is not the run's own (that was taken back
            // before); it is not destroyed to make room.
            throw UndoBlocked("Unable to put back " + Quoted(original) + " from " +
                              Quoted(aside) + ": another " + Quoted(original) +
                              " is in the way, which the installer did not put there. Move it "
                              "elsewhere, then run the installer again.");
        }
    }
    GatedRename(aside, original);
    log.Info("Put back ", Quoted(original));
}

void UndoCreation(const fs::path& entry, InstallLog& log)
{
    if (!Exists(entry))
        return;
    GatedRemove(entry);
    log.Info("Removed ", Quoted(entry));
}

UndoResult UndoFolderCreation(const fs::path& folder, bool failedBefore, InstallLog& log)
{
    if (KindOf(folder) != EntryKind::Directory)
        return UndoResult::Done;
    if (IsEmptyFolder(folder))
    {
        GatedRemove(folder);
        log.Info("Removed directory ", Quoted(folder));
        return UndoResult::Done;
    }
    // What a failed step left in it may still go: the folder waits for it.
    if (failedBefore)
        return UndoResult::Pending;
    log.Warning("Kept the directory ", Quoted(folder),
                ", which the installer created: it holds entries the installer did not put "
                "there.");
    return UndoResult::Done;
}

void UndoEdit(const fs::path& file, const fs::path& copy, InstallLog& log)
{
    // Without the copy there is nothing to restore from: it is only removed after the edit
    // was taken back.
    if (!Exists(copy))
        return;
    if (KindOf(copy) != EntryKind::File)
        throw UndoBlocked("Unable to restore the content of " + Quoted(file) + ": its earlier "
                          "content should be in " + Quoted(copy) +
                          ", which is not a regular file now. Restore the file by hand, then "
                          "remove " + Quoted(copy) + " and run the installer again.");
    const std::string before = ReadBytes(copy);
    if (Exists(file) && ReadBytes(file) == before)
        return;
    WriteBytes(file, before);
    log.Info("Restored the content of ", Quoted(file));
}

} // namespace

UndoResult Undo(const Change& change, bool failedBefore, InstallLog& log)
{
    switch (change.kind)
    {
    case Change::Kind::Moved:
        UndoMove(change.first, change.second, log);
        break;
    case Change::Kind::SetAside:
        UndoSetAside(change.first, change.second, log);
        break;
    case Change::Kind::CreatedFolder:
        return UndoFolderCreation(change.first, failedBefore, log);
    case Change::Kind::CreatedFile:
        UndoCreation(change.first, log);
        break;
    case Change::Kind::Copied:
        UndoCreation(change.second, log);
        break;
    case Change::Kind::Edited:
        UndoEdit(change.first, change.second, log);
        break;
    case Change::Kind::Saved:
        // The run's own copy: nothing the player had, so no line.
        if (Exists(change.second))
            GatedRemove(change.second);
        break;
    case Change::Kind::Filled:
        UndoFill(change.first, change.second, log);
        break;
    case Change::Kind::Leftover:
        // An earlier run's: removed with what this run set aside, never put back.
        break;
    }
    return UndoResult::Done;
}

std::string UndoFailure(const Change& change, const std::string& reason)
{
    const std::string because = " (" + LogText(reason) + ")";
    switch (change.kind)
    {
    case Change::Kind::Moved:
    case Change::Kind::SetAside:
        return "Unable to put back " + Quoted(change.first) + ": it is now at " +
               Quoted(change.second) + because;
    case Change::Kind::CreatedFolder:
    case Change::Kind::CreatedFile:
    case Change::Kind::Leftover:
        return "Unable to remove " + Quoted(change.first) + ", which the installer created" +
               because;
    case Change::Kind::Copied:
    case Change::Kind::Saved:
        return "Unable to remove " + Quoted(change.second) + ", which the installer created" +
               because;
    case Change::Kind::Edited:
        return "Unable to restore the content of " + Quoted(change.first) +
               ": the earlier content is in " + Quoted(change.second) + because;
    case Change::Kind::Filled:
        return "Unable to put back all the entries of " + Quoted(change.first) +
               ": what is left of them is in " + Quoted(change.second) + because;
    }
    return LogText(reason);
}

void CopyContent(const fs::path& from, const fs::path& to) { WriteBytes(to, ReadBytes(from)); }

fs::path AsideName(const fs::path& entry) { return FreeTemporaryName(entry, "aside"); }

namespace
{

// Removes the entry and what it holds, except the links that the system cannot remove as
// themselves (a folder link under Wine) and the folders on the way to them: one such link
// keeps nothing else. Adds the links left to `left`.
void RemoveAllBut(const fs::path& entry, std::vector<fs::path>& left)
{
    const EntryKind kind = KindOf(entry);
    if (kind == EntryKind::Link)
    {
        if (!GatedRemoveLink(entry))
            left.push_back(entry);
        return;
    }
    if (kind == EntryKind::Directory)
    {
        const std::size_t leftBefore = left.size();
        for (const platform::FolderEntry& child : platform::FileSystem().ListFolder(entry))
            RemoveAllBut(child.path, left);
        if (left.size() != leftBefore)
            return;
    }
    GatedRemove(entry);
}

} // namespace

void RemoveTree(const fs::path& entry)
{
    std::vector<fs::path> left;
    RemoveAllBut(entry, left);
    if (left.empty())
        return;
    const bool one = left.size() == 1;
    std::string links;
    for (const fs::path& link : left)
        // Plain text, as every exception's message: the log escapes it where it is written.
        links += (links.empty() ? "" : ", ") + ("\"" + PathText(link) + "\"");
    throw std::runtime_error(
        (one ? "the link " : "the links ") + links +
        (one ? " cannot be removed here without touching what it leads to, so only it and the "
               "folders that hold it are left; remove the link itself by hand"
             : " cannot be removed here without touching what they lead to, so only they and "
               "the folders that hold them are left; remove each link itself by hand") +
        " (in a Linux terminal with rm, in a Windows command prompt with rmdir for a link to a "
        "folder or del for a link to a file), which leaves what it leads to alone");
}

} // namespace velt::detail
