// What makes a run of InstallMod or UninstallMod all or nothing: one run at a time on the same
// folders, the leftovers of a run the process did not survive put right (once its journal has
// been checked to act only on this run's places), the run's own journal kept, and at the end
// either settled or taken back.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "journal/ChangeJournal.h"
#include "journal/JournalPlaces.h"
#include "platform/DurableFiles.h"
#include "velt/Installer.h"

namespace velt::detail
{

class RunJournal
{
public:
    using Procedure = velt::detail::Procedure;

    // Touches nothing yet.
    RunJournal(std::filesystem::path packageDir, std::filesystem::path installDir,
               std::filesystem::path documentsDir, InstallFlags flags, Procedure procedure);

    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    // Takes the lock that keeps runs on these folders one at a time, then puts right what an
    // earlier run that the process did not survive left, as its journal says, and logs it.
    // Throws RunRefused, with an Error line that says why and what to do, when another run
    // holds the lock, when a journal cannot be used, or when not all of it could be put right.
    // Then, for a real run, opens the run's own journal. A simulation only asks whether another
    // run holds the lock, and only warns about a journal it finds.
    void Begin(InstallLog& log);
    // True when putting right an earlier run changed something on the disk.
    bool RecoveryChangedDisk() const { return m_recoveryChangedDisk; }
    // What the run's file operations record into: nothing for a simulation.
    ChangeRecorder* Recorder() { return m_journal ? &*m_journal : nullptr; }
    // The run succeeded: what was set aside goes.
    void Settle(InstallLog& log);
    // The run failed: everything it changed is taken back, and the log says so.
    void TakeBack(InstallLog& log);

    // The folder the run keeps its journal and its lock in: beside the targets, the documents
    // directory, or where that is no folder, the game's executable folder.
    std::optional<std::filesystem::path> JournalHome() const;

private:
    void PutRight(const std::filesystem::path& file, InstallLog& log);
    [[noreturn]] void Reject(const std::filesystem::path& file, const std::string& reason,
                             InstallLog& log);
    RunPlaces Places() const;

    std::filesystem::path m_packageDir;
    std::filesystem::path m_installDir;
    std::filesystem::path m_documentsDir;
    InstallFlags m_flags;
    Procedure m_procedure;
    std::unique_ptr<platform::RunLock> m_lock;
    bool m_recoveryChangedDisk = false;
    std::vector<std::filesystem::path> m_leftovers;
    std::optional<ChangeJournal> m_journal;
};

} // namespace velt::detail
