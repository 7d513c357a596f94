/*
 * Keeps a run's progress in file names, so that a run stopped at any point can be finished or
 * undone from what the folders hold. MarkPhase records the phase, SwapStaged renames staged
 * entries into place, CleanUp removes what they replaced, and RollBack undoes staging.
 * FindInterrupted turns leftover names back into a phase, and PutRight picks the matching path
 * from it. These steps walk the same table of targets, skip folders that are not open and look at
 * what exists before acting, so they can be repeated after an interruption. Markers must go last,
 * once the work they announce is done.
 */
#include "staging/RunState.h"

#include <exception>
#include <string>
#include <system_error>

#include "files/ToolNames.h"

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

const fs::path StagingMarker = "VELT.velt-staging";
const fs::path SwappingMarker = "VELT.velt-swapping";
const fs::path OldJournal = "VELT.velt-journal";

// A marker's line is read only for the log; more than this is no marker of ours.
constexpr std::size_t MarkerLimit = 256;
// Files compared byte for byte are read whole; nothing the installer compares comes near.
constexpr std::size_t CompareLimit = std::size_t{1} << 30;

const fs::path& MarkerOf(Phase phase)
{
    return phase == Phase::Staging ? StagingMarker : SwappingMarker;
}

std::string_view PhaseWord(Phase phase)
{
    return phase == Phase::Staging ? "staging" : "swapping";
}

bool Exists(platform::AnchoredFolder& folder, const fs::path& name)
{
    return folder.KindOf(name) != EntryKind::Missing;
}

// The procedure a marker names, when it is one of ours.
std::string ProcedureIn(platform::AnchoredFolder& folder, const fs::path& marker)
{
    // Each failure ends in an empty name, which costs only the wording of the log; the phase was
    // already known from the marker's file name.
    try
    {
        if (folder.KindOf(marker) != EntryKind::File)
            return {};
        const std::string line = folder.ReadFile(marker, MarkerLimit);
        // rfind from position 0 matches only at the start of the line, and the added space ends
        // the word. "uninstallation staging" is thus not taken for "installation", and "fixed"
        // would not pass for "fix".
        for (const std::string_view known :
             {InstallationProcedure, UninstallationProcedure, FixProcedure})
            if (line.rfind(std::string(known) + " ", 0) == 0)
                return std::string(known);
    }
    catch (const std::exception&)
    {
        // Unreadable: the marker's name alone decides.
    }
    return {};
}

std::string Describe(const std::string& procedure)
{
    return procedure.empty() ? std::string("run of the installer") : procedure;
}

// Keeps a change made to the file between staging and swap. If the edit was made from content A
// and the file now holds B, the restager gets A, the edited text and B, and its result replaces
// the staged file. SwapTarget must call this before it renames anything, while the current file
// still stands under its own name.
void RestageOptionsIfChanged(platform::AnchoredFolder& folder, const Target& target,
                             const OptionsRestager& restage, const fs::path& shownPath,
                             InstallLog& log)
{
    const fs::path base = WithSuffix(target.name, BaseSuffix);
    const fs::path staged = WithSuffix(target.name, NewSuffix);
    // Without a restager, a base copy or a current file there is nothing to compare, and the
    // staged file is swapped in as it is.
    if (!restage || folder.KindOf(base) != EntryKind::File ||
        folder.KindOf(target.name) != EntryKind::File)
        return;
    const std::string baseContent = folder.ReadFile(base, CompareLimit);
    const std::string current = folder.ReadFile(target.name, CompareLimit);
    if (current == baseContent)
        return;
    log.Info("\"", LogPath(shownPath),
             "\" changed since its edit was prepared: the edit is made again on its new content.");
    const std::string edited = folder.ReadFile(staged, CompareLimit);
    const std::string restaged = restage(baseContent, edited, current);
    folder.RemoveEntry(staged);
    folder.WriteNewFile(staged, restaged);
    // The rewritten content goes to the disk before the renames make it the live file.
    folder.FlushVolume();
}

