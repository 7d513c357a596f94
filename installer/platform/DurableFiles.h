// A copy that replaces a move across file systems, outside a run: on the disk, whole, before
// the engine goes on. It follows no link and opens nothing but a regular file.
#pragma once

#include <filesystem>

namespace velt::platform
{

// Copies the regular file `from` to the new file `to` (which must not exist): every byte
// written, the copy as long as the source, and on the disk before it returns; the source's
// permissions go with it. Any shortfall throws std::filesystem::filesystem_error; what was
// written of `to` is left for the caller to remove.
void CopyFileWhole(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace velt::platform
