// An entry's kind as the platform tells it: never what a link leads to.
#pragma once

#include <filesystem>

#include "platform/FileSystemPlatform.h"

namespace velt::detail
{

using platform::EntryKind;

EntryKind KindOf(const std::filesystem::path& entry);
inline bool EntryExists(const std::filesystem::path& entry)
{
    return KindOf(entry) != EntryKind::Missing;
}

} // namespace velt::detail
