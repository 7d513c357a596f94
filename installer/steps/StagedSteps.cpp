/*
 * Prepares an installation beside the files in use, under names that carry a suffix, so that the
 * swap to the new files can come as a separate step. StageInstallation sets the order: it copies
 * VELT's present folder, adds backups, the package's files, the settings and a record of the
 * library's hash, then flushes it all to disk. That record later lets IsVeltsLibrary tell VELT's
 * library from another program's. The folders are reached through RunFolders, which the staging
 * functions share. Options.ini is staged together with the content it was edited from, which is
 * what RestageOptions needs to repeat the edit on newer content.
 */
#include "steps/StagedSteps.h"

#include <exception>
#include <optional>

#include "checks/PackageCheck.h"
#include "files/Sha256.h"
#include "files/ToolNames.h"
#include "platform/DownloadMarkPlatform.h"
#include "steps/OptionsEditor.h"
#include "steps/OptionsValues.h"
#include "steps/SettingsFiles.h"

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

const fs::path OptionsName = "Options.ini";
const fs::path SettingsName = "Settings.ini";
const fs::path CorvaneName = "Corvane.ini";
// The record of the d3d11.dll an installation put in place, inside VELT's folder.
const fs::path InstalledRecordName = "Installed.velt-manifest";
// StageInstallation writes this prefix, the hash and a line end; RecordedLibraryHash takes them
// apart again. Records already on players' disks hold this very text, so with a changed prefix
// their libraries would no longer count as VELT's.
constexpr std::string_view RecordPrefix = "d3d11.dll sha256 ";
// 1 << 30 is 1,073,741,824 bytes, or 1 GiB: the limit handed to ReadFile when a library is read
// whole for its hash.
constexpr std::size_t LibraryLimit = std::size_t{1} << 30;

fs::path Staged(const fs::path& name) { return WithSuffix(name, NewSuffix); }

// The backup of `file` beside it in the staged folder, with the lines of a backup of `shown`:
// a backup there already that differs is kept under a number of its own.
void StageBackup(StagedTree& tree, platform::AnchoredFolder& folder, const fs::path& file,
                 const fs::path& shown, InstallLog& log)
{
    const fs::path backup = WithSuffix(file, ".backup");
    const fs::path shownBackup = WithSuffix(shown, ".backup");
    log.Info("Backing up file \"", LogPath(shown), "\" to \"", LogPath(shownBackup), "\"...");
    if (folder.KindOf(file) != EntryKind::File)
    {
        log.Warning("Backup failed. Source file doesn't exist.");
        return;
    }
    const EntryKind backupKind = folder.KindOf(backup);
    // Both branches leave the backup's name free for PlaceFile below: a backup that matches the
    // file is dropped, anything else under the name moves to a numbered one.
    if (backupKind == EntryKind::File && SameFile(folder, file, folder, backup))
    {
        folder.RemoveEntry(backup);
    }
    else if (backupKind != EntryKind::Missing)
    {
        const fs::path kept = FreeNumberedName(folder, backup);
        log.Info("Keeping the earlier backup as \"", LogPath(shown.parent_path() / kept.filename()),
                 "\"");
        folder.Rename(backup, kept);
    }
    tree.PlaceFile(folder, file, folder, backup);
}

// Three answers that IsVeltsLibrary keeps apart: nothing when there is no record, an empty string
// when the record does not start with the prefix, and otherwise the hash. The empty string must
// not become nothing, or a damaged record would be taken for an installation that kept none.
std::optional<std::string> RecordedLibraryHash(platform::AnchoredFolder& documents)
{
    const fs::path record = DocumentsFolderName / InstalledRecordName;
    if (documents.KindOf(record) != EntryKind::File)
        return std::nullopt;
    const std::string line = documents.ReadFile(record, 4096);
    // Searching backwards from position 0 can match at the very start alone, so this tests for the
    // prefix. The prefix has 17 characters, so the hash begins at index 17.
    if (line.rfind(RecordPrefix, 0) != 0)
        return std::string();
    std::string hash = line.substr(RecordPrefix.size());
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r'))
        hash.pop_back();
    return hash;
}

