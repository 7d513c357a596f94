/*
 * Asks the platform layer whether links to files are hidden from this program and logs one Warning
 * if so; the caller's run continues either way.
 */
#include "steps/HiddenLinksWarning.h"

#include "platform/FileSystemPlatform.h"

namespace velt::detail
{

void WarnOfHiddenLinks(InstallLog& log)
{
    if (platform::FileSystem().HidesLinksToFiles())
        log.Warning("This is the Windows installer running under Wine, where links to files are "
                    "invisible to Windows programs: a link to a file looks like the file it "
                    "leads to. Under Wine, use the Linux installer, which sees them.");
}

} // namespace velt::detail
