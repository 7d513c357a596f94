#include "HeadlessRun.h"

#include <exception>
#include <optional>
#include <string>

#include <velt/Installer.h>
#include <velt/LogFile.h>

#include "PackageSearch.h"
#include "TextLogSink.h"

namespace fs = std::filesystem;

namespace
{

struct DirectoryKind
{
    const char* name;
    const char* option;
    std::optional<fs::path> (*find)();
    bool (*looksValid)(const fs::path&);
};

const DirectoryKind GameDirectory{"Sims 4 installation directory", "--game-dir",
                                  FindGameInstallDir, IsValidGameInstallDir};
const DirectoryKind DocumentsDirectory{"Sims 4 documents directory", "--docs-dir",
                                       FindGameDocumentsDir, IsValidGameDocumentsDir};

// The directory the run uses: the given one, else the detected one. Writes why there is none,
// or why it may not be used, and returns nothing then.
std::optional<fs::path> SettleDirectory(const DirectoryKind& kind,
                                        const std::optional<fs::path>& given, bool force,
                                        InstallLog& log)
{
    std::optional<fs::path> directory = given;
    if (!directory)
    {
        try
        {
            directory = kind.find();
        }
        catch (const std::exception& failure)
        {
            log.Error("Unable to determine the ", kind.name, ": ", LogText(failure.what()),
                      ". Give it with ", kind.option, ".");
            return std::nullopt;
        }
        if (!directory)
        {
            log.Error("Unable to determine the ", kind.name, ". Give it with ", kind.option, ".");
            return std::nullopt;
        }
    }

    bool exists = false;
    bool valid = false;
    try
    {
        exists = fs::is_directory(*directory);
        valid = exists && kind.looksValid(*directory);
    }
    catch (const std::exception& failure)
    {
        log.Error("Unable to examine \"", LogPath(*directory), "\": ", LogText(failure.what()));
        return std::nullopt;
    }
    // Not even --force makes a directory of a name that leads nowhere.
    if (!exists)
    {
        log.Error("The ", kind.name, " \"", LogPath(*directory), "\" does not exist. Give the "
                  "right one with ", kind.option, ".");
        return std::nullopt;
    }
    // With --force the run goes on, and the engine warns about the directory itself.
    if (!valid && !force)
    {
        log.Error("\"", LogPath(*directory), "\" does not appear to be a valid ", kind.name,
                  ". Give the right one with ", kind.option, ", or add --force to use it anyway.");
        return std::nullopt;
    }
    return directory;
}

bool Direct3D11Settled(bool force, InstallLog& log)
{
    if (CheckD3D11Support())
        return true;
    if (force)
    {
        log.Warning("Your system does not support Direct3D 11, which this version of VELT "
                    "requires. Installing anyway (--force).");
        return true;
    }
    log.Error("Your system does not support Direct3D 11, which this version of VELT requires. "
              "Add --force to install anyway.");
    return false;
}

// Settles the folder the engine takes the package from. When an installation finds none, the
// line that says where it was looked for; an uninstallation needs none and keeps the working
// directory then.
std::optional<std::string> SettlePackage(const HeadlessRequest& request)
{
    if (request.packageDir)
    {
        SetPackageDir(request.packageDir);
        return std::nullopt;
    }
    const PackageSearch search = SearchForPackage(request.programFile);
    if (search.found)
    {
        SetPackageDir(search.found);
        return std::nullopt;
    }
    if (request.choice.mode != RunMode::Install)
        return std::nullopt;
    std::string places;
    for (const fs::path& place : search.placesLooked)
        places += (places.empty() ? "\"" : ", \"") + LogPath(place) + "\"";
    return "Unable to find the VELT package (d3d11.dll, VELT and VELT Mod in one folder). "
           "Looked in " + places + ". Start the installer in the VELT package folder, or name "
           "that folder with --package-dir.";
}

int StatusOf(RunOutcome outcome)
{
    switch (outcome)
    {
    case RunOutcome::Completed: return HeadlessCompleted;
    case RunOutcome::Failed: return HeadlessFailed;
    case RunOutcome::Refused: return HeadlessStopped;
    }
    return HeadlessFailed;
}

// The report's problems tell the script that VELT is not ready, as a failed run does.
int CheckStatus(std::size_t problems)
{
    return problems == 0 ? HeadlessCompleted : HeadlessFailed;
}

int FixStatus(const FixResult& result)
{
    if (result.outcome == RunOutcome::Completed)
        return CheckStatus(result.problemsLeft);
    return StatusOf(result.outcome);
}

int Run(const HeadlessRequest& request, InstallLog& log)
{
    const bool install = request.choice.mode == RunMode::Install;
    // Every check is made before stopping, so that one run names every problem.
    std::optional<std::string> packageProblem = SettlePackage(request);
    const bool direct3D11 = !install || Direct3D11Settled(request.force, log);
    const auto gameDir = SettleDirectory(GameDirectory, request.gameDir, request.force, log);
    const auto docsDir = SettleDirectory(DocumentsDirectory, request.docsDir, request.force, log);
    // An installation interrupted once its changes were prepared needs no package to be
    // finished: the same command, started where the package was, finishes it.
    if (packageProblem && gameDir && docsDir && IsInstallationToFinish(*gameDir, *docsDir))
        packageProblem.reset();
    if (packageProblem)
        log.Error(*packageProblem);
    if (packageProblem || !direct3D11 || !gameDir || !docsDir)
        return HeadlessStopped;
    if (request.choice.mode == RunMode::Check && request.fix)
        return FixStatus(FixInstallation(*gameDir, *docsDir, request.choice.flags, log));
    if (request.choice.mode == RunMode::Check)
        return CheckStatus(CheckInstallation(*gameDir, *docsDir, log));

    InstallFlags flags = request.choice.flags;
    if (!install)
        return StatusOf(RunUninstall(*gameDir, *docsDir, flags, log));
    if (!request.keepOptions)
        flags |= ModifyGameOptions;
    return StatusOf(RunInstall(*gameDir, *docsDir, flags, log));
}

} // namespace

int RunHeadless(const HeadlessRequest& request, std::ostream& out, std::ostream& errors)
{
    TextLogSink sink(out);
    // The document is read back only for the log file.
    InstallLog log(sink, request.logFile ? LogDocument::Kept : LogDocument::NotKept);
    int status = Run(request, log);
    if (request.logFile)
    {
        try
        {
            WriteLogFile(*request.logFile, log);
        }
        catch (const std::exception& failure)
        {
            // The document is complete by now, so this line stays out of it. A script that
            // asked for the file must not take the run for a success without it. The log's
            // lines still in the buffer go first, where a terminal shows both streams.
            out.flush();
            errors << LogKindName(LogStyle::Error) << ": " << failure.what() << '\n'
                   << std::flush;
            if (status == HeadlessCompleted)
                status = HeadlessFailed;
        }
    }
    return status;
}
