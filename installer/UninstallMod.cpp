#include "velt/Installer.h"

#include <exception>

namespace fs = std::filesystem;

namespace
{

// A target that is not there is passed over with a warning: after a partial installation or
// an uninstallation that stopped half-way, the remaining targets must still be removable by
// running the tool again. Anything at the path counts as there, a dangling link included, and
// the link is not followed. A status query refused for another reason than "not found"
// throws and ends the run, as every failure of the removal itself does.
void RemoveIfPresent(const fs::path& target, InstallFlags flags, InstallLog& log)
{
    if (!fs::exists(fs::symlink_status(target)))
    {
        log.Warning("Nothing to remove at \"", LogPath(target), "\"");
        return;
    }
    DeleteEntry(target, flags, log);
}

} // namespace

void UninstallMod(const fs::path& installDir, const fs::path& documentsDir, InstallFlags flags,
                  InstallLog& log)
{
    log.Info("Uninstalling VELT...");

    RemoveIfPresent(installDir / GameBinDir / ProxyLibraryName, flags, log);
    RemoveIfPresent(documentsDir / "Mods" / ModFolderName, flags, log);
    RemoveIfPresent(documentsDir / DocumentsFolderName, flags, log);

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
    catch (const std::exception& failure)
    {
        log.Error("Uninstaller failed!: ", failure.what());
        return RunOutcome::Failed;
    }
    return RunOutcome::Completed;
}
