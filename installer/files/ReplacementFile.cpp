#include "files/ReplacementFile.h"

#include <string>
#include <system_error>

#include "files/FileChanges.h"
#include "files/EntryKinds.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

// The longest file name the file systems we write to take: 255 bytes on Linux, 255 UTF-16
// units on NTFS. Counted in UTF-8 bytes, which are never fewer than either, it also holds under
// Wine, whose Windows names are UTF-8 names of 255 bytes at most on the Linux side.
constexpr std::size_t NameLimit = 255;

// Cuts UTF-8 text to at most `length` bytes without splitting a character.
std::string CutName(const std::string& name, std::size_t length)
{
    if (name.size() <= length)
        return name;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0u) == 0x80u)
        --length;
    return name.substr(0, length);
}

} // namespace

fs::path FreeTemporaryName(const fs::path& destination, std::string_view purpose)
{
    const std::string name = PathText(destination.filename());
    for (unsigned attempt = 0;; ++attempt)
    {
        // The file name is shortened where it must be, so the temporary name still fits
        // beside a destination whose own name is near the limit; the number keeps it unique.
        const std::string suffix =
            ".velt-" + std::string(purpose) + "-" + std::to_string(attempt);
        fs::path candidate = destination.parent_path() /
                             PathFromText(CutName(name, NameLimit - suffix.size()) + suffix);
        // A dangling link is an entry too: it must not be written through.
        if (!EntryExists(candidate))
            return candidate;
    }
}

ReplacementFile::ReplacementFile(fs::path destination, std::string_view purpose)
    : m_destination(std::move(destination)), m_path(FreeTemporaryName(m_destination, purpose))
{
}

ReplacementFile::~ReplacementFile()
{
    if (m_committed)
        return;
    std::error_code ignored;
    fs::remove(m_path, ignored);
}

void ReplacementFile::Commit()
{
    GatedRename(m_path, m_destination);
    m_committed = true;
}

} // namespace velt::detail
