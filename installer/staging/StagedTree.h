// Builds the new state of a run's targets beside them, under "<target>.velt-new": package
// files as second names of the package's own where both lie on one volume (the package stays
// whole until the swap), copies otherwise; an earlier folder's files the same way from the
// folder itself. Nothing is moved out of the package and nothing in place is written over.
// Each change is made relative to a run folder's handle; nothing is flushed one file at a
// time: Flush puts everything on the disk at once before the swap.
#pragma once

#include <filesystem>
#include <set>

#include "platform/AnchoredFolder.h"
#include "staging/RunFolders.h"
#include "velt/Installer.h"

namespace velt::detail
{

class StagedTree
{
public:
    StagedTree(RunFolders& folders, InstallLog& log);

    // Gives `to` in `into` the content of the regular file `from` in `source`.
    void PlaceFile(platform::AnchoredFolder& source, const std::filesystem::path& from,
                   platform::AnchoredFolder& into, const std::filesystem::path& to);
    // Builds the folder `to` in `folder` from the folder `from` there, entry by entry.
    void CopyFolder(platform::AnchoredFolder& folder, const std::filesystem::path& from,
                    const std::filesystem::path& to);
    // Brings the package's entry `entry` into the staged `<name>.velt-new` in `place`, with the
    // log lines of a move to `<name>`; a folder is merged into what the staged folder holds
    // already.
    void StageMove(platform::AnchoredFolder& package, const std::filesystem::path& packageDir,
                   const std::filesystem::path& entry, Place place,
                   const std::filesystem::path& name);
    // Every staged change on the disk.
    void Flush();

private:
    void StageChildren(platform::AnchoredFolder& package, const std::filesystem::path& packageDir,
                       const std::filesystem::path& from, platform::AnchoredFolder& into,
                       const std::filesystem::path& staged, const std::filesystem::path& shown,
                       bool existed);

    RunFolders& m_folders;
    InstallLog& m_log;
};

} // namespace velt::detail
