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

class InstallLog;

namespace velt::detail
{

class ChangeJournal : public ChangeRecorder
{
public:
    // A new run's journal, kept in `file` from its first change on.
    explicit ChangeJournal(std::filesystem::path file);
    // The journal an earlier run left in `file`.
    static ChangeJournal Resume(const std::filesystem::path& file);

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

} // namespace velt::detail
