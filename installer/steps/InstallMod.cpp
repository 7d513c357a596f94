#include "velt/Installer.h"

#include <cstddef>
#include <exception>

#include "files/FileOperations.h"
#include "checks/PackageCheck.h"
#include "journal/RunJournal.h"
#include "checks/RunRefused.h"
#include "steps/HiddenLinksWarning.h"

namespace fs = std::filesystem;

namespace
{

// The compiler's date of this file, "Jun 28 2026": the date the library was built.
constexpr const char* BuildDate = __DATE__;

using velt::detail::EntryExists;

const char* YesNo(bool answer) { return answer ? "Yes" : "No"; }

void ReportFailure(InstallLog& log, const std::exception& failure, bool installDirValid,
                   bool documentsDirValid)
{
    log.Error("Installer failed!: ", failure.what());
    log.Info("Further Information: Install Dir Valid? ", YesNo(installDirValid),
             ". Docs Dir Valid? ", YesNo(documentsDirValid), ".");
}

} // namespace

void InstallMod(const fs::path& installDir, const fs::path& documentsDir, InstallFlags flags,
                InstallLog& log)
{
    RunInstall(installDir, documentsDir, flags, log);
}

RunOutcome RunInstall(const fs::path& installDir, const fs::path& documentsDir,
                      InstallFlags flags, InstallLog& log)
{
    const fs::path veltDocumentsDir = documentsDir / DocumentsFolderName;
    log.Info("Sims 4 Install Dir: ", LogPath(installDir));
    log.Info("Sims 4 Documents Dir: ", LogPath(documentsDir));
    log.Info("VELT Documents Dir: ", LogPath(veltDocumentsDir));

    // Read only by the failure report; a directory not tested yet reads as invalid there.
    bool installDirValid = false;
    bool documentsDirValid = false;
    velt::detail::RunJournal journal(installDir, documentsDir, flags,
                                     velt::detail::RunJournal::Procedure::Installation);
    try
    {
        log.Info("Using VELT Install Library, built on ", BuildDate);
        velt::detail::WarnOfHiddenLinks(log);

        // Before anything changes, the leftovers of an interrupted run included.
        velt::detail::RefuseWhileGameRuns(flags, log);
        journal.Begin(log);

        installDirValid = IsValidGameInstallDir(installDir);
        if (!installDirValid)
            log.Warning("Specified Sims 4 installation directory does not appear to be valid");
        documentsDirValid = IsValidGameDocumentsDir(documentsDir);
        if (!documentsDirValid)
            log.Warning("Specified Sims 4 documents directory does not appear to be valid.");

        log.Info("Checking system for requisite libraries...");
        if (!CheckRequisiteLibraries(installDir, log))
            throw InstallError("Requisite library missing");
        log.Info("Looks like all the libraries we need are there. Proceeding...");

        // The package and the directories are checked whole before the disk is touched; what
        // they hold also tells how much work the run has ahead.
        const fs::path modsDir = documentsDir / "Mods";
        const std::size_t moveUnits =
            velt::detail::CheckPackage(PackageDir(), installDir, documentsDir, log);
        const std::size_t deleteUnits = EntryExists(modsDir / ModFolderName)
                                            ? velt::detail::CountDeleteUnits(modsDir / ModFolderName)
                                            : 0;
        // One unit more for the steps after the last move.
        const std::size_t progressTotal = moveUnits + deleteUnits + 1;
        log.SetProgressTotal(progressTotal);

        // The last check before the disk is touched.
        log.Info("Testing VELT DLL...");
        if (!TestLoadLibrary(log, PackageDir() / ProxyLibraryName))
            throw InstallError("Unable to load the VELT DLL");

        // Taken from the earlier installation before the package's folder replaces the file.
        log.Info("Backing up Settings.ini file if it exists...");
        BackupFile(veltDocumentsDir / "Settings.ini", flags, log);

        const fs::path gameBinDir = installDir / GameBinDir;
        log.Info("Installing DLL and related files...");
        MoveEntries(PackageDir(), gameBinDir, ProxyLibraryName, flags, log);
        UnblockFile(gameBinDir / ProxyLibraryName, flags, log);

        log.Info("Installing VELT documents files...");
        MoveEntries(PackageDir(), documentsDir, DocumentsFolderName, flags, log);
        WriteCorvaneSettings(veltDocumentsDir, installDir, flags, log);

        // The mod folder is replaced as a whole, so no file of an older version lingers in it.
        log.Info("Installing Sims 4 mod files...");
        log.Info("Removing old VELT mod...");
        if (EntryExists(modsDir / ModFolderName))
            DeleteEntry(modsDir / ModFolderName, flags, log);
        log.Info("Installing new VELT mod...");
        MoveEntries(PackageDir(), modsDir, ModFolderName, flags, log);

        log.Info("Modifying Sims 4 Options.ini file...");
        EditGameOptionsFile(documentsDir / "Options.ini", flags, log);

        log.Info("Mod installed successfully.");
        // Only now is what the run replaced or removed destroyed.
        journal.Settle(log);
        velt::detail::CompleteProgress(log, progressTotal);
    }
    catch (const velt::detail::RunRefused& refusal)
    {
        ReportFailure(log, refusal, installDirValid, documentsDirValid);
        return RunOutcome::Refused;
    }
    catch (const std::exception& failure)
    {
        ReportFailure(log, failure, installDirValid, documentsDirValid);
        journal.TakeBack(log);
        return RunOutcome::Failed;
    }

    log.Info("Installation complete. Looks like everything worked ok.");
    if ((flags & Simulate) != 0)
        log.Note("Simulate: This is the end of the simulated installation. Absolutely nothing "
                 "was changed.");
    return RunOutcome::Completed;
}
