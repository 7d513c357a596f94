// Removes the download mark from the installed library. On NTFS the mark is an alternate
// stream addressed as "file:Zone.Identifier"; under Wine and on Linux that is an ordinary file
// name. The same status query and removal serve both.

#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace
{

constexpr std::string_view DownloadMarkSuffix = ":Zone.Identifier";

} // namespace

bool UnblockFile(const fs::path& file, InstallFlags flags, InstallLog& log)
{
    const fs::path mark = PathFromText(PathText(file) + std::string(DownloadMarkSuffix));
    // Any kind of entry there is a mark, a link included, which is removed as itself.
    if (fs::exists(fs::symlink_status(mark)))
    {
        DeleteEntry(mark, flags, log);
        log.Note("VELT DLL unblocked");
    }
    else
    {
        log.Info("VELT DLL is not blocked");
    }
    return true;
}
