// The journal of a real run: every change the file operations make, in order, each recorded
// before it is made and each knowing how to take itself back. Nothing the run replaces or
// removes is destroyed while it goes on: it is set aside under a temporary name beside itself
// and only removed once the last step has succeeded. A failed run is taken back in reverse
// order; a run the process did not survive is taken back by the next, from the journal's file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <set>
#include <vector>

#include "journal/Change.h"
#include "journal/JournalFile.h"

class InstallLog;

namespace velt::detail
{

class ChangeJournal
{
public:
    // A new run's journal, kept in `file` from its first change on.
    explicit ChangeJournal(std::filesystem::path file);
    // The journal an earlier run left in `file`.
    static ChangeJournal Resume(const std::filesystem::path& file);

    ChangeJournal(ChangeJournal&&) = default;
    ChangeJournal& operator=(ChangeJournal&&) = default;

    // The changes. Each is recorded first, then made; a change that fails leaves a record
    // that taking back finds nothing to do for.

    // Renames the entry to a free temporary name beside it.
    void SetAside(const std::filesystem::path& entry);
    // Moves a file or a link (as itself) to a free place.
    void Move(const std::filesystem::path& from, const std::filesystem::path& to);
    // Creates the folder and its missing ancestors; true when it created any.
    bool CreateFolders(const std::filesystem::path& dir);
    // Records that entries of the folder `from` are about to be moved, each under its own
    // name, into `into`, a folder this run has just created and into which nothing else
    // comes; the moves themselves (MoveIntoFilled) need no record of their own.
    void WillFill(const std::filesystem::path& from, const std::filesystem::path& into);
    // Moves a file or a link (as itself) of the folder recorded with WillFill into its new
    // folder.
    void MoveIntoFilled(const std::filesystem::path& from, const std::filesystem::path& to);
    // Records that the caller is about to copy a file to a free place.
    void WillCopy(const std::filesystem::path& from, const std::filesystem::path& to);
    // Records that the caller is about to write a new file where nothing is now.
    void WillCreate(const std::filesystem::path& file);
    // Records that the caller is about to change the file's content, with a copy of the
    // content before: the copy this run made of it last (its backup), or one of its own.
    void WillEdit(const std::filesystem::path& file);
    // Removes a file that cannot be set aside by a rename (on NTFS a stream of another file,
    // such as a download mark), keeping a copy of its content to write back.
    void RemoveKeepingContent(const std::filesystem::path& file);

    // True when the run has changed something (or begun to).
    bool HasChanges() const { return !m_changes.empty(); }
    const std::filesystem::path& FilePath() const { return m_file.Path(); }
    bool IsSettling() const { return m_settling; }

    // After the last step succeeded: marks the run as done, then removes what was set aside.
    // What cannot be removed is left with a Warning that names it. Throws only when the mark
    // cannot be written, before anything is removed: the run can still be taken back then.
    void Settle(InstallLog& log);
    // For the journal of a run that was interrupted while settling: removes what is left.
    void FinishSettling(InstallLog& log);
    // Takes back every change in reverse order, one Info line per change taken back and an
    // Error line for each that cannot be, naming where the entry now is; goes on with the
    // rest. True when everything was taken back; the journal's file is then removed, else it
    // stays for the next run to try again.
    bool TakeBack(InstallLog& log);

private:
    // A change as kept in memory: a run that moves many thousands of files keeps one each,
    // and a path's text alone is a fraction of the path object's size.
    struct StoredChange
    {
        Change::Kind kind;
        std::filesystem::path::string_type first;
        std::filesystem::path::string_type second;

        StoredChange(Change::Kind kind, const std::filesystem::path& first,
                     const std::filesystem::path& second);
        Change Restored() const;
    };

    void Record(Change::Kind kind, const std::filesystem::path& first,
                const std::filesystem::path& second = {});
    void RemoveSetAside(InstallLog& log, bool announce);
    void RemoveFile(InstallLog& log);

    JournalFile m_file;
    std::vector<StoredChange> m_changes;
    std::set<std::size_t> m_undone;
    bool m_settling = false;
};

// The journal of the run in progress, or nothing outside a real run. The file operations
// record into it.
ChangeJournal* CurrentJournal();

// Makes a journal the current one for its scope (nothing: no journal, as while taking back).
class ScopedJournal
{
public:
    explicit ScopedJournal(ChangeJournal* journal);
    ~ScopedJournal();

    ScopedJournal(const ScopedJournal&) = delete;
    ScopedJournal& operator=(const ScopedJournal&) = delete;

private:
    ChangeJournal* m_previous;
};

// For the settings files: a file about to be written anew (what is there is set aside first)
// and a file about to be edited. Outside a real run they only pass the change gate.
void PrepareToWrite(const std::filesystem::path& file);
void PrepareToEdit(const std::filesystem::path& file);

} // namespace velt::detail
