#include "journal/ChangeJournal.h"

#include <algorithm>
#include <optional>
#include <exception>
#include <string>
#include <utility>

#include "files/FileChanges.h"
#include "files/FileMove.h"
#include "files/EntryKinds.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

// The folder itself for a path that ends with a separator ("Game\Bin\").
fs::path WithoutTrailingSeparator(const fs::path& dir)
{
    return dir.has_filename() || !dir.has_parent_path() ? dir : dir.parent_path();
}

} // namespace

ChangeJournal::ChangeJournal(fs::path file, RunPlaces places)
    : m_file(std::move(file), places), m_places(std::move(places))
{
}

ChangeJournal ChangeJournal::Resume(const fs::path& file, JournalContent content)
{
    ChangeJournal journal(file, content.places.value_or(RunPlaces{}));
    journal.m_file = JournalFile::Continue(file, content);
    journal.m_resumed = true;
    journal.m_changes.reserve(content.changes.size());
    for (const Change& change : content.changes)
        journal.m_changes.emplace_back(change.kind, change.first, change.second);
    journal.m_undone = std::move(content.undone);
    journal.m_settling = content.settling;
    return journal;
}

ChangeJournal::StoredChange::StoredChange(Change::Kind kind, const fs::path& first,
                                          const fs::path& second)
    : kind(kind), first(first.native()), second(second.native())
{
}

Change ChangeJournal::StoredChange::Restored() const { return {kind, first, second}; }

void ChangeJournal::Record(Change::Kind kind, const fs::path& first, const fs::path& second)
{
    m_file.AppendChange(kind, first, second);
    m_changes.emplace_back(kind, first, second);
}

void ChangeJournal::SetAside(const fs::path& entry)
{
    const fs::path aside = AsideName(entry);
    Record(Change::Kind::SetAside, entry, aside);
    GatedRename(entry, aside);
}

void ChangeJournal::Move(const fs::path& from, const fs::path& to)
{
    Record(Change::Kind::Moved, from, to);
    MoveFileEntry(from, to, this);
}

bool ChangeJournal::CreateFolders(const fs::path& dir)
{
    // The missing levels, deepest first; an existing one ends the walk, as it ends
    // create_directories (which follows a link there).
    std::vector<fs::path> missing;
    for (fs::path level = WithoutTrailingSeparator(dir); !level.empty() && !EntryExists(level);
         level = level.parent_path())
    {
        missing.push_back(level);
        if (level == level.parent_path())
            break;
    }
    for (auto level = missing.rbegin(); level != missing.rend(); ++level)
    {
        Record(Change::Kind::CreatedFolder, *level);
        GatedCreateFolder(*level);
    }
    return !missing.empty();
}

void ChangeJournal::WillFill(const fs::path& from, const fs::path& into)
{
    Record(Change::Kind::Filled, from, into);
}

void ChangeJournal::MoveIntoFilled(const fs::path& from, const fs::path& to)
{
    MoveFileEntry(from, to, this);
}

void ChangeJournal::WillCopy(const fs::path& from, const fs::path& to)
{
    Record(Change::Kind::Copied, from, to);
}

void ChangeJournal::WillCreate(const fs::path& file)
{
    Record(Change::Kind::CreatedFile, file);
}

void ChangeJournal::WillEdit(const fs::path& file)
{
    fs::path copy;
    for (auto change = m_changes.rbegin(); change != m_changes.rend() && copy.empty(); ++change)
        if (change->kind == Change::Kind::Copied && fs::path(change->first) == file)
            copy = change->second;
    if (copy.empty())
    {
        // Named after the file with its stream separator left out: the copy is a file of its
        // own. Copied by content, which reaches a stream where a file copy may not.
        std::string name = PathText(file.filename());
        std::replace(name.begin(), name.end(), ':', '-');
        copy = AsideName(file.parent_path() / PathFromText(name));
        Record(Change::Kind::Saved, file, copy);
        CopyContent(file, copy);
    }
    Record(Change::Kind::Edited, file, copy);
}

void ChangeJournal::RemoveKeepingContent(const fs::path& file)
{
    WillEdit(file);
    GatedRemove(file);
}

void ChangeJournal::Checkpoint()
{
    if (m_file.Started())
        m_file.Sync();
}

void ChangeJournal::InheritLeftovers(const std::vector<fs::path>& leftovers)
{
    for (const fs::path& leftover : leftovers)
        Record(Change::Kind::Leftover, leftover);
}

bool ChangeJournal::HasChanges() const
{
    return std::any_of(m_changes.begin(), m_changes.end(), [](const StoredChange& change) {
        return change.kind != Change::Kind::Leftover;
    });
}