// Swaps one target by renames within its folder. For a target "X" that exists, "X" becomes
// "X.velt-old" and then "X.velt-new" becomes "X". Each step is chosen from what is there now, so a
// repeated call goes on where the last one stopped.
void SwapTarget(RunFolders& folders, const Target& target, const OptionsRestager& restage,
                InstallLog& log)
{
    platform::AnchoredFolder* folder = folders.Folder(target.place);
    if (!folder)
        return;
    const fs::path staged = WithSuffix(target.name, NewSuffix);
    // No staged entry means that this target was already swapped or that the run had nothing for
    // it. Returning here is what lets a finished target stay untouched when the swap is repeated.
    const EntryKind stagedKind = folder->KindOf(staged);
    if (stagedKind == EntryKind::Missing)
        return;
    // The kind is checked before the current entry is moved, so a wrong staged entry never
    // displaces a good target.
    if (stagedKind != target.kind)
    {
        log.Warning("Removing \"", LogPath(folders.PathOf(target.place, staged)),
                    "\": it is not what the installer prepares under that name.");
        folder->RemoveTree(staged);
        return;
    }
    if (target.name == "Options.ini")
        RestageOptionsIfChanged(*folder, target, restage,
                                folders.PathOf(target.place, target.name), log);

    // If an earlier swap stopped between the two renames, the target is missing here. The branch
    // is skipped, so the ".velt-old" entry survives and only the last rename remains to be done.
    const EntryKind currentKind = folder->KindOf(target.name);
    if (currentKind != EntryKind::Missing)
    {
        if (target.keepsEarlier)
        {
            // An earlier backup with the same bytes is dropped instead of numbered, so repeated
            // runs on an unchanged file do not pile up copies.
            if (currentKind == EntryKind::File && SameFile(*folder, target.name, *folder, staged))
                folder->RemoveEntry(target.name);
            else
                folder->Rename(target.name, FreeNumberedName(*folder, target.name));
        }
        else
        {
            const fs::path old = WithSuffix(target.name, OldSuffix);
            // Frees the name for the rename below. This is reached only while a current target
            // exists, so the entry removed is not the sole copy of what stood there.
            if (Exists(*folder, old))
                folder->RemoveTree(old);
            folder->Rename(target.name, old);
        }
    }
    folder->Rename(staged, target.name);
}

void ForEachOpenFolder(RunFolders& folders,
                       const std::function<void(platform::AnchoredFolder&)>& action)
{
    for (const Place place : AllPlaces)
        if (platform::AnchoredFolder* folder = folders.Folder(place))
            action(*folder);
}

} // namespace

// Numbers are tried in order: with "Options.ini.backup.1" and ".2" taken the result is
// "Options.ini.backup.3", and a gap is filled first. The name is only found, not reserved, so the
// caller must use it before anything else can take it.
fs::path FreeNumberedName(platform::AnchoredFolder& folder, const fs::path& name)
{
    for (unsigned number = 1;; ++number)
    {
        fs::path candidate = WithSuffix(name, "." + std::to_string(number));
        if (!Exists(folder, candidate))
            return candidate;
    }
}

// The table's order is the order of the swap: the backup of Options.ini goes in before the edited
// file, so an interruption between them leaves the backup already in place. The array lives until
// the program ends, so references to its entries stay valid.
const std::array<Target, 5>& Targets()
{
    static const std::array<Target, 5> targets{
        Target{Place::GameBin, ProxyLibraryName, EntryKind::File},
        Target{Place::Documents, DocumentsFolderName, EntryKind::Directory},
        Target{Place::Documents, "Options.ini.backup", EntryKind::File, true},
        Target{Place::Documents, "Options.ini", EntryKind::File},
        Target{Place::Mods, ModFolderName, EntryKind::Directory},
    };
    return targets;
}

// The name must be one from the table; another one is a programming error and throws.
const Target& TargetNamed(const fs::path& name)
{
    for (const Target& target : Targets())
        if (target.name == name)
            return target;
    throw std::logic_error("No target named " + PathText(name));
}

