#include "velt/Installer.h"

#include <array>
#include <cstddef>
#include <exception>

#include "FileOperations.h"
#include "PackageCheck.h"
#include "RunRefused.h"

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
bool RemoveIfPresent(const fs::path& target, InstallFlags flags, InstallLog& log)
{
    if (!EntryExists(target))
    {
        log.Warning("Nothing to remove at \"", LogPath(target), "\"");
        return false;
    }
    DeleteEntry(target, flags, log);
    return true;
}

} // namespace

void UninstallMod(const fs::path& installDir, const fs::path& documentsDir, InstallFlags flags,
                  InstallLog& log)
{
    log.Info("Uninstalling VELT...");
    // A relative directory would resolve inside the working directory, wherever that is.
    velt::detail::RequireAbsoluteDirectories(installDir, documentsDir, log);

    const std::array<fs::path, 3> targets{installDir / GameBinDir / ProxyLibraryName,
                                          documentsDir / "Mods" / ModFolderName,
                                          documentsDir / DocumentsFolderName};
    std::size_t progressTotal = 0;
    for (const fs::path& target : targets)
        if (EntryExists(target))
            progressTotal += velt::detail::CountDeleteUnits(target);
    log.SetProgressTotal(progressTotal);

    bool anyFound = false;
    for (const fs::path& target : targets)
        anyFound = RemoveIfPresent(target, flags, log) || anyFound;
    // None of the three is not an uninstallation that worked but the wrong folders: VELT may
    // well be installed elsewhere, and the player must hear so.
    if (!anyFound)
    {
        log.Error(NotFound, ". Check that the installation and documents directories are the "
                            "ones VELT was installed into.");
        throw InstallError(NotFound);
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
        log.Error("Uninstaller failed!: ", refusal.what());
        return RunOutcome::Refused;
    }
    catch (const std::exception& failure)
    {
        log.Error("Uninstaller failed!: ", failure.what());
        return RunOutcome::Failed;
    }
    return RunOutcome::Completed;
}
