/*
 * Builds the new state of targets under their ".velt-new" names, leaving the live entries
 * untouched until the swap renames the staged ones into place. StageMove brings in a package entry
 * and hands folders to StageChildren, which merges them level by level into what is already
 * staged. CopyFolder duplicates a tree inside one folder. Both place files through PlaceFile, and
 * Flush writes the result out, which has to happen before the swap relies on it.
 */
#include "staging/StagedTree.h"

#include "files/EntryKinds.h"
#include "files/ToolNames.h"

namespace fs = std::filesystem;

namespace velt::detail
{

StagedTree::StagedTree(RunFolders& folders, InstallLog& log) : m_folders(folders), m_log(log) {}

// A link is tried first because it needs no second copy of the data; a false result falls back to
// copying. After a link both names stand for one file, so a staged file must be replaced, not
// written into, or its source changes too.
void StagedTree::PlaceFile(platform::AnchoredFolder& source, const fs::path& from,
                           platform::AnchoredFolder& into, const fs::path& to)
{
    if (!into.LinkFileFrom(source, from, to))
        into.CopyFileFrom(source, from, to);
}

// Copies depth first. The destination must not lie inside the source: it is created before the
// source is listed, so the copy would descend into itself without end. An exception leaves the
// part copied so far under the destination.
void StagedTree::CopyFolder(platform::AnchoredFolder& folder, const fs::path& from,
                            const fs::path& to)
{
    folder.CreateFolder(to);
    for (const platform::FolderEntry& child : folder.List(from))
    {
        const fs::path name = child.path.filename();
        switch (child.kind)
        {
        case EntryKind::Directory: CopyFolder(folder, from / name, to / name); break;
        case EntryKind::File: PlaceFile(folder, from / name, folder, to / name); break;
        // A link is copied as a link and not followed, so nothing outside the tree is pulled in.
        // If that cannot be done the copy stops rather than dropping the entry.
        case EntryKind::Link:
            if (!folder.CopyLinkFrom(folder, from / name, to / name))
                throw InstallError("Unable to keep the link \"" +
                                   PathText(fs::path(folder.Path()) / from / name) +
                                   "\": this system cannot copy it as a link. Move it out of "
                                   "the folder, then start the installer again.");
            break;
        case EntryKind::Other:
        case EntryKind::Missing:
            throw InstallError("\"" + PathText(fs::path(folder.Path()) / from / name) +
                               "\" is a pipe, device or socket, which the installer cannot "
                               "keep. Move it out of the folder, then start the installer "
                               "again.");
        }
    }
}

// Despite the log's wording nothing is moved: the package keeps its entry and the target's own
// name is not touched. The log shows the final path, not the staged one.
void StagedTree::StageMove(platform::AnchoredFolder& package, const fs::path& packageDir,
                           const fs::path& entry, Place place, const fs::path& name)
{
    platform::AnchoredFolder& into = m_folders.Require(place);
    const fs::path shown = m_folders.PathOf(place, name);
    const fs::path staged = WithSuffix(name, NewSuffix);
    m_log.Info("Moving \"", LogPath(packageDir / entry), "\" to \"", LogPath(shown), "\"");
    if (m_folders.TakeCreated(place))
        m_log.Info("Created directory \"", LogPath(m_folders.PathOf(place, {})), "\"");
    if (package.KindOf(entry) != EntryKind::Directory)
    {
        // Looks at the live name, since that file is the one the swap will replace.
        if (into.KindOf(name) != EntryKind::Missing)
            m_log.Warning("Replacing file \"", LogPath(shown), "\"...");
        PlaceFile(package, entry, into, staged);
        m_log.AdvanceProgress();
        return;
    }
    m_log.Info("Recursively renaming directory \"", LogPath(packageDir / entry), "\"...");
    // The staged folder may already hold entries from an earlier step; the package is then merged
    // over them, and entries it does not contain stay.
    const bool existed = into.KindOf(staged) == EntryKind::Directory;
    if (!existed)
        into.CreateFolder(staged);
    StageChildren(package, packageDir, entry, into, staged, shown, existed);
}

void StagedTree::StageChildren(platform::AnchoredFolder& package, const fs::path& packageDir,
                               const fs::path& from, platform::AnchoredFolder& into,
                               const fs::path& staged, const fs::path& shown, bool existed)
{
    bool first = true;
    for (const platform::FolderEntry& child : package.List(from))
    {
        const fs::path name = child.path.filename();
        m_log.Info("Moving \"", LogPath(packageDir / from / name), "\" to \"",
                   LogPath(shown / name), "\"");
        // Logged after the first child's line and only for a new folder, so an empty folder gets
        // no such line.
        if (first && !existed)
            m_log.Info("Created directory \"", LogPath(shown), "\"");
        first = false;
        if (child.kind == EntryKind::Directory)
        {
            m_log.Info("Recursively renaming directory \"", LogPath(packageDir / from / name),
                       "\"...");
            // Worked out anew at each level: inside an existing folder a new subfolder starts
            // empty, and its files skip the check for something to replace.
            const bool childExisted = into.KindOf(staged / name) == EntryKind::Directory;
            if (!childExisted)
                into.CreateFolder(staged / name);
            StageChildren(package, packageDir, from / name, into, staged / name, shown / name,
                          childExisted);
            continue;
        }
        // A folder this run made holds nothing it did not put there.
        if (existed && into.KindOf(staged / name) != EntryKind::Missing)
        {
            m_log.Warning("Replacing file \"", LogPath(shown / name), "\"...");
            // The old entry must go before the new one is placed. If it is linked to a live file,
            // only the staged name is removed and the live file keeps its content.
            into.RemoveTree(staged / name);
        }
        PlaceFile(package, from / name, into, staged / name);
        m_log.AdvanceProgress();
    }
}

void StagedTree::Flush()
{
    for (const Place place : AllPlaces)
        if (platform::AnchoredFolder* folder = m_folders.Folder(place))
            folder->FlushVolume();
}

} // namespace velt::detail