// The cheap tests come first: kind, identity, size, and only then both contents in memory. A
// missing entry, a folder or a link gives false, so callers need not check for existence. Two
// names of one file match by identity without being read.
bool SameFile(platform::AnchoredFolder& first, const fs::path& firstName,
              platform::AnchoredFolder& second, const fs::path& secondName)
{
    if (first.KindOf(firstName) != EntryKind::File || second.KindOf(secondName) != EntryKind::File)
        return false;
    if (first.IdentityOf(firstName) == second.IdentityOf(secondName))
        return true;
    if (first.SizeOf(firstName) != second.SizeOf(secondName))
        return false;
    return first.ReadFile(firstName, CompareLimit) == second.ReadFile(secondName, CompareLimit);
}

// Writes the new markers everywhere before removing an old one, so that a change of phase never
// leaves the run without a marker. A stop in between can leave both kinds, which FindInterrupted
// settles in favour of swapping.
void MarkPhase(RunFolders& folders, Phase phase, std::string_view procedure)
{
    const std::string line = std::string(procedure) + " " + std::string(PhaseWord(phase)) + "\n";
    ForEachOpenFolder(folders, [&](platform::AnchoredFolder& folder) {
        // A marker left under this name is removed first, whatever its kind, because the line is
        // written as a new file.
        if (Exists(folder, MarkerOf(phase)))
            folder.RemoveTree(MarkerOf(phase));
        folder.WriteNewFile(MarkerOf(phase), line);
        folder.FlushNames();
    });
    const Phase other = phase == Phase::Staging ? Phase::Swapping : Phase::Staging;
    ForEachOpenFolder(folders, [&](platform::AnchoredFolder& folder) {
        if (Exists(folder, MarkerOf(other)))
            folder.RemoveTree(MarkerOf(other));
    });
}

void RemoveMarkers(RunFolders& folders)
{
    // Both kinds are looked for in each folder, since an interrupted change of phase can leave the
    // two side by side.
    ForEachOpenFolder(folders, [&](platform::AnchoredFolder& folder) {
        for (const Phase phase : {Phase::Swapping, Phase::Staging})
            if (Exists(folder, MarkerOf(phase)))
                folder.RemoveTree(MarkerOf(phase));
    });
}

std::optional<Interrupted> FindInterrupted(RunFolders& folders)
{
    std::optional<Interrupted> found;
    ForEachOpenFolder(folders, [&](platform::AnchoredFolder& folder) {
        for (const Phase phase : {Phase::Swapping, Phase::Staging})
        {
            if (!Exists(folder, MarkerOf(phase)))
                continue;
            // Swapping outranks staging across all folders. If one folder has only a staging
            // marker and the next a swapping one, the result is Swapping: those markers are
            // written after staging is complete, so everything needed to go forward is there. The
            // replacement also clears the procedure, which is then read from the swapping marker.
            if (!found || (phase == Phase::Swapping && found->phase == Phase::Staging))
                found = Interrupted{phase, {}};
            // The first marker that names a known procedure wins; an unreadable one leaves the
            // name empty for a later marker to fill.
            if (found->procedure.empty())
                found->procedure = ProcedureIn(folder, MarkerOf(phase));
        }
    });
    if (found)
        return found;
    // Names of a run without a marker: a marker removed by hand, or a forged state. Rolling
    // back is what changes least.
    for (const Target& target : Targets())
    {
        platform::AnchoredFolder* folder = folders.Folder(target.place);
        if (!folder)
            continue;
        // One leftover name is enough. The empty procedure makes the log speak of a "run of the
        // installer".
        for (const std::string_view suffix : {NewSuffix, OldSuffix, BaseSuffix})
            if (Exists(*folder, WithSuffix(target.name, suffix)))
                return Interrupted{Phase::Staging, {}};
    }
    return std::nullopt;
}

