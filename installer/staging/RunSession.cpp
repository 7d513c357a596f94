/*
 * Drives one run against the disk: take the lock, put right what an earlier run left, mark
 * staging, swap, then drop the markers. The order is Begin, StartStaging, SwapIn and Finish, with
 * TakeBack when a step fails. m_phase ties them together: it is empty outside the staging and
 * swapping phases, and its value decides whether TakeBack rolls back or leaves the work to the
 * next run. The disk work itself is done by the RunState functions on m_folders. Two free
 * functions at the end answer questions about the machine's state without starting a run.
 */
#include "staging/RunSession.h"

#include <exception>

#include "checks/RunRefused.h"

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

constexpr const char* AnotherRun = "Another run of the installer is working on these folders";

bool Simulating(InstallFlags flags) { return (flags & Simulate) != 0; }

[[noreturn]] void RefuseAnotherRun(InstallLog& log)
{
    log.Error(AnotherRun, ". Wait until it has finished, then run the installer again. Nothing "
                          "was changed.");
    throw RunRefused(AnotherRun);
}

} // namespace

// The procedure is held as a view, so its text must outlive the session: MarkPhase still reads it
// in SwapIn.
RunSession::RunSession(const fs::path& installDir, const fs::path& documentsDir,
                       InstallFlags flags, std::string_view procedure)
    : m_flags(flags), m_procedure(procedure), m_folders(installDir, documentsDir)
{
}

std::optional<Interrupted> RunSession::Begin(InstallLog& log,
                                             const OptionsRestager& restageOptions)
{
    if (Simulating(m_flags))
    {
        // A simulation changes nothing, not even a lock file.
        if (platform::RunLocks().IsHeld())
            RefuseAnotherRun(log);
    }
    else
    {
        try
        {
            m_lock = platform::RunLocks().TryLock();
        }
        catch (const std::exception& failure)
        {
            log.Error("Unable to take the installer's run lock (", LogText(failure.what()),
                      "). Nothing was changed.");
            throw RunRefused("Unable to take the installer's run lock");
        }
        if (!m_lock)
            RefuseAnotherRun(log);
    }

    // Opens without creating missing folders; the search and the recovery skip a folder that is
    // not open.
    m_folders.Open(false);
    const std::optional<Interrupted> interrupted = FindInterrupted(m_folders);
    if (Simulating(m_flags))
    {
        if (interrupted)
            log.Warning("An interrupted ",
                        interrupted->procedure.empty() ? "run of the installer"
                                                       : interrupted->procedure,
                        " was found in these directories. A real run ",
                        interrupted->phase == Phase::Swapping ? "finishes" : "takes back",
                        " it first.");
        return interrupted;
    }
    SetAsideOldJournals(m_folders, log);
    if (interrupted)
    {
        // Set before the work starts, so a recovery that throws half-way still counts as having
        // changed the disk.
        m_recoveryChangedDisk = true;
        PutRight(m_folders, *interrupted, restageOptions, log);
    }
    return interrupted;
}

void RunSession::StartStaging()
{
    // Set before the markers are written: if writing them fails after the first folder, TakeBack
    // still rolls back and removes those already there. Folders to be created must be open by now,
    // as only open ones get a marker.
    m_phase = Phase::Staging;
    MarkPhase(m_folders, Phase::Staging, m_procedure);
}

void RunSession::SwapIn(const OptionsRestager& restageOptions, InstallLog& log)
{
    // The reverse order of StartStaging. While the swapping markers are being written no target
    // has been renamed, so a failure here must still find m_phase at Staging and be rolled back.
    MarkPhase(m_folders, Phase::Swapping, m_procedure);
    m_phase = Phase::Swapping;
    SwapStaged(m_folders, restageOptions, log);
    m_cleanedUp = CleanUp(m_folders, log);
}

void RunSession::Finish(bool leftForNextRun)
{
    // What could not be removed keeps the marker, for the next run to remove.
    if (m_cleanedUp && !leftForNextRun)
        RemoveMarkers(m_folders);
    // From here TakeBack does nothing, so a later failure cannot undo a finished run.
    m_phase.reset();
}

void RunSession::TakeBack(InstallLog& log)
{
    if (!m_phase)
        return;
    try
    {
        // A failed swap may have renamed some targets and not others, so it is not undone here;
        // its markers stay and Begin of the next run rolls it forward.
        if (*m_phase == Phase::Staging)
        {
            RollBack(m_folders, log);
            RemoveMarkers(m_folders);
            log.Info("Everything this run changed was taken back.");
        }
        else
        {
            log.Error("The run stopped half-way through putting its changes in place. Run the "
                      "installer again: it finishes the change first.");
        }
    }
    catch (const std::exception& failure)
    {
        // The failure is logged and not passed on. Markers not yet removed stay, so the next run
        // tries the rollback again.
        log.Error("Unable to take back this run's changes: ", LogText(failure.what()),
                  ". Run the installer again: it takes them back first.");
    }
    m_phase.reset();
}

} // namespace velt::detail

bool IsAnotherRunWorking(const std::filesystem::path&, const std::filesystem::path&)
{
    return velt::platform::RunLocks().IsHeld();
}

// True only for a swap whose marker names an installation. An interrupted staging, an
// uninstallation, a marker without a readable procedure and folders that cannot be examined all
// give false.
bool IsInstallationToFinish(const std::filesystem::path& installDir,
                            const std::filesystem::path& documentsDir)
{
    try
    {
        velt::detail::RunFolders folders(installDir, documentsDir);
        folders.Open(false);
        const std::optional<velt::detail::Interrupted> interrupted =
            velt::detail::FindInterrupted(folders);
        return interrupted && interrupted->phase == velt::detail::Phase::Swapping &&
               interrupted->procedure == velt::detail::InstallationProcedure;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
