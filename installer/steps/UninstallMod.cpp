#include "velt/Installer.h"

#include <array>
#include <cstddef>
#include <exception>

#include "files/FileOperations.h"
#include "checks/PackageCheck.h"
#include "checks/RunRefusals.h"
#include "journal/RunJournal.h"
#include "checks/RunRefused.h"
#include "steps/HiddenLinksWarning.h"

namespace fs = std::filesystem;
using velt::detail::EntryExists;

namespace
{

constexpr const char* NotFound = "VELT was not found in these directories";

// A target that is not there is passed over with a warning: after a partial installation or
// an uninstallation that stopped half-way, the remaining targets must still be removable by
// running the tool again. Anything at the path counts as there, a dangling link included, and
// the link is not followed. A status query refused for another reason than "not found"
// throws and ends the run, as every failure of the removal itself does.
bool RemoveIfPresent(const fs::path& target, InstallFlags flags, InstallLog& log,
                     velt::detail::ChangeRecorder* recorder)
{
    if (!EntryExists(target))
    {
        log.Warning("Nothing to remove at \"", LogPath(target), "\"");
        return false;
    }
    velt::detail::DeleteEntry(target, flags, log, recorder);
    // The end of a step: its journal lines go to the disk.
    if (recorder)
        recorder->Checkpoint();
    return true;
}

// The folder an uninstallation was started from: putting back an interrupted installation
// moves files into it, and only when it is the folder that installation came from.
fs::path CurrentPackageDir()
{
    try
    {
        return PackageDir();
    }
    catch (const std::exception&)
    {
        return {};
    }
}

} // namespace

void UninstallMod(const fs::path& installDir, const fs::path& documentsDir, InstallFlags flags,
                  InstallLog& log)
{
    log.Info("Uninstalling VELT...");
    velt::detail::WarnOfHiddenLinks(log);
    // A relative directory would resolve inside the working directory, wherever that is.
    velt::detail::RequireAbsoluteDirectories(installDir, documentsDir, log);
    // Before anything changes, the leftovers of an interrupted run included.
    velt::detail::RunJournal journal(CurrentPackageDir(), installDir, documentsDir, flags,
                                     velt::detail::RunJournal::Procedure::Uninstallation);
    velt::detail::RefuseWhileGameRuns(flags, log);
    try
    {
        journal.Begin(log);
    }
    catch (const velt::detail::RunRefused& refusal)
    {
        // Putting right an interrupted run changed the disk: this is no refusal any more.
        if (journal.RecoveryChangedDisk())
            throw InstallError(velt::detail::AfterRecovery(refusal));
        throw;
    }

    const std::array<fs::path, 3> targets{installDir / GameBinDir / ProxyLibraryName,
                                          documentsDir / "Mods" / ModFolderName,
                                          documentsDir / DocumentsFolderName};
    std::size_t progressTotal = 0;
    for (const fs::path& target : targets)
        if (EntryExists(target))
            progressTotal += velt::detail::CountDeleteUnits(target);
    log.SetProgressTotal(progressTotal);

    try
    {
        // In a real run each target is only set aside here; if one cannot be, the ones before
        // it are put back and nothing is uninstalled.
        bool anyFound = false;
        for (const fs::path& target : targets)
            anyFound = RemoveIfPresent(target, flags, log, journal.Recorder()) || anyFound;
        // None of the three is not an uninstallation that worked but the wrong folders: VELT
        // may well be installed elsewhere, and the player must hear so.
        if (!anyFound)
        {
            log.Error(NotFound, ". Check that the installation and documents directories are "
                                "the ones VELT was installed into.");
            if (journal.RecoveryChangedDisk())
                throw InstallError(NotFound);
            throw velt::detail::RunRefused(NotFound);
        }
        // All three are out of the way: now they are deleted. What cannot be is left with a
        // warning; VELT is uninstalled all the same.
        journal.Settle(log);
    }
    catch (const std::exception&)
    {
        journal.TakeBack(log);
        throw;
    }

    velt::detail::CompleteProgress(log, progressTotal);
    log.Info("Uninstallation complete. Thanks for trying VELT.");
    if ((flags & Simulate) != 0)
        log.Note("Simulate: This is the end of the simulated uninstallation. Absolutely nothing "
                 "was changed.");
}

RunOutcome RunUninstall(const fs::path& installDir, const fs::path& documentsDir,
                        InstallFlags flags, InstallLog& log)
{
    try
    {
        UninstallMod(installDir, documentsDir, flags, log);
    }
    catch (const velt::detail::RunRefused& refusal)
    {
        log.Error("Uninstaller failed!: ", LogText(refusal.what()));
        return RunOutcome::Refused;
    }
    catch (const std::exception& failure)
    {
        log.Error("Uninstaller failed!: ", LogText(failure.what()));
        return RunOutcome::Failed;
    }
    return RunOutcome::Completed;
}
