#include "journal/ChangeJournal.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "files/FileChanges.h"
#include "files/FileMove.h"
#include "files/FileOperations.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

ChangeJournal*& CurrentSlot()
{
    static ChangeJournal* current = nullptr;
    return current;
}

// The folder itself for a path that ends with a separator ("Game\Bin\").
fs::path WithoutTrailingSeparator(const fs::path& dir)
{
    return dir.has_filename() || !dir.has_parent_path() ? dir : dir.parent_path();
}

} // namespace

ChangeJournal::ChangeJournal(fs::path file) : m_file(std::move(file)) {}

ChangeJournal ChangeJournal::Resume(const fs::path& file)
{
    JournalContent content = JournalFile::Read(file);
    ChangeJournal journal(file);
    journal.m_file = JournalFile::Continue(file);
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
    MoveFileEntry(from, to);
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
    MoveFileEntry(from, to);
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

void ChangeJournal::RemoveSetAside(InstallLog& log, bool announce)
{
    ScopedJournal none(nullptr);
    for (const StoredChange& stored : m_changes)
    {
        if (stored.kind != Change::Kind::SetAside && stored.kind != Change::Kind::Saved)
            continue;
        const Change change = stored.Restored();
        try
        {
            if (!EntryExists(change.second))
                continue;
            RemoveTree(change.second);
            if (announce)
                log.Info("Removed \"", LogPath(change.second), "\"");
        }
        catch (const std::exception& failure)
        {
            log.Warning("Unable to remove \"", LogPath(change.second), "\" (", failure.what(),
                        "); it is no longer needed and can be deleted by hand");
        }
    }
}

void ChangeJournal::RemoveFile(InstallLog& log)
{
    try
    {
        m_file.Remove();
    }
    catch (const std::exception& failure)
    {
        log.Warning("Unable to remove \"", LogPath(m_file.Path()), "\" (", failure.what(),
                    "); it is no longer needed and can be deleted by hand");
    }
}

void ChangeJournal::Settle(InstallLog& log)
{
    if (!m_file.Started())
        return;
    m_file.AppendSettling();
    m_settling = true;
    RemoveSetAside(log, false);
    RemoveFile(log);
}

void ChangeJournal::FinishSettling(InstallLog& log)
{
    RemoveSetAside(log, true);
    RemoveFile(log);
}

bool ChangeJournal::TakeBack(InstallLog& log)
{
    // Taking back makes changes of its own, which are not recorded as the run's.
    ScopedJournal none(nullptr);
    bool complete = true;
    for (std::size_t position = m_changes.size(); position-- > 0;)
    {
        if (m_undone.count(position) != 0)
            continue;
        const Change change = m_changes[position].Restored();
        try
        {
            if (const std::optional<std::string> line = Undo(change))
                log.Info(*line);
        }
        catch (const std::exception& failure)
        {
            log.Error(UndoFailure(change, failure.what()));
            complete = false;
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
    if (complete && m_file.Started())
        RemoveFile(log);
    return complete;
}

ChangeJournal* CurrentJournal() { return CurrentSlot(); }

ScopedJournal::ScopedJournal(ChangeJournal* journal)
    : m_previous(std::exchange(CurrentSlot(), journal))
{
}

ScopedJournal::~ScopedJournal() { CurrentSlot() = m_previous; }

void PrepareToWrite(const fs::path& file)
{
    if (ChangeJournal* journal = CurrentJournal())
    {
        if (EntryExists(file))
            journal->SetAside(file);
        journal->WillCreate(file);
    }
    BeforeWriting(file);
}

void PrepareToEdit(const fs::path& file)
{
    if (ChangeJournal* journal = CurrentJournal())
        journal->WillEdit(file);
    BeforeWriting(file);
}

} // namespace velt::detail
