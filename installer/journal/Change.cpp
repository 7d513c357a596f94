#include "journal/Change.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "files/FileChanges.h"
#include "files/FileMove.h"
#include "files/FileOperations.h"
#include "files/ReplacementFile.h"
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

std::optional<std::string> UndoMove(const fs::path& from, const fs::path& to)
{
    if (!Exists(to))
        return std::nullopt;
    // Both there: a move across file systems stopped after the copy was in place; the source
    // is still whole.
    if (Exists(from))
        RemoveTree(to);
    else
        MoveFileEntry(to, from);
    return "Moved " + Quoted(to) + " back to " + Quoted(from);
}

// The folder was the run's own: whatever is in it (folders aside, which hold entries of their
// own records) came from `from`. Every entry is tried, so one that cannot move back keeps no
// other from it; the first failure is reported after the rest.
std::optional<std::string> UndoFill(const fs::path& from, const fs::path& into)
{
    if (KindOf(into) != EntryKind::Directory)
        return std::nullopt;
    std::size_t movedBack = 0;
    std::exception_ptr firstFailure;
    for (const platform::FolderEntry& entry : platform::FileSystem().ListFolder(into))
    {
        if (entry.kind == EntryKind::Directory)
            continue;
        try
        {
            const fs::path original = from / entry.path.filename();
            // Both there: a move across file systems stopped after the copy was in place;
            // the source is still whole.
            if (Exists(original))
                RemoveTree(entry.path);
            else
                MoveFileEntry(entry.path, original);
            ++movedBack;
        }
        catch (const std::exception&)
        {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
    if (movedBack == 0)
        return std::nullopt;
    return "Moved " + std::to_string(movedBack) + (movedBack == 1 ? " entry" : " entries") +
           " of " + Quoted(into) + " back to " + Quoted(from);
}

std::optional<std::string> UndoSetAside(const fs::path& original, const fs::path& aside)
{
    if (!Exists(aside))
        return std::nullopt;
    // Whatever stands in the way now is not the run's own (that was taken back before); it
    // is not destroyed to make room.
    if (Exists(original))
        throw fs::filesystem_error("another entry is in the way", aside, original,
                                   std::make_error_code(std::errc::file_exists));
    GatedRename(aside, original);
    return "Put back " + Quoted(original);
}

std::optional<std::string> UndoCreation(const fs::path& entry)
{
    if (!Exists(entry))
        return std::nullopt;
    GatedRemove(entry);
    return "Removed " + Quoted(entry);
}

std::optional<std::string> UndoEdit(const fs::path& file, const fs::path& copy)
{
    // Without the copy there is nothing to restore from: it is only removed after the edit
    // was taken back.
    if (!Exists(copy))
        return std::nullopt;
    const std::string before = ReadBytes(copy);
    if (Exists(file) && ReadBytes(file) == before)
        return std::nullopt;
    WriteBytes(file, before);
    return "Restored the content of " + Quoted(file);
}

} // namespace

std::optional<std::string> Undo(const Change& change)
{
    switch (change.kind)
    {
    case Change::Kind::Moved:
        return UndoMove(change.first, change.second);
    case Change::Kind::SetAside:
        return UndoSetAside(change.first, change.second);
    case Change::Kind::CreatedFolder:
        // A folder that holds something now is no longer the run's alone.
        if (!IsEmptyFolder(change.first))
            return std::nullopt;
        GatedRemove(change.first);
        return "Removed directory " + Quoted(change.first);
    case Change::Kind::CreatedFile:
        return UndoCreation(change.first);
    case Change::Kind::Copied:
        return UndoCreation(change.second);
    case Change::Kind::Edited:
        return UndoEdit(change.first, change.second);
    case Change::Kind::Saved:
        // The run's own copy: nothing the player had, so no line.
        if (Exists(change.second))
            GatedRemove(change.second);
        return std::nullopt;
    case Change::Kind::Filled:
        return UndoFill(change.first, change.second);
    }
    return std::nullopt;
}

std::string UndoFailure(const Change& change, const std::string& reason)
{
    switch (change.kind)
    {
    case Change::Kind::Moved:
        return "Unable to put back " + Quoted(change.first) + ": it is now at " +
               Quoted(change.second) + " (" + reason + ")";
    case Change::Kind::SetAside:
        return "Unable to put back " + Quoted(change.first) + ": it is now at " +
               Quoted(change.second) + " (" + reason + ")";
    case Change::Kind::CreatedFolder:
    case Change::Kind::CreatedFile:
        return "Unable to remove " + Quoted(change.first) + ", which the installer created (" +
               reason + ")";
    case Change::Kind::Copied:
    case Change::Kind::Saved:
        return "Unable to remove " + Quoted(change.second) + ", which the installer created (" +
               reason + ")";
    case Change::Kind::Edited:
        return "Unable to restore the content of " + Quoted(change.first) +
               ": the earlier content is in " + Quoted(change.second) + " (" + reason + ")";
    case Change::Kind::Filled:
        return "Unable to put back all the entries of " + Quoted(change.first) +
               ": what is left of them is in " + Quoted(change.second) + " (" + reason + ")";
    }
    return reason;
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
        links += (links.empty() ? "" : ", ") + Quoted(link);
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