std::optional<std::string> ChangeJournal::ReachesThroughLink(const Change& change) const
{
    // This run's own changes were made through whatever the disk holds, and are taken back
    // the same way; what a journal read back names, and leftovers it passed on, are not.
    if (!m_resumed && change.kind != Change::Kind::Leftover)
        return std::nullopt;
    for (const fs::path& path : {change.first, change.second})
    {
        if (path.empty())
            continue;
        if (const std::optional<fs::path> link = LinkOnTheWay(m_places, path))
            return "\"" + LogPath(*link) + "\" is a link or junction now, which the installer "
                   "does not follow. Replace it with the folder it stands for, then run the "
                   "installer again.";
    }
    // The earlier content is written into the file itself, never through a link to elsewhere.
    if (change.kind == Change::Kind::Edited && KindOf(change.first) == EntryKind::Link)
        return "\"" + LogPath(change.first) + "\" is a link now; the installer does not write "
               "through it. Restore the file's content from \"" + LogPath(change.second) +
               "\" by hand, then remove that copy and run the installer again.";
    return std::nullopt;
}

std::vector<fs::path> ChangeJournal::RemoveSetAside(InstallLog& log, bool announce)
{
    std::vector<fs::path> left;
    for (const StoredChange& stored : m_changes)
    {
        const bool setAside =
            stored.kind == Change::Kind::SetAside || stored.kind == Change::Kind::Saved;
        if (!setAside && stored.kind != Change::Kind::Leftover)
            continue;
        const Change change = stored.Restored();
        const fs::path& entry = setAside ? change.second : change.first;
        try
        {
            if (!EntryExists(entry))
                continue;
            if (const std::optional<std::string> refusal =
                    ReachesThroughLink({stored.kind, entry, {}}))
            {
                log.Warning("Leaving \"", LogPath(entry), "\": ", *refusal);
                left.push_back(entry);
                continue;
            }
            RemoveTree(entry);
            if (announce)
                log.Info("Removed \"", LogPath(entry), "\"");
        }
        catch (const std::exception& failure)
        {
            log.Warning("Unable to remove \"", LogPath(entry), "\" (", LogText(failure.what()),
                        "); it is no longer needed and can be deleted by hand. The next run of "
                        "the installer tries again.");
            left.push_back(entry);
        }
    }
    return left;
}

void ChangeJournal::RemoveFile(InstallLog& log)
{
    try
    {
        m_file.Remove();
    }
    catch (const std::exception& failure)
    {
        log.Warning("Unable to remove \"", LogPath(m_file.Path()), "\" (", LogText(failure.what()),
                    "); it is no longer needed and can be deleted by hand");
    }
}

void ChangeJournal::Settle(InstallLog& log)
{
    if (!m_file.Started())
        return;
    m_file.AppendSettling();
    m_settling = true;
    // What is left stays recorded, for the next run to remove.
    if (RemoveSetAside(log, false).empty())
        RemoveFile(log);
}

std::vector<fs::path> ChangeJournal::FinishSettling(InstallLog& log)
{
    std::vector<fs::path> left = RemoveSetAside(log, true);
    RemoveFile(log);
    return left;
}

ChangeJournal::TakeBackResult ChangeJournal::TakeBack(InstallLog& log)
{
    TakeBackResult result;
    for (std::size_t position = m_changes.size(); position-- > 0;)
    {
        if (m_undone.count(position) != 0)
            continue;
        const Change change = m_changes[position].Restored();
        try
        {
            if (const std::optional<std::string> refusal = ReachesThroughLink(change))
                throw UndoBlocked("Unable to put back what the interrupted run changed at \"" +
                                  LogPath(change.first) + "\": " + *refusal);
            if (Undo(change, !result.complete, log) == UndoResult::Pending)
                continue;
        }
        catch (const UndoBlocked& blocked)
        {
            log.Error(blocked.what());
            result.complete = false;
            continue;
        }
        catch (const std::exception& failure)
        {
            log.Error(UndoFailure(change, failure.what()));
            result.complete = false;
            continue;
        }
        m_undone.insert(position);
        try
        {
            // Spares the next run the work if this one ends while taking back; taking a
            // change back twice is harmless, so a mark that cannot be written costs nothing.
            m_file.AppendUndone(position);
        }
        catch (const std::exception&)
        {
        }
    }
    if (!result.complete || !m_file.Started())
        return result;
    // The run is back where it began; only an earlier run's leftovers may remain, and the
    // journal stays for the next run to remove them.
    if (!RemoveSetAside(log, false).empty())
    {
        try
        {
            m_file.AppendSettling();
            return result;
        }
        catch (const std::exception&)
        {
        }
    }
    RemoveFile(log);
    return result;
}

} // namespace velt::detail