// Another program's d3d11.dll in the game's folder is kept beside it, as a second name of the
// same file, to be put back when VELT is uninstalled.
void KeepForeignLibrary(RunFolders& folders, platform::AnchoredFolder& package, InstallLog& log)
{
    platform::AnchoredFolder& gameBin = folders.Require(Place::GameBin);
    // Nothing needs keeping when the game's folder has no such library, when it is the package's
    // own, or when an earlier installation of VELT put it there.
    if (gameBin.KindOf(ProxyLibraryName) != EntryKind::File ||
        SameFile(package, ProxyLibraryName, gameBin, ProxyLibraryName) || IsVeltsLibrary(folders))
        return;
    fs::path kept = WithSuffix(ProxyLibraryName, PreviousSuffix);
    if (gameBin.KindOf(kept) != EntryKind::Missing)
    {
        // The library was already kept under this name, for instance by a run that ended before
        // the swap. A second copy under a number would add nothing.
        if (SameFile(gameBin, kept, gameBin, ProxyLibraryName))
            return;
        kept = FreeNumberedName(gameBin, kept);
    }
    log.Warning("\"", LogPath(folders.PathOf(Place::GameBin, ProxyLibraryName)),
                "\" is not VELT's (another program's library, or a translation layer): VELT "
                "replaces it and keeps it as \"",
                LogPath(folders.PathOf(Place::GameBin, kept)),
                "\". Uninstalling VELT puts it back.");
    // The kept file gets its final name at once, without the staging suffix. That only adds a
    // name: the library in use stays where it is until the swap.
    StagedTree(folders, log).PlaceFile(gameBin, ProxyLibraryName, gameBin, kept);
}

// The download mark: on NTFS a stream of the file, which a second name of the package's file
// shares; elsewhere a file of its own name beside the library, left there by the one the
// installation replaces.
void UnblockStaged(RunFolders& folders, InstallLog& log)
{
    // Needs the library to be staged already, since the mark is looked for on the staged file. The
    // log names the mark by the library's final name, the one a player knows.
    constexpr std::string_view MarkSuffix = ":Zone.Identifier";
    const fs::path shownMark =
        PathFromText(PathText(folders.PathOf(Place::GameBin, ProxyLibraryName)) + std::string(MarkSuffix));
    const fs::path stagedMark = PathFromText(
        PathText(folders.PathOf(Place::GameBin, Staged(ProxyLibraryName))) + std::string(MarkSuffix));
    platform::AnchoredFolder& gameBin = folders.Require(Place::GameBin);
    const fs::path markName = PathFromText(PathText(ProxyLibraryName) + std::string(MarkSuffix));
    bool markBeside = false;
    try
    {
        markBeside = gameBin.KindOf(markName) != EntryKind::Missing;
    }
    catch (const fs::filesystem_error&)
    {
        // A system whose names cannot hold the mark's keeps it as a stream.
    }
    // The two marks are looked for separately, as either may exist without the other. One found
    // only beside the installed library is reported, but nothing is removed for it here.
    const bool markOnStaged = platform::DownloadMarks().MarkExists(stagedMark);
    if (!markBeside && !markOnStaged)
    {
        log.Info("VELT DLL is not blocked");
        return;
    }
    log.Warning("Deleting \"", LogPath(shownMark), "\"");
    // A mark of its own name goes with the library it marks, once that is swapped out.
    if (markOnStaged)
        platform::DownloadMarks().RemoveMark(stagedMark);
    log.Note("VELT DLL unblocked");
}

// Empties a folder at every depth but leaves the directories standing. Names are built from the
// folder passed in, so they stay relative to the anchored folder.
void RemoveFiles(platform::AnchoredFolder& folder, const fs::path& dir)
{
    for (const platform::FolderEntry& child : folder.List(dir))
    {
        const fs::path name = dir / child.path.filename();
        if (child.kind == EntryKind::Directory)
            RemoveFiles(folder, name);
        else
            folder.RemoveEntry(name);
    }
}

} // namespace

// Only logs and counts; nothing is deleted here. The name is the path inside the anchored folder,
// used for looking, and shown is the full path for the log; both grow by the same child name on
// the way down. Each entry advances the progress once, a directory after its children: a folder
// with two files makes three steps.
void AnnounceRemoval(platform::AnchoredFolder& folder, const fs::path& name, const fs::path& shown,
                     InstallLog& log)
{
    if (folder.KindOf(name) != EntryKind::Directory)
    {
        log.Warning("Deleting \"", LogPath(shown), "\"");
        log.AdvanceProgress();
        return;
    }
    log.Info("Recursively deleting directory \"", LogPath(shown), "\"");
    for (const platform::FolderEntry& child : folder.List(name))
        AnnounceRemoval(folder, name / child.path.filename(), shown / child.path.filename(), log);
    log.AdvanceProgress();
}

