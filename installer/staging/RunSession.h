// One run from its start to its end: the machine's run lock, the run's folders opened once,
// and what an earlier run that did not finish left, put right before anything else.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/AnchoredFolder.h"
#include "staging/RunFolders.h"
#include "staging/RunState.h"
#include "velt/Installer.h"

namespace velt::detail
{

class RunSession
{
public:
    // Touches nothing yet.
    RunSession(const std::filesystem::path& installDir, const std::filesystem::path& documentsDir,
               InstallFlags flags, std::string_view procedure);

    // A real run takes the machine's lock (another run working: an Error line and RunRefused,
    // nothing changed) and puts right what an interrupted run left; a simulation only asks
    // whether another run works, and says what it would put right. Returns what was found.
    std::optional<Interrupted> Begin(InstallLog& log, const OptionsRestager& restageOptions);
    // True when putting right an earlier run changed something on the disk.
    bool RecoveryChangedDisk() const { return m_recoveryChangedDisk; }

    // The run's folders, opened by Begin; PrepareFolders creates the missing ones.
    RunFolders& Folders() { return m_folders; }
    void PrepareFolders() { m_folders.Open(true); }

    // The staging phase's start and the swap: each marks the phase first.
    void StartStaging();
    void SwapIn(const OptionsRestager& restageOptions, InstallLog& log);
    // The run is through: the markers go, unless something is left for the next run to remove
    // (what the clean-up could not, or `leftForNextRun`).
    void Finish(bool leftForNextRun = false);
    // Takes back a run that failed while staging; a run that failed while swapping is left for
    // the next run to finish (its marker says so).
    void TakeBack(InstallLog& log);

private:
    InstallFlags m_flags;
    std::string_view m_procedure;
    RunFolders m_folders;
    std::unique_ptr<platform::MachineLock> m_lock;
    bool m_recoveryChangedDisk = false;
    bool m_cleanedUp = true;
    std::optional<Phase> m_phase;
};

} // namespace velt::detail
