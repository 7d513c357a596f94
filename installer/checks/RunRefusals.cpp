/*
 * Refuses a run for a running game or for directories that are not full paths, and rewords a
 * refusal that follows a recovery. Each check writes its Error line to the log before RunRefused
 * is thrown, so the log holds the details and the exception a short summary. AfterRecovery depends
 * on the exact ending of that summary.
 */
#include "checks/RunRefusals.h"

#include <string_view>

#include "checks/RunRefused.h"
#include "platform/ChecksPlatform.h"

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

bool Simulating(InstallFlags flags) { return (flags & Simulate) != 0; }

// True when the directory is refused, with its Error line written.
bool RefuseUnlessAbsolute(std::string_view label, const fs::path& dir, InstallLog& log)
{
    // An empty path is not absolute either, so it is tested first to get a message of its own
    // instead of a pair of empty quotes.
    if (dir.empty())
    {
        log.Error("The ", label,
                  " is empty. Enter the directory's full path, or pick it with \"Choose...\".");
        return true;
    }
    if (!dir.is_absolute())
    {
        log.Error("The ", label, " \"", LogPath(dir),
                  "\" is not a full path. Enter the directory's full path, or pick it with "
                  "\"Choose...\".");
        return true;
    }
    return false;
}

} // namespace

void RefuseWhileGameRuns(InstallFlags flags, InstallLog& log)
{
    if (!velt::platform::Checks().IsGameRunning())
        return;
    if (Simulating(flags))
    {
        log.Warning("The Sims 4 is running. Close the game before a real run.");
        return;
    }
    log.Error("The Sims 4 is running and holds VELT's files open. Close the game, then run "
              "the installer again. Nothing was changed.");
    throw RunRefused("The Sims 4 is running");
}

void RequireAbsoluteDirectories(const fs::path& installDir, const fs::path& documentsDir,
                                InstallLog& log)
{
    // Both are looked at, so the player learns of both at once.
    const bool installDirRefused =
        RefuseUnlessAbsolute("Sims 4 installation directory", installDir, log);
    // Called in a statement of its own: inside the condition below, a refused first directory
    // would skip this call and its Error line.
    const bool documentsDirRefused =
        RefuseUnlessAbsolute("Sims 4 documents directory", documentsDir, log);
    if (installDirRefused || documentsDirRefused)
        throw RunRefused("Directory is not a full path. Nothing was changed.");
}

} // namespace velt::detail

namespace velt::detail
{

std::string AfterRecovery(const RunRefused& refusal)
{
    // The leading space belongs to the ending, so cutting it leaves the full stop before it in
    // place: "Directory is not a full path. Nothing was changed." keeps "Directory is not a full
    // path."
    constexpr std::string_view NothingChanged = " Nothing was changed.";
    std::string text = refusal.what();
    // The length is compared first because the subtraction would wrap around for a shorter
    // message, and compare would then throw.
    if (text.size() >= NothingChanged.size() &&
        text.compare(text.size() - NothingChanged.size(), NothingChanged.size(), NothingChanged) == 0)
        text.resize(text.size() - NothingChanged.size());
    return text + " The interrupted run was put right first; nothing else was changed.";
}

} // namespace velt::detail