// Decides by the recorded hash where there is a record, and otherwise by what else of VELT is
// installed. Folders are asked for with Folder, not Require, because a place that is absent is an
// answer here and not a failure.
bool IsVeltsLibrary(RunFolders& folders)
{
    platform::AnchoredFolder* gameBin = folders.Folder(Place::GameBin);
    platform::AnchoredFolder* documents = folders.Folder(Place::Documents);
    if (!gameBin || gameBin->KindOf(ProxyLibraryName) != EntryKind::File)
        return false;
    const std::optional<std::string> recorded =
        documents ? RecordedLibraryHash(*documents) : std::nullopt;
    if (!recorded)
    {
        // Installed by a version that kept no record: VELT's while a part of VELT is there.
        platform::AnchoredFolder* mods = folders.Folder(Place::Mods);
        const bool veltThere =
            (documents && documents->KindOf(DocumentsFolderName) == EntryKind::Directory) ||
            (mods && mods->KindOf(ModFolderName) == EntryKind::Directory);
        // A library that matches the copy kept under the previous suffix is the other program's:
        // KeepForeignLibrary has saved it, but VELT's has not replaced it yet.
        return veltThere && !SameFile(*gameBin, WithSuffix(ProxyLibraryName, PreviousSuffix),
                                      *gameBin, ProxyLibraryName);
    }
    // A library that was replaced since the installation has another hash and is no longer VELT's.
    // The empty string of a damaged record equals no hash, so it gives false as well.
    return *recorded == Sha256Hex(gameBin->ReadFile(ProxyLibraryName, LibraryLimit));
}

// Writes into the staged copy of VELT's folder, so that copy must exist first.
void StageCorvaneSettings(RunFolders& folders, const fs::path& installDir, InstallLog& log)
{
    log.Info("Writing VELT Corvane settings file...");
    platform::AnchoredFolder& documents = folders.Require(Place::Documents);
    const fs::path staged = Staged(DocumentsFolderName) / CorvaneName;
    const std::string settings = CorvaneSettingsText(installDir, log);
    // The name may be taken by the Corvane.ini of the merged old folder or of the package. It is
    // cleared so that the settings go into a new file and not through whatever stands there.
    if (documents.KindOf(staged) != EntryKind::Missing)
        documents.RemoveTree(staged);
    documents.WriteNewFile(staged, settings);
}

