// What makes a run of InstallMod or UninstallMod all or nothing: the running game caught
// before any change, the leftovers of a run the process did not survive put right, the run's
// own journal kept, and at the end either settled or taken back.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "journal/ChangeJournal.h"
#include "velt/Installer.h"

namespace velt::detail
{

class RunJournal
{
public:
    enum class Procedure
    {
        Installation,
        Uninstallation,
    };

    // Touches nothing yet.
    RunJournal(std::filesystem::path installDir, std::filesystem::path documentsDir,
               InstallFlags flags, Procedure procedure);

    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    // Puts right what earlier runs that the process did not survive left, as their journals
    // say, and logs it; throws InstallError when not all of it could be put right. Then, for a
    // real run, opens the run's own journal, which Recorder() hands to the file operations. A simulation only warns about a journal it finds.
    void Begin(InstallLog& log);
    // What the run's file operations record into: nothing for a simulation.
    ChangeRecorder* Recorder() { return m_journal ? &*m_journal : nullptr; }
    // The run succeeded: what was set aside goes.
    void Settle(InstallLog& log);
    // The run failed: everything it changed is taken back, and the log says so.
    void TakeBack(InstallLog& log);

    // The folders a run keeps its journal in, in the order they are chosen.
    std::vector<std::filesystem::path> JournalPlaces() const;

private:
    std::filesystem::path m_installDir;
    std::filesystem::path m_documentsDir;
    InstallFlags m_flags;
    Procedure m_procedure;
    std::optional<ChangeJournal> m_journal;
};

} // namespace velt::detail
