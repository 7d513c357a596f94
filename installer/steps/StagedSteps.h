// The steps of a real run, each building its part of the new state beside the targets (see
// staging/), with the log lines of the changes they stand for.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "staging/RunSession.h"
#include "staging/StagedTree.h"
#include "velt/Installer.h"

namespace velt::detail
{

// The settings of Options.ini the tool sets: a key and its value.
using OptionsSettings = std::vector<std::pair<std::string, std::string>>;

// Stages the whole installation from the package folder.
void StageInstallation(RunSession& session, const std::filesystem::path& installDir,
                       InstallFlags flags, InstallLog& log);
// True when the package folder holds a d3d11.dll other than the one in the game's folder: a
// package to install, not what is left of the installation that was just finished.
bool HoldsFreshPackage(RunFolders& folders);
// True when the package folder still holds the very d3d11.dll in the game's folder: what is
// left of the package of an installation that was just finished.
bool HoldsInstalledLibrary(RunFolders& folders);
// After the swap: the package's names of what was installed go. False, after a Warning, when
// not all could.
bool RemovePackageNames(InstallLog& log);

// The lines of a deletion of the entry, whose removal the run stages.
void AnnounceRemoval(platform::AnchoredFolder& folder, const std::filesystem::path& name,
                     const std::filesystem::path& shown, InstallLog& log);

// Stages "Options.ini.velt-new" with the settings, its backup and the content the edit was
// made from, with the lines of the edit. A key the file lacks is added with `addMissing`, else
// nothing is edited. False when nothing is staged (a missing key or file, a file that is no
// regular file).
bool StageOptionsEdit(RunFolders& folders, const OptionsSettings& settings, bool addMissing,
                      InstallLog& log);
// Options.ini changed since its edit was staged: the same settings made again on the new
// content.
std::string RestageOptions(const std::string& base, const std::string& edited,
                           const std::string& current);

// True when the d3d11.dll in the game's folder is the one an installation put there, as the
// record in VELT's folder says (or, for an installation of an earlier version that kept no
// record, when VELT's folder is there).
bool IsVeltsLibrary(RunFolders& folders);
// Stages Corvane's settings file in the staged VELT folder.
void StageCorvaneSettings(RunFolders& folders, const std::filesystem::path& installDir,
                          InstallLog& log);

} // namespace velt::detail
