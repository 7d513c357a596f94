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

#include "files/ChangeRecorder.h"
#include "journal/Change.h"
#include "journal/JournalFile.h"
#include "journal/JournalPlaces.h"

class InstallLog;

namespace velt::detail
{

class ChangeJournal : public ChangeRecorder
{
public:
    // A new run's journal, kept in `file` from its first change on; its heading names the
    // run's places.
    ChangeJournal(std::filesystem::path file, RunPlaces places);
    // The journal an earlier run left in `file`, whose content was read and checked. Acting
    // on it, nothing is reached through a link or junction on the way to an entry.
    static ChangeJournal Resume(const std::filesystem::path& file, JournalContent content);

    ChangeJournal(ChangeJournal&&) = default;
    ChangeJournal& operator=(ChangeJournal&&) = default;

    // The changes (see ChangeRecorder). Each is recorded first, then made; a change that fails
    // leaves a record that taking back finds nothing to do for.
    void SetAside(const std::filesystem::path& entry) override;
    void Move(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool CreateFolders(const std::filesystem::path& dir) override;
    void WillFill(const std::filesystem::path& from, const std::filesystem::path& into) override;
    void MoveIntoFilled(const std::filesystem::path& from,
                        const std::filesystem::path& to) override;
    void WillCopy(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void WillCreate(const std::filesystem::path& file) override;
    void WillEdit(const std::filesystem::path& file) override;
    void RemoveKeepingContent(const std::filesystem::path& file) override;
    void Checkpoint() override;

    // Records entries that an earlier run set aside and could not remove, so that this run
    // removes them at its end, whatever its outcome.
    void InheritLeftovers(const std::vector<std::filesystem::path>& leftovers);

    // True when the run has changed something (or begun to), leftovers aside.
    bool HasChanges() const;
    const std::filesystem::path& FilePath() const { return m_file.Path(); }
    bool IsSettling() const { return m_settling; }

    // After the last step succeeded: marks the run as done, then removes what was set aside.
    // What cannot be removed is left with a Warning that names it, and the journal stays for
    // the next run to try again. Throws only when the mark cannot be written, before anything
    // is removed: the run can still be taken back then.
    void Settle(InstallLog& log);
    // For the journal of a run that was interrupted while settling: removes what is left, and
    // the file. Returns what could not be removed, which the next journal takes over.
    std::vector<std::filesystem::path> FinishSettling(InstallLog& log);

    struct TakeBackResult
    {
        // Every change is taken back; the journal's file is removed (or kept only for
        // leftovers). Otherwise it stays for the next run to try again.
        bool complete = true;
    };
    // Takes back every change in reverse order, one Info line per change taken back and an
    // Error line for each that cannot be, naming what is in the way and what to do; goes on
    // with the rest.
    TakeBackResult TakeBack(InstallLog& log);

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
    // Removes what was set aside and the leftovers; returns what could not be removed.
    std::vector<std::filesystem::path> RemoveSetAside(InstallLog& log, bool announce);
    void RemoveFile(InstallLog& log);
    // For a journal read back: the Error text when acting on the change would reach through a
    // link, or write through one.
    std::optional<std::string> ReachesThroughLink(const Change& change) const;

    JournalFile m_file;
    RunPlaces m_places;
    bool m_resumed = false;
    std::vector<StoredChange> m_changes;
    std::set<std::size_t> m_undone;
    bool m_settling = false;
};

} // namespace velt::detail
