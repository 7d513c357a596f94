// Whether two entries hold the same, for a backup that would only repeat the one before and for
// a moved entry whose original is back.
#pragma once

#include <filesystem>

namespace velt::detail
{

// True when the two files hold the same bytes (links to files followed, as a backup reads
// through them).
bool SameFileContent(const std::filesystem::path& first, const std::filesystem::path& second);

// True when the two entries hold the same: files byte for byte, folders entry by entry, links
// leading to the same place. Nothing is followed.
bool SameContent(const std::filesystem::path& first, const std::filesystem::path& second);

} // namespace velt::detail
