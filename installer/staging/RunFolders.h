// The folders a run changes, each opened once: the game's executable folder, the documents
// directory and its Mods folder. Every change of a run is made below one of them, relative to
// its handle, so nothing below them is ever reached through a link.
#pragma once

#include <array>
#include <filesystem>
#include <memory>

#include "platform/AnchoredFolder.h"

namespace velt::detail
{

enum class Place
{
    // The game's executable folder: d3d11.dll.
    GameBin,
    // The game's documents directory: VELT, Options.ini and its backups.
    Documents,
    // Its Mods folder: VELT Mod.
    Mods,
};

inline constexpr std::array<Place, 3> AllPlaces{Place::GameBin, Place::Documents, Place::Mods};

class RunFolders
{
public:
    RunFolders(const std::filesystem::path& installDir, const std::filesystem::path& documentsDir);

    // Opens the folders that are there; with `create`, the missing ones are created first (an
    // installation brings VELT into a documents directory the game has not made yet). The
    // player's links on the way to them are followed, here and only here.
    void Open(bool create);

    // The folder, or nothing where it is missing.
    platform::AnchoredFolder* Folder(Place place) const;
    platform::AnchoredFolder& Require(Place place) const;
    // True the first time it is asked for a folder that Open created, so that the first line
    // about an entry moving into it can say so.
    bool TakeCreated(Place place);
    // An entry's path for log lines.
    std::filesystem::path PathOf(Place place, const std::filesystem::path& name) const;

private:
    std::array<std::filesystem::path, 3> m_paths;
    std::array<std::unique_ptr<platform::AnchoredFolder>, 3> m_folders;
    std::array<bool, 3> m_created{};
};

} // namespace velt::detail
