#include "ReplacementFile.h"

#include <string>
#include <system_error>

#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace velt::detail
{

ReplacementFile::ReplacementFile(fs::path destination, std::string_view purpose)
    : m_destination(std::move(destination))
{
    const std::string stem = PathText(m_destination) + ".velt-" + std::string(purpose) + "-";
    for (unsigned attempt = 0;; ++attempt)
    {
        m_path = PathFromText(stem + std::to_string(attempt));
        // A dangling link is an entry too: it must not be written through.
        if (!fs::exists(fs::symlink_status(m_path)))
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