// Stages every part but swaps none: the names in use keep their content until the caller moves on.
// The order of the steps matters, as several build on what an earlier one staged.
void StageInstallation(RunSession& session, const fs::path& installDir, InstallFlags flags,
                       InstallLog& log)
{
    RunFolders& folders = session.Folders();
    const fs::path packageDir = PackageDir();
    const std::unique_ptr<platform::AnchoredFolder> package =
        platform::OpenAnchoredFolder(packageDir);
    platform::AnchoredFolder& documents = folders.Require(Place::Documents);
    StagedTree tree(folders, log);

    // VELT's folder is merged: the new one starts from the files of the one there.
    if (documents.KindOf(DocumentsFolderName) == EntryKind::Directory)
        tree.CopyFolder(documents, DocumentsFolderName, Staged(DocumentsFolderName));
    const fs::path veltShown = folders.PathOf(Place::Documents, DocumentsFolderName);

    // Taken before the package's files join the staged folder, so the backup holds the player's
    // settings even if the package brings a Settings.ini of its own.
    log.Info("Backing up Settings.ini file if it exists...");
    StageBackup(tree, documents, Staged(DocumentsFolderName) / SettingsName,
                veltShown / SettingsName, log);

    log.Info("Installing DLL and related files...");
    KeepForeignLibrary(folders, *package, log);
    tree.StageMove(*package, packageDir, ProxyLibraryName, Place::GameBin, ProxyLibraryName);
    UnblockStaged(folders, log);

    log.Info("Installing VELT documents files...");
    tree.StageMove(*package, packageDir, DocumentsFolderName, Place::Documents,
                   DocumentsFolderName);
    // Comes after the package's documents are staged, so that the file naming this game directory
    // is the one that stays.
    StageCorvaneSettings(folders, installDir, log);
    // The record lies inside the staged folder and so comes into place with it. The hash is read
    // from the package, whose library is still there under its own name after StageMove;
    // RemovePackageNames is what takes it away.
    const fs::path record = Staged(DocumentsFolderName) / InstalledRecordName;
    if (documents.KindOf(record) != EntryKind::Missing)
        documents.RemoveTree(record);
    documents.WriteNewFile(record, std::string(RecordPrefix) +
                                       Sha256Hex(package->ReadFile(ProxyLibraryName, LibraryLimit)) +
                                       "\n");

    // The mod folder is replaced as a whole, so no file of an older version lingers in it.
    log.Info("Installing Sims 4 mod files...");
    log.Info("Removing old VELT mod...");
    platform::AnchoredFolder& mods = folders.Require(Place::Mods);
    // The old folder is only announced here and stays in place while the new one is staged next to
    // it.
    if (mods.KindOf(ModFolderName) != EntryKind::Missing)
        AnnounceRemoval(mods, ModFolderName, folders.PathOf(Place::Mods, ModFolderName), log);
    log.Info("Installing new VELT mod...");
    tree.StageMove(*package, packageDir, ModFolderName, Place::Mods, ModFolderName);

    log.Info("Modifying Sims 4 Options.ini file...");
    // The result is not looked at: an Options.ini that cannot be edited leaves a warning in the
    // log and does not stop the installation.
    if ((flags & ModifyGameOptions) != 0)
        StageOptionsEdit(folders, {{std::string(ForcedDx9Key), "0"}}, false, log);

    // The write-ahead rule: everything staged is on the disk before the first swap.
    tree.Flush();
}

