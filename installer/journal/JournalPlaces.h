// The places a run's journal may name. A journal is read back from a folder that other
// programs can write, so before any of it is acted on, every path in it must be one of the
// places the run's procedure touches, below the directories its heading names, and those
// directories must be the ones the current run works on.
#pragma once

#include <filesystem>
#include <optional>

#include "journal/Change.h"

namespace velt::detail
{

enum class Procedure
{
    Installation,
    Uninstallation,
};

struct RunPlaces
{
    // Nothing for a journal of an earlier version, which did not say: it may name the places
    // of either procedure.
    std::optional<Procedure> procedure;
    std::filesystem::path packageDir;
    std::filesystem::path gameDir;
    std::filesystem::path documentsDir;
};

// The path's text made plain: no "." or ".." component, no separator at the end.
std::filesystem::path NormalPath(const std::filesystem::path& path);

// True when the two name the same folder, as the system compares names.
bool SamePath(const std::filesystem::path& first, const std::filesystem::path& second);

// The first path of the change that is not a place the run's procedure touches (its entries,
// their backups and the names the run sets them aside under); nothing when all are.
std::optional<std::filesystem::path> ForeignPath(const RunPlaces& places, const Change& change);

// A link or junction between the run's directory that holds the path and the path's own name,
// as the disk is now: acting on the path would reach through it.
std::optional<std::filesystem::path> LinkOnTheWay(const RunPlaces& places,
                                                  const std::filesystem::path& path);

} // namespace velt::detail
