/*
 * Hands the question of an entry's kind straight to the platform's file system.
 */
#include "files/EntryKinds.h"

namespace velt::detail
{

EntryKind KindOf(const std::filesystem::path& entry)
{
    return platform::FileSystem().KindOf(entry);
}

} // namespace velt::detail