// Undoes staging target by target and may be repeated: what was already removed or renamed back is
// simply not found. With "X.velt-new" beside "X" only the first goes; with "X.velt-old" and no "X"
// the old entry gets its name back.
void RollBack(RunFolders& folders, InstallLog& log)
{
    for (const Target& target : Targets())
    {
        platform::AnchoredFolder* folder = folders.Folder(target.place);
        if (!folder)
            continue;
        const fs::path staged = WithSuffix(target.name, NewSuffix);
        if (Exists(*folder, staged))
            folder->RemoveTree(staged);
        const fs::path base = WithSuffix(target.name, BaseSuffix);
        if (Exists(*folder, base))
            folder->RemoveTree(base);
        const fs::path old = WithSuffix(target.name, OldSuffix);
        if (!Exists(*folder, old))
            continue;
        // A free name shows that the run set the target aside. If something stands there, renaming
        // would have to destroy one of the two, so both stay and the user decides.
        if (!Exists(*folder, target.name))
            folder->Rename(old, target.name);
        else
            log.Warning("Both \"", LogPath(folders.PathOf(target.place, target.name)),
                        "\" and \"", LogPath(folders.PathOf(target.place, old)),
                        "\" are there: the installer keeps both. Look at the second and "
                        "remove it by hand once you no longer need it.");
    }
    // A kept library that is only a second name of the one in place was made by the run.
    if (platform::AnchoredFolder* gameBin = folders.Folder(Place::GameBin))
    {
        // Done after the loop, because a library that was set aside must be back under its own
        // name before the two can be compared. A kept library with other bytes stays.
        const fs::path previous = WithSuffix(ProxyLibraryName, PreviousSuffix);
        if (SameFile(*gameBin, previous, *gameBin, ProxyLibraryName))
            gameBin->RemoveEntry(previous);
    }
    // The restored names are flushed before the callers remove the markers; otherwise a crash
    // could lose the renames while the markers were already gone.
    ForEachOpenFolder(folders, [](platform::AnchoredFolder& folder) { folder.FlushNames(); });
}

// An exception stops at the failing target: those before it are in place, the rest still staged
// for the next run. The flush at the end comes before CleanUp deletes the replaced entries, so
// they are not given up before the new names are on the disk.
void SwapStaged(RunFolders& folders, const OptionsRestager& restageOptions, InstallLog& log)
{
    for (const Target& target : Targets())
        SwapTarget(folders, target, restageOptions, log);
    ForEachOpenFolder(folders, [](platform::AnchoredFolder& folder) { folder.FlushNames(); });
}

bool CleanUp(RunFolders& folders, InstallLog& log)
{
    bool complete = true;
    // Failures to remove a name are logged here and do not stop the rest of the clean-up. A
    // failure that a later run may overcome sets complete to false, and the callers then keep the
    // markers.
    const auto removeQuietly = [&](Place place, const fs::path& name) {
        platform::AnchoredFolder* folder = folders.Folder(place);
        if (!folder)
            return;
        try
        {
            if (Exists(*folder, name))
                folder->RemoveTree(name);
        }
        catch (const fs::filesystem_error& failure)
        {
            // Other errors, such as a file in use, may pass, so they are left for the next run.
            // Only an operation the system does not support goes on to the rename below.
            if (failure.code() != std::errc::operation_not_supported)
            {
                complete = false;
                log.Warning("Unable to remove \"", LogPath(folders.PathOf(place, name)),
                            "\": ", LogText(failure.what()),
                            ". The next run of the installer tries again.");
                return;
            }
            // What this system can never remove (a link under Wine) is moved out of the way
            // and left to the player, so no later run stumbles over it.
            try
            {
                // "X.velt-old" becomes, for example, "X.velt-old.1", a name FindInterrupted does
                // not look for. That settles the entry, so complete stays true and the markers may
                // go.
                const fs::path kept = FreeNumberedName(*folder, name);
                folder->Rename(name, kept);
                log.Warning("Unable to remove \"", LogPath(folders.PathOf(place, kept)),
                            "\": ", LogText(failure.what()), ". Remove it by hand.");
            }
            catch (const std::exception& again)
            {
                complete = false;
                log.Warning("Unable to remove \"", LogPath(folders.PathOf(place, name)),
                            "\": ", LogText(again.what()),
                            ". The next run of the installer tries again.");
            }
        }
        catch (const std::exception& failure)
        {
            complete = false;
            log.Warning("Unable to remove \"", LogPath(folders.PathOf(place, name)), "\": ",
                        LogText(failure.what()),
                        ". The next run of the installer tries again.");
        }
    };
    for (const Target& target : Targets())
    {
        removeQuietly(target.place, WithSuffix(target.name, OldSuffix));
        removeQuietly(target.place, WithSuffix(target.name, BaseSuffix));
    }
    // Where the download mark is a file of its own name, it marked the library that was
    // swapped out. A system whose names cannot hold it keeps it as a stream, which went along.
    const fs::path mark = PathFromText(PathText(ProxyLibraryName) + ":Zone.Identifier");
    bool markBeside = false;
    try
    {
        // Asking for this name can itself fail where the system does not accept it; the mark then
        // counts as absent and the clean-up goes on.
        platform::AnchoredFolder* gameBin = folders.Folder(Place::GameBin);
        markBeside = gameBin && gameBin->KindOf(mark) != EntryKind::Missing;
    }
    catch (const fs::filesystem_error&)
    {
    }
    if (markBeside)
        removeQuietly(Place::GameBin, mark);
    // A kept library that is now in place again (an uninstallation put it back) is kept no
    // longer.
    if (platform::AnchoredFolder* gameBin = folders.Folder(Place::GameBin))
    {
        const fs::path previous = WithSuffix(ProxyLibraryName, PreviousSuffix);
        // Removes the kept library only when it matches the one in place; one that differs is
        // still needed and stays.
        if (SameFile(*gameBin, previous, *gameBin, ProxyLibraryName))
            removeQuietly(Place::GameBin, previous);
    }
    return complete;
}