// True when the package has a library that is not the one in the game's folder; without a game
// folder, having one is enough. A failure counts as false, so this is not the plain opposite of
// HoldsInstalledLibrary: both are false when the package folder cannot be opened.
bool HoldsFreshPackage(RunFolders& folders)
{
    try
    {
        const std::unique_ptr<platform::AnchoredFolder> package =
            platform::OpenAnchoredFolder(PackageDir());
        if (package->KindOf(ProxyLibraryName) == EntryKind::Missing)
            return false;
        platform::AnchoredFolder* gameBin = folders.Folder(Place::GameBin);
        return !gameBin || !SameFile(*package, ProxyLibraryName, *gameBin, ProxyLibraryName);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// Recognises a package whose installation went through but whose files were not all cleared. It
// depends on RemovePackageNames taking the library last.
bool HoldsInstalledLibrary(RunFolders& folders)
{
    try
    {
        const std::unique_ptr<platform::AnchoredFolder> package =
            platform::OpenAnchoredFolder(PackageDir());
        platform::AnchoredFolder* gameBin = folders.Folder(Place::GameBin);
        return gameBin && SameFile(*package, ProxyLibraryName, *gameBin, ProxyLibraryName);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// A failure is logged and returned as false, not thrown, because VELT is already installed by
// then.
bool RemovePackageNames(InstallLog& log)
{
    const fs::path packageDir = PackageDir();
    try
    {
        const std::unique_ptr<platform::AnchoredFolder> package =
            platform::OpenAnchoredFolder(packageDir);
        // The files go as a move takes them, and the emptied folders stay; the library last:
        // while it is there, the next run knows the folder for the package it installed, should
        // this run end half-way.
        for (const fs::path& entry : {DocumentsFolderName, ModFolderName})
            if (package->KindOf(entry) == EntryKind::Directory)
                RemoveFiles(*package, entry);
        if (package->KindOf(ProxyLibraryName) != EntryKind::Missing)
            package->RemoveEntry(ProxyLibraryName);
        return true;
    }
    catch (const std::exception& failure)
    {
        log.Warning("Unable to remove the installed files from the VELT package folder \"",
                    LogPath(packageDir), "\": ", LogText(failure.what()),
                    ". VELT is installed; the next installation started there removes them.");
        return false;
    }
}

// Stages up to three files: the backup, the content the edit started from, and the edited text.
// False means no edit was staged, but the backup may have been, since it is written before the
// lines are looked for. With addMissing false, a key without a line in the file refuses the whole
// edit.
bool StageOptionsEdit(RunFolders& folders, const OptionsSettings& settings, bool addMissing,
                      InstallLog& log)
{
    platform::AnchoredFolder& documents = folders.Require(Place::Documents);
    const fs::path shown = folders.PathOf(Place::Documents, OptionsName);
    StagedTree tree(folders, log);
    log.Info("Backing up file \"", LogPath(shown), "\" to \"",
             LogPath(WithSuffix(shown, ".backup")), "\"...");
    const EntryKind kind = documents.KindOf(OptionsName);
    if (kind == EntryKind::Missing)
    {
        log.Warning("Backup failed. Source file doesn't exist.");
        log.Warning("Unable to modify configuration file. Line not found.");
        return false;
    }
    if (kind != EntryKind::File)
    {
        log.Warning("Unable to modify configuration file. \"", LogPath(shown),
                    "\" is not a regular file.");
        return false;
    }
    std::string content;
    try
    {
        content = documents.ReadFile(OptionsName, OptionsFileSizeLimit);
    }
    catch (const std::exception&)
    {
        log.Warning("Unable to modify configuration file. \"", LogPath(shown),
                    "\" could not be read.");
        return false;
    }

    // The backup and the content the edit is made from are this very content, written anew.
    const fs::path backup = WithSuffix(OptionsName, ".backup");
    // This only announces the name the earlier backup will get. The new backup goes under a staged
    // name, so the earlier one is not touched here, and one with the same content needs no
    // message.
    if (documents.KindOf(backup) != EntryKind::Missing &&
        !(documents.KindOf(backup) == EntryKind::File &&
          documents.ReadFile(backup, OptionsFileSizeLimit) == content))
        log.Info("Keeping the earlier backup as \"",
                 LogPath(shown.parent_path() / FreeNumberedName(documents, backup).filename()),
                 "\"");
    documents.WriteNewFile(Staged(backup), content);

    std::vector<OptionsSetting> wanted;
    for (const auto& [key, value] : settings)
        wanted.push_back({key, value});
    const OptionsEdit edit = EditOptionsText(content, wanted);
    // One missing line is enough to refuse: with two settings asked for and only one present,
    // neither is staged.
    for (const OptionsChange& change : edit.changes)
        if (change.kind == OptionsChange::Kind::Added && !addMissing)
        {
            log.Warning("Unable to modify configuration file. Line not found.");
            return false;
        }
    const std::string& edited = edit.text;
    // Kept so that the edit can be told from later changes: RestageOptions compares this base with
    // the edited text to find which settings were made.
    documents.WriteNewFile(WithSuffix(OptionsName, BaseSuffix), content);
    documents.WriteNewFile(Staged(OptionsName), edited);
    log.Info("Configuration modified sucessfully.");
    return true;
}

// Carries the staged edit over to content that has changed since. If the base has forcedx9 = 1,
// the edited text 0, and the current file 1 plus a new screen setting, the result is the current
// file with forcedx9 = 0 and the screen setting intact.
std::string RestageOptions(const std::string& base, const std::string& edited,
                           const std::string& current)
{
    // The settings the staged edit made, made again on the current content.
    std::vector<std::pair<std::string_view, std::string>> made;
    // Only these keys are compared, so an edit of any other key would be lost here unless the key
    // joins the list.
    for (const std::string_view key : {ForcedDx9Key, ModsDisabledKey, ScriptModsEnabledKey})
    {
        std::optional<std::string> after = OptionsValue(edited, key);
        // A key the base lacked counts as made too, since no value differs from any value. A key
        // with the same value in both is left out, so the current file's own value stands.
        if (after && OptionsValue(base, key) != after)
            made.emplace_back(key, std::move(*after));
    }
    // The list above owns the value strings and is complete before this one is filled from it, so
    // what refers to them stays valid. Filling both in one loop could move the strings as the
    // first list grows.
    std::vector<OptionsSetting> wanted;
    for (const auto& [key, value] : made)
        wanted.push_back({key, value});
    // Unlike StageOptionsEdit, this does not check for added lines: a setting whose line is gone
    // from the current content is added again.
    return EditOptionsText(current, wanted).text;
}

} // namespace velt::detail
