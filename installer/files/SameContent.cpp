/*
 * Compares two entries by kind first, then by bytes, link target or, recursively, folder listing.
 * File system errors that throw pass to the caller.
 */
#include "files/SameContent.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "files/EntryKinds.h"

namespace fs = std::filesystem;

namespace velt::detail
{

bool SameFileContent(const fs::path& first, const fs::path& second)
{
    if (fs::file_size(first) != fs::file_size(second))
        return false;
    std::ifstream a(first, std::ios::binary);
    std::ifstream b(second, std::ios::binary);
    // A file that cannot be opened counts as different.
    if (!a || !b)
        return false;
    return std::equal(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>());
}

bool SameContent(const fs::path& first, const fs::path& second)
{
    const EntryKind kind = KindOf(first);
    if (kind != KindOf(second))
        return false;
    switch (kind)
    {
    case EntryKind::File:
        return SameFileContent(first, second);
    case EntryKind::Link:
        return fs::read_symlink(first) == fs::read_symlink(second);
    case EntryKind::Directory:
    {
        const std::vector<platform::FolderEntry> entries = platform::FileSystem().ListFolder(first);
        // With equal counts, finding every name of the first folder in the second rules out
        // extras: for {a, b} against {a, c}, b is Missing in the second, so the kinds differ.
        if (entries.size() != platform::FileSystem().ListFolder(second).size())
            return false;
        return std::all_of(entries.begin(), entries.end(), [&](const platform::FolderEntry& entry) {
            return SameContent(entry.path, second / entry.path.filename());
        });
    }
    // Two missing entries end here, so they do not count as the same.
    default:
        return false;
    }
}

} // namespace velt::detail
