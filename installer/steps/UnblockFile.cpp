// Removes the download mark from the installed library. On NTFS the mark is an alternate
// stream addressed as "file:Zone.Identifier"; under Wine and on Linux that is an ordinary file
// name. The platform asks for it and removes it as each system needs; the lines are those of
// deleting a file.

#include "platform/DownloadMarkPlatform.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace
{

constexpr std::string_view DownloadMarkSuffix = ":Zone.Identifier";

bool Simulating(InstallFlags flags) { return (flags & Simulate) != 0; }

void RemoveMark(const fs::path& mark, InstallFlags flags, InstallLog& log)
{
    log.Warning("Deleting \"", LogPath(mark), "\"");
    if (Simulating(flags))
    {
        log.Note("Simulate: std::filesystem::remove");
        return;
    }
    if (!velt::platform::DownloadMarks().RemoveMark(mark))
        throw InstallError("Unable to remove file: file doesn't exist");
    log.AdvanceProgress();
}

} // namespace

bool UnblockFile(const fs::path& file, InstallFlags flags, InstallLog& log)
{
    const fs::path mark = PathFromText(PathText(file) + std::string(DownloadMarkSuffix));
    // Any kind of entry there is a mark, a link included, which is removed as itself.
    if (velt::platform::DownloadMarks().MarkExists(mark))
    {
        RemoveMark(mark, flags, log);
        log.Note("VELT DLL unblocked");
    }
    else
    {
        log.Info("VELT DLL is not blocked");
    }
    return true;
}
