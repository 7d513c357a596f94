#include "ReplacementFile.h"

#include <string>
#include <system_error>
#include <type_traits>

#include "FileOperations.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

// The longest file name the file systems we write to take: 255 bytes on Linux, 255 UTF-16
// units on NTFS; either way 255 units of the native string.
constexpr std::size_t NameLimit = 255;

// Cuts a name to at most `length` units without splitting a character: a UTF-8 sequence on
// Linux, a surrogate pair on Windows.
template <typename Char>
std::basic_string<Char> CutName(const std::basic_string<Char>& name, std::size_t length)
{
    if (name.size() <= length)
        return name;
    auto continues = [](Char unit) {
        const auto value = static_cast<std::make_unsigned_t<Char>>(unit);
        if constexpr (sizeof(Char) == 1)
            return (value & 0xC0u) == 0x80u;
        else
            return value >= 0xDC00u && value <= 0xDFFFu;
    };
    while (length > 0 && continues(name[length]))
        --length;
    return name.substr(0, length);
}

} // namespace

ReplacementFile::ReplacementFile(fs::path destination, std::string_view purpose)
    : m_destination(std::move(destination))
{
    const fs::path::string_type name = m_destination.filename().native();
    for (unsigned attempt = 0;; ++attempt)
    {
        // The file name is shortened where it must be, so the temporary name still fits
        // beside a destination whose own name is near the limit; the number keeps it unique.
        const fs::path suffix = PathFromText(".velt-" + std::string(purpose) + "-" +
                                             std::to_string(attempt));
        const std::size_t room = NameLimit - suffix.native().size();
        m_path = m_destination.parent_path() / (CutName(name, room) + suffix.native());
        // A dangling link is an entry too: it must not be written through.
        if (!EntryExists(m_path))
            return;
    }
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
    fs::rename(m_path, m_destination);
    m_committed = true;
}

} // namespace velt::detail
