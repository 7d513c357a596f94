#include "velt/Installer.h"

#include <cstddef>
#include <exception>
#include <optional>

#include "files/FileOperations.h"
#include "checks/PackageCheck.h"
#include "checks/RunRefusals.h"
#include "staging/RunSession.h"
#include "steps/StagedSteps.h"
#include "checks/RunRefused.h"
#include "steps/HiddenLinksWarning.h"
#include "steps/SettingsFindings.h"

namespace fs = std::filesystem;

namespace
{

// The compiler's date of this file, "Jun 28 2026": the date the library was built.
constexpr const char* BuildDate = __DATE__;

using velt::detail::EntryExists;

bool Simulating(InstallFlags flags) { return (flags & Simulate) != 0; }

RunOutcome FinishInstallation(const fs::path& documentsDir, InstallFlags flags, InstallLog& log);

const char* YesNo(bool answer) { return answer ? "Yes" : "No"; }

void ReportFailure(InstallLog& log, const std::exception& failure, bool installDirValid,
                   bool documentsDirValid)
{
    log.Error("Installer failed!: ", LogText(failure.what()));
    log.Info("Further Information: Install Dir Valid? ", YesNo(installDirValid),
             ". Docs Dir Valid? ", YesNo(documentsDirValid), ".");
}

// The steps that change the disk, in the order the log tells them.
// A simulation walks the same steps through the file operations, which only describe each
// change they would make.
void SimulatedInstallSteps(const fs::path& installDir, const fs::path& documentsDir,
                           InstallFlags flags, InstallLog& log)
{
    const fs::path veltDocumentsDir = documentsDir / DocumentsFolderName;
    const fs::path modsDir = documentsDir / "Mods";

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
    log.Info("VELT Package Dir: ", LogPath(PackageDir()));

    // Read only by the failure report; a directory not tested yet reads as invalid there.
    bool installDirValid = false;
    bool documentsDirValid = false;
    velt::detail::RunSession session(installDir, documentsDir, flags,
                                     velt::detail::InstallationProcedure);
    try
    {
        log.Info("Using VELT Install Library, built on ", BuildDate);
        velt::detail::WarnOfHiddenLinks(log);

        // Looked at first, so that a run refused before any change reports them as they are.
        installDirValid = IsValidGameInstallDir(installDir);
        if (!installDirValid)
            log.Warning("Specified Sims 4 installation directory does not appear to be valid");
        documentsDirValid = IsValidGameDocumentsDir(documentsDir);
        if (!documentsDirValid)
            log.Warning("Specified Sims 4 documents directory does not appear to be valid.");

        // Before anything changes, the leftovers of an interrupted run included.
        velt::detail::RefuseWhileGameRuns(flags, log);
        try
        {
            const std::optional<velt::detail::Interrupted> interrupted =
                session.Begin(log, velt::detail::RestageOptions);
            if (interrupted && !Simulating(flags) && interrupted->phase == velt::detail::Phase::Swapping &&
                interrupted->procedure == velt::detail::InstallationProcedure &&
                !velt::detail::HoldsFreshPackage(session.Folders()))
            {
                // The interrupted installation was this one: it is finished now.
                if (velt::detail::HoldsInstalledLibrary(session.Folders()))
                    velt::detail::RemovePackageNames(log);
                log.Info("Mod installed successfully.");
                return FinishInstallation(documentsDir, flags, log);
            }

            log.Info("Checking system for requisite libraries...");
            if (!CheckRequisiteLibraries(installDir, log))
                throw velt::detail::RunRefused("Requisite library missing");
            log.Info("Looks like all the libraries we need are there. Proceeding...");

            // The package and the directories are checked whole before the disk is touched;
            // what they hold also tells how much work the run has ahead.
            const fs::path modsDir = documentsDir / "Mods";
            const std::size_t moveUnits =
                velt::detail::CheckPackage(PackageDir(), installDir, documentsDir, log);
            const std::size_t deleteUnits =
                EntryExists(modsDir / ModFolderName)
                    ? velt::detail::CountDeleteUnits(modsDir / ModFolderName)
                    : 0;
            // One unit more for the steps after the last move.
            const std::size_t progressTotal = moveUnits + deleteUnits + 1;
            log.SetProgressTotal(progressTotal);

            // The last check before the disk is touched.
            log.Info("Testing VELT DLL...");
            if (!TestLoadLibrary(log, PackageDir() / ProxyLibraryName))
                throw velt::detail::RunRefused("Unable to load the VELT DLL");

            if (Simulating(flags))
            {
                SimulatedInstallSteps(installDir, documentsDir, flags, log);
            }
            else
            {
                session.PrepareFolders();
                session.StartStaging();
                velt::detail::StageInstallation(session, installDir, flags, log);
                session.SwapIn(velt::detail::RestageOptions, log);
                session.Finish(!velt::detail::RemovePackageNames(log));
            }
            log.Info("Mod installed successfully.");
            velt::detail::CompleteProgress(log, progressTotal);
        }
        catch (const velt::detail::RunRefused& refusal)
        {
            // Putting right an interrupted run changed the disk: this is no refusal any more.
            if (session.RecoveryChangedDisk())
                throw InstallError(velt::detail::AfterRecovery(refusal));
            throw;
        }
    }
    catch (const velt::detail::RunRefused& refusal)
    {
        ReportFailure(log, refusal, installDirValid, documentsDirValid);
        session.TakeBack(log);
        return RunOutcome::Refused;
    }
    catch (const std::exception& failure)
    {
        ReportFailure(log, failure, installDirValid, documentsDirValid);
        session.TakeBack(log);
        return RunOutcome::Failed;
    }
    return FinishInstallation(documentsDir, flags, log);
}

namespace
{

RunOutcome FinishInstallation(const fs::path& documentsDir, InstallFlags flags, InstallLog& log)
{
    // What the game will find when it starts, so the player learns it before starting it.
    velt::detail::WarnAboutGameSettings(documentsDir, flags, log);
    log.Info("Installation complete. Looks like everything worked ok.");
    if ((flags & Simulate) != 0)
        log.Note("Simulate: This is the end of the simulated installation. Absolutely nothing "
                 "was changed.");
    return RunOutcome::Completed;
}

} // namespace