// In both branches the markers are removed after the work, so a stop or an exception on the way
// leaves them and the next run takes the same branch again.
void PutRight(RunFolders& folders, const Interrupted& interrupted,
              const OptionsRestager& restageOptions, InstallLog& log)
{
    const std::string what = Describe(interrupted.procedure);
    if (interrupted.phase == Phase::Swapping)
    {
        log.Warning("An interrupted ", what,
                    " was found in these directories; finishing it first...");
        SwapStaged(folders, restageOptions, log);
        // What cannot be removed yet keeps the marker, for the next run to try again.
        if (CleanUp(folders, log))
            RemoveMarkers(folders);
        log.Info("The interrupted ", what, " is finished.");
    }
    else
    {
        log.Warning("An interrupted ", what,
                    " was found in these directories; taking it back first...");
        RollBack(folders, log);
        RemoveMarkers(folders);
        log.Info("The interrupted ", what, " is taken back; it changed nothing.");
    }
}

void SetAsideOldJournals(RunFolders& folders, InstallLog& log)
{
    for (const Place place : {Place::Documents, Place::GameBin})
    {
        platform::AnchoredFolder* folder = folders.Folder(place);
        if (!folder || !Exists(*folder, OldJournal))
            continue;
        // The first journal becomes "VELT.velt-journal.rejected"; if that name is taken, the next
        // becomes "VELT.velt-journal.rejected.1". No earlier one is overwritten, and since the
        // original name is gone the warning is not repeated on the next run.
        fs::path rejected = WithSuffix(OldJournal, ".rejected");
        if (Exists(*folder, rejected))
            rejected = FreeNumberedName(*folder, rejected);
        folder->Rename(OldJournal, rejected);
        log.Warning("A journal of an earlier version of the installer was found and not acted "
                    "on; it is kept as \"",
                    LogPath(folders.PathOf(place, rejected)),
                    "\". If that version was interrupted, look at \"",
                    LogPath(folders.PathOf(Place::GameBin, ProxyLibraryName)), "\", \"",
                    LogPath(folders.PathOf(Place::Documents, DocumentsFolderName)), "\" and \"",
                    LogPath(folders.PathOf(Place::Mods, ModFolderName)),
                    "\", and at entries beside them whose names hold \".velt-aside-\".");
    }
}

} // namespace velt::detail
