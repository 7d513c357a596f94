#include "velt/Installer.h"

#include <array>
#include <cstddef>
#include <exception>
#include <optional>
#include <vector>

#include "files/FileOperations.h"
#include "checks/PackageCheck.h"
#include "checks/RunRefusals.h"
#include "files/ToolNames.h"
#include "staging/RunSession.h"
#include "steps/StagedSteps.h"
#include "checks/RunRefused.h"
#include "steps/HiddenLinksWarning.h"

namespace fs = std::filesystem;
using velt::detail::EntryExists;

namespace
{

constexpr const char* NotFound = "VELT was not found in these directories";

bool Simulating(InstallFlags flags) { return (flags & Simulate) != 0; }

// A target that is not there is passed over with a warning: after a partial installation the
// remaining targets must still be removable. Anything at the path counts as there, a dangling
// link included, and the link is not followed.
bool SimulateRemoval(const fs::path& target, InstallFlags flags, InstallLog& log)
{
    if (!EntryExists(target))
    {
        log.Warning("Nothing to remove at \"", LogPath(target), "\"");
        return false;
    }
    DeleteEntry(target, flags, log);
    return true;
}

using velt::detail::Place;

struct UninstallTarget
{
    Place place;
    fs::path name;
};

// A real run sets each target aside as "<target>.velt-old" while staging; they go once all
// three are out of the way. Another program's d3d11.dll is left where it is; the one VELT
// replaced is put back.
// True when the target is there and is VELT's to remove; says so, given a log, when it is not.
bool ToRemove(velt::detail::RunFolders& folders, const UninstallTarget& target, InstallLog* log)
{
    const fs::path shown = folders.PathOf(target.place, target.name);
    velt::platform::AnchoredFolder* folder = folders.Folder(target.place);
    if (!folder || folder->KindOf(target.name) == velt::detail::EntryKind::Missing)
    {
        if (log)
            log->Warning("Nothing to remove at \"", LogPath(shown), "\"");
        return false;
    }
    if (target.name == ProxyLibraryName && !velt::detail::IsVeltsLibrary(folders))
    {
        if (log)
            log->Warning("\"", LogPath(shown),
                    "\" is not the d3d11.dll VELT installed (another program's library, or a "
                    "translation layer): it is left in place. If it is VELT's after all, delete "
                    "it by hand.");
        return false;
    }
    return true;
}

void SetAside(velt::detail::RunFolders& folders, const UninstallTarget& target, InstallLog& log)
{
    const fs::path shown = folders.PathOf(target.place, target.name);
    velt::platform::AnchoredFolder* folder = folders.Folder(target.place);
    const bool library = target.name == ProxyLibraryName;
    velt::detail::AnnounceRemoval(*folder, target.name, shown, log);
    const fs::path old = velt::detail::WithSuffix(target.name, velt::detail::OldSuffix);
    // Left by a run whose clean-up could not finish: it goes first.
    if (folder->KindOf(old) != velt::detail::EntryKind::Missing)
        folder->RemoveTree(old);
    folder->Rename(target.name, old);
    const fs::path previous = velt::detail::WithSuffix(target.name, velt::detail::PreviousSuffix);
    if (library && folder->KindOf(previous) == velt::detail::EntryKind::File)
    {
        log.Info("Putting back \"", LogPath(folders.PathOf(target.place, previous)), "\" as \"",
                 LogPath(shown), "\": the library VELT replaced.");
        velt::detail::StagedTree(folders, log)
            .PlaceFile(*folder, previous, *folder,
                       velt::detail::WithSuffix(target.name, velt::detail::NewSuffix));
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
    velt::detail::RunSession session(installDir, documentsDir, flags,
                                     velt::detail::UninstallationProcedure);
    velt::detail::RefuseWhileGameRuns(flags, log);
    std::optional<velt::detail::Interrupted> interrupted;
    try
    {
        interrupted = session.Begin(log, velt::detail::RestageOptions);
    }
    catch (const velt::detail::RunRefused& refusal)
    {
        // Putting right an interrupted run changed the disk: this is no refusal any more.
        if (session.RecoveryChangedDisk())
            throw InstallError(velt::detail::AfterRecovery(refusal));
        throw;
    }

    // The interrupted run was this uninstallation, and is finished now.
    if (interrupted && !Simulating(flags) && interrupted->phase == velt::detail::Phase::Swapping &&
        interrupted->procedure == velt::detail::UninstallationProcedure)
    {
        log.Info("Uninstallation complete. Thanks for trying VELT.");
        return;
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
        bool anyFound = false;
        if (Simulating(flags))
        {
            for (const fs::path& target : targets)
                anyFound = SimulateRemoval(target, flags, log) || anyFound;
        }
        else
        {
            // Looked at whole first: a run that finds nothing to remove changes nothing.
            const std::array<UninstallTarget, 3> uninstallTargets{
                UninstallTarget{Place::GameBin, ProxyLibraryName},
                UninstallTarget{Place::Mods, ModFolderName},
                UninstallTarget{Place::Documents, DocumentsFolderName}};
            for (const UninstallTarget& target : uninstallTargets)
                anyFound = ToRemove(session.Folders(), target, nullptr) || anyFound;
            if (anyFound)
                session.StartStaging();
            for (const UninstallTarget& target : uninstallTargets)
                if (ToRemove(session.Folders(), target, &log) && anyFound)
                    SetAside(session.Folders(), target, log);
        }
        // None of the three is not an uninstallation that worked but the wrong folders: VELT
        // may well be installed elsewhere, and the player must hear so.
        if (!anyFound)
        {
            log.Error(NotFound, ". Check that the installation and documents directories are "
                                "the ones VELT was installed into.");
            if (session.RecoveryChangedDisk())
                throw InstallError(NotFound);
            throw velt::detail::RunRefused(NotFound);
        }
        // All three are out of the way: now they are removed. What cannot be is left with a
        // warning for the next run; VELT is uninstalled all the same.
        if (!Simulating(flags))
        {
            session.SwapIn(velt::detail::RestageOptions, log);
            session.Finish();
        }
    }
    catch (const std::exception&)
    {
        session.TakeBack(log);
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
