// Windows' download mark of a file: on NTFS the alternate stream "file:Zone.Identifier", which
// the C runtime's status query does not see; under Wine and on Linux an ordinary file of that
// name.
#pragma once

#include <filesystem>

#include "PlatformOverride.h"

namespace velt::platform
{

class DownloadMarkPlatform
{
public:
    virtual ~DownloadMarkPlatform() = default;

    // True when something is under the mark's name ("<file>:Zone.Identifier"). A status query
    // refused for another reason than "not found" throws std::filesystem::filesystem_error.
    virtual bool MarkExists(const std::filesystem::path& mark) = 0;
    // Removes the mark itself (never what a link there leads to); false when nothing was there.
    // Other failures throw std::filesystem::filesystem_error.
    virtual bool RemoveMark(const std::filesystem::path& mark) = 0;
};

DownloadMarkPlatform& NativeDownloadMarkPlatform();

inline DownloadMarkPlatform& DownloadMarks()
{
    DownloadMarkPlatform* replacement = OverrideSlot<DownloadMarkPlatform>();
    return replacement ? *replacement : NativeDownloadMarkPlatform();
}

} // namespace velt::platform
