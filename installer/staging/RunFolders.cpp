#include "staging/RunFolders.h"

#include <stdexcept>
#include <system_error>
#include <utility>

#include "files/EntryKinds.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

std::size_t Index(Place place) { return static_cast<std::size_t>(place); }

} // namespace

RunFolders::RunFolders(const fs::path& installDir, const fs::path& documentsDir)
    : m_paths{installDir / GameBinDir, documentsDir, documentsDir / "Mods"}
{
    // GameBinDir ends with a separator: the folder's own name is the last non-empty part.
    if (!m_paths[0].has_filename())
        m_paths[0] = m_paths[0].parent_path();
}

void RunFolders::Open(bool create)
{
    for (const Place place : AllPlaces)
    {
        const fs::path& path = m_paths[Index(place)];
        const EntryKind kind = KindOf(path);
        // The run's own folders are made by their path, as they are opened by it: they lie
        // above every target, where the player's links are followed on purpose. Nothing below
        // them is ever reached by a path again.
        if (kind == EntryKind::Missing && create)
            m_created[Index(place)] = fs::create_directories(path);
        else if (kind == EntryKind::Missing)
            continue;
        m_folders[Index(place)] = platform::OpenAnchoredFolder(path);
    }
}

platform::AnchoredFolder* RunFolders::Folder(Place place) const
{
    return m_folders[Index(place)].get();
}

platform::AnchoredFolder& RunFolders::Require(Place place) const
{
    platform::AnchoredFolder* folder = Folder(place);
    if (!folder)
        throw fs::filesystem_error("Folder missing", m_paths[Index(place)],
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    return *folder;
}

bool RunFolders::TakeCreated(Place place)
{
    return std::exchange(m_created[Index(place)], false);
}

fs::path RunFolders::PathOf(Place place, const fs::path& name) const
{
    return name.empty() ? m_paths[Index(place)] : m_paths[Index(place)] / name;
}

} // namespace velt::detail
