// A run's state on disk, read from names alone.
//
// A run builds each target's new state beside it as "<target>.velt-new" (staging), then swaps
// it in by renames ("<target>" becomes "<target>.velt-old", "<target>.velt-new" becomes
// "<target>"), then removes the ".velt-old" entries (clean-up). An uninstallation only renames
// its targets to ".velt-old" while staging. Before the first change a marker names the phase
// in each folder of the run ("VELT.velt-staging", then "VELT.velt-swapping"), and the names
// decide what the next run does with what an interrupted one left: staging is rolled back (the
// ".velt-new" entries removed, a ".velt-old" whose target is missing renamed back), swapping
// is rolled forward (the renames finished, the ".velt-old" entries removed). The markers' one
// line (the procedure and the phase) is only for the log: a marker that is forged, empty,
// torn or huge can only choose between those two, on the installer's own names in the run's
// own folders. Nothing read from disk names a place.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/EntryKinds.h"
#include "staging/RunFolders.h"
#include "velt/Installer.h"

namespace velt::detail
{

struct Target
{
    Place place;
    std::filesystem::path name;
    // What the new state must be: a staged entry of another kind is not swapped in.
    EntryKind kind;
    // A backup: what stands under its name is not replaced but kept as "<name>.N".
    bool keepsEarlier = false;
};

// Every target a run may change, in the order they are swapped.
const std::array<Target, 5>& Targets();
const Target& TargetNamed(const std::filesystem::path& name);

enum class Phase
{
    Staging,
    Swapping,
};

// What the procedures call themselves in the markers and the log.
inline constexpr std::string_view InstallationProcedure = "installation";
inline constexpr std::string_view UninstallationProcedure = "uninstallation";
inline constexpr std::string_view FixProcedure = "fix";

// Writes the phase's marker in every open folder of the run, each on the disk before the
// next; then removes the other phase's markers.
void MarkPhase(RunFolders& folders, Phase phase, std::string_view procedure);
// Removes every marker: the run is through.
void RemoveMarkers(RunFolders& folders);

// Restages Options.ini from its current content when it changed since its edit was staged:
// given the content the edit was made from, the edited content and the current content,
// returns what to swap in. Provided by the steps that edit the file.
using OptionsRestager = std::function<std::string(const std::string& base,
                                                  const std::string& edited,
                                                  const std::string& current)>;

struct Interrupted
{
    Phase phase = Phase::Staging;
    // "installation", ..., or empty when no marker says.
    std::string procedure;
};

// What an earlier run that did not finish left in the run's folders: nothing when no marker
// and none of the installer's staging names is there.
std::optional<Interrupted> FindInterrupted(RunFolders& folders);

// Puts right what an interrupted run left, as its phase says, and logs it. Throws when a step
// cannot be made; what is done stays done and the next run goes on from there.
void PutRight(RunFolders& folders, const Interrupted& interrupted,
              const OptionsRestager& restageOptions, InstallLog& log);

// The swap of every staged target, in order, then the clean-up. The same for a run and for the
// next run that finishes an interrupted one.
void SwapStaged(RunFolders& folders, const OptionsRestager& restageOptions, InstallLog& log);
// False, after a Warning for each, when something could not be removed yet.
bool CleanUp(RunFolders& folders, InstallLog& log);
// Removes what staging made and puts back what it set aside.
void RollBack(RunFolders& folders, InstallLog& log);

// The first "<name>.N", N from 1, that names nothing in the folder: where an earlier backup or
// kept file goes.
std::filesystem::path FreeNumberedName(platform::AnchoredFolder& folder,
                                       const std::filesystem::path& name);

// True when two regular files hold the same bytes (or are the same file).
bool SameFile(platform::AnchoredFolder& first, const std::filesystem::path& firstName,
              platform::AnchoredFolder& second, const std::filesystem::path& secondName);

// A journal left by an earlier version of the installer is never acted on: it is renamed
// ".rejected" and the log says which of VELT's places to look at.
void SetAsideOldJournals(RunFolders& folders, InstallLog& log);

} // namespace velt::detail
