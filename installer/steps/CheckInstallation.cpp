// The check of an installation: everything on disk that decides whether VELT shows up in the
// game, each finding a line of the log, and nothing changed.

#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "files/FileOperations.h"
#include "staging/RunState.h"
#include "log/Utf8Text.h"
#include "platform/ChecksPlatform.h"
#include "platform/PeImage.h"
#include "steps/ModFolderContents.h"
#include "steps/OptionsValues.h"
#include "steps/SettingsFindings.h"
#include "steps/StagedSteps.h"
#include "files/ToolNames.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;
using velt::detail::EntryKind;
using velt::detail::KindOf;

namespace
{

// Ends the findings that a fresh installation mends. It is a string_view, so each use wraps it in
// std::string before joining it with +, which C++20 does not offer between a string and a view.
constexpr std::string_view RepairByInstalling = "Install VELT again to repair the installation.";
// Files too deep are named one by one up to here; a longer list would bury the rest.
constexpr std::size_t DeepFilesNamed = 10;
// The key CheckCorvaneSettings looks up in Corvane.ini. FixInstallation.cpp holds its own constant
// of the same value; change both together, or the fix judges another setting than the check does.
constexpr std::string_view CorvaneDirectoryKey = "installDirectory";

// The findings so far: a line each, a problem counted.
class Report
{
public:
    // Keeps a reference to the log and no copy, so the log must outlive the report.
    // CheckInstallation makes one report per check and passes it to each part, which is how the
    // count spans them all.
    explicit Report(InstallLog& log) : m_log(log) {}

    void Fine(const std::string& text) { m_log.Info(text); }
    // The one place that raises the count, so a warning written straight to the log leaves the
    // verdict at the end untouched.
    void Problem(const std::string& text)
    {
        m_log.Warning(text);
        ++m_problems;
    }

    // Runs one part of the check. A part whose entries cannot even be looked at (a folder
    // without permission) is a problem too: nothing can be said to be ready.
    template <typename Look>
    void Part(const char* what, const Look& look)
    {
        // The catch keeps one failing part from ending the whole check: the parts after it still
        // run. Findings made before the throw stay in the log and in the count, and the failure
        // adds one more problem. Only exceptions derived from std::exception are held here.
        try
        {
            look();
        }
        catch (const std::exception& failure)
        {
            // The exception's text can carry file names in any encoding, so it is first made valid
            // UTF-8 and then escaped for HTML before it joins the message.
            Problem(InstallLog::Compose("Unable to check ", what, ": ",
                                        velt::detail::EscapeHtml(
                                            velt::detail::ValidUtf8(failure.what())),
                                        ". Make sure the game's folders can be read, then "
                                        "check again."));
        }
    }

    // Read once at the end of CheckInstallation, after the last part has run; an earlier read
    // would miss later findings.
    std::size_t Problems() const { return m_problems; }

private:
    InstallLog& m_log;
    std::size_t m_problems = 0;
};

std::string Quoted(const fs::path& path) { return "\"" + LogPath(path) + "\""; }

// Gives the count with its noun: 1 becomes "1 file", while 0 and 12 become "0 files" and "12
// files".
std::string Files(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

// Judges the two directories in separate parts, so a failure to read one still leaves a finding
// about the other. A wrong directory does not stop the check: the later parts run on the same
// paths and report what they miss there.
void CheckDirectories(const fs::path& installDir, const fs::path& documentsDir, Report& report)
{
    report.Part("the installation directory", [&] {
        if (IsValidGameInstallDir(installDir))
            report.Fine("The Sims 4 is installed in " + Quoted(installDir) + ".");
        else
            report.Problem(Quoted(installDir) +
                           " does not appear to be a Sims 4 installation directory: it holds no "
                           "Game\\Bin\\TS4_x64.exe. Choose the directory the game is installed "
                           "in.");
    });
    report.Part("the documents directory", [&] {
        if (IsValidGameDocumentsDir(documentsDir))
            report.Fine("The game keeps its documents in " + Quoted(documentsDir) + ".");
        else
            report.Problem(Quoted(documentsDir) +
                           " does not appear to be a Sims 4 documents directory: it needs both "
                           "Mods and Options.ini. Choose the game's documents directory, or "
                           "start the game once so that it makes them.");
    });
}

// Tells a missing library from a damaged one, since the damaged one comes with an error code.
// Whose library it is does not matter here: another program's valid d3d11.dll passes, and
// CheckOtherLibraries is the part that notices it.
void CheckLibrary(const fs::path& library, Report& report)
{
    report.Part("VELT's library", [&] {
        if (KindOf(library) == EntryKind::Missing)
        {
            report.Problem("VELT's library " + Quoted(library) + " is missing. " +
                           std::string(RepairByInstalling));
            return;
        }
        // Only the headers are read: the library is never loaded, so none of its code runs.
        const std::uint32_t code = velt::platform::CheckPeImage(library);
        // Zero means the headers passed; any other value is the error, shown as a decimal number
        // in the finding.
        if (code == 0)
            report.Fine("VELT's library " + Quoted(library) +
                        " is in place, a valid 64-bit Windows library.");
        else
            report.Problem("VELT's library " + Quoted(library) +
                           " is damaged: it is not a valid 64-bit Windows library (error " +
                           std::to_string(code) + "). " + std::string(RepairByInstalling));
    });
}

// Another program's d3d11.dll in VELT's place, and the one VELT replaced and keeps.
void CheckOtherLibraries(const fs::path& installDir, const fs::path& documentsDir, Report& report)
{
    report.Part("another program's d3d11.dll", [&] {
        velt::detail::RunFolders folders(installDir, documentsDir);
        folders.Open(false);
        velt::platform::AnchoredFolder* gameBin = folders.Folder(velt::detail::Place::GameBin);
        // Without a game folder to look into, this part ends with no finding of its own;
        // CheckDirectories and CheckLibrary have already judged that place.
        if (!gameBin)
            return;
        const fs::path library = folders.PathOf(velt::detail::Place::GameBin, ProxyLibraryName);
        // The kind is tested first, so a missing library is not called another program's;
        // CheckLibrary has reported it as missing. Only a regular file that is not recognised as
        // VELT's counts here.
        if (gameBin->KindOf(ProxyLibraryName) == EntryKind::File &&
            !velt::detail::IsVeltsLibrary(folders))
            report.Problem(Quoted(library) +
                           " is not the d3d11.dll VELT installed: another program's library, or "
                           "a translation layer, is in its place, and the game loads it instead "
                           "of VELT's. Install VELT again: it keeps that library and puts it "
                           "back when VELT is uninstalled.");
        const fs::path previous =
            velt::detail::WithSuffix(ProxyLibraryName, velt::detail::PreviousSuffix);
        // Looked at whether or not the library in place is VELT's, so both findings can appear in
        // one check. A kept library is good news and adds no problem.
        if (gameBin->KindOf(previous) == EntryKind::File)
            report.Fine("The d3d11.dll that VELT replaced (another program's) is kept as " +
                        Quoted(folders.PathOf(velt::detail::Place::GameBin, previous)) +
                        "; uninstalling VELT puts it back.");
    });
}

// The mod folder's contents, when it is there to be walked.
std::optional<velt::detail::ModFolderContents> CheckModFolder(const fs::path& modFolder,
                                                              Report& report)
{
    // Filled only when the scan succeeds. If the folder is missing, is no folder or cannot be
    // scanned, the caller gets nothing, skips CheckDepth and treats the folder as holding no
    // script mod.
    std::optional<velt::detail::ModFolderContents> contents;
    report.Part("VELT's mod folder", [&] {
        const EntryKind kind = KindOf(modFolder);
        if (kind == EntryKind::Missing)
        {
            report.Problem("VELT's mod folder " + Quoted(modFolder) + " is missing. " +
                           std::string(RepairByInstalling));
            return;
        }
        if (kind != EntryKind::Directory)
        {
            report.Problem(Quoted(modFolder) + " is not a folder, so the game finds no mod in "
                           "it. " + std::string(RepairByInstalling));
            return;
        }
        contents = velt::detail::ScanModFolder(modFolder);
        // An empty folder is a problem, yet its contents are still returned. CheckDepth then finds
        // no file that lies too deep and says so, beside the finding made here.
        if (contents->files == 0)
            report.Problem("VELT's mod folder " + Quoted(modFolder) + " is empty. " +
                           std::string(RepairByInstalling));
        else
            report.Fine("VELT's mod folder " + Quoted(modFolder) + " is in place with " +
                        Files(contents->files) + ".");
    });
    return contents;
}

// True when VELT's documents folder is there, so that what lies in it can be looked at.
bool CheckDocumentsFolder(const fs::path& veltFolder, Report& report)
{
    // Starts as false and turns true only for a real directory, so a folder whose kind cannot be
    // read also keeps CheckCorvaneSettings from running and reporting the same trouble twice.
    bool inPlace = false;
    report.Part("VELT's documents folder", [&] {
        const EntryKind kind = KindOf(veltFolder);
        if (kind == EntryKind::Directory)
        {
            inPlace = true;
            report.Fine("VELT's documents folder " + Quoted(veltFolder) + " is in place.");
        }
        else if (kind == EntryKind::Missing)
            report.Problem("VELT's documents folder " + Quoted(veltFolder) + " is missing. " +
                           std::string(RepairByInstalling));
        else
            report.Problem(Quoted(veltFolder) + " is not a folder. " +
                           std::string(RepairByInstalling));
    });
    return inPlace;
}

// The text between the double quotes of the form the installation writes: every backslash and
// double quote inside is preceded by a backslash. Nothing when the text is not in that form.
std::optional<std::string> Unquoted(std::string_view quoted)
{
    // Two characters are the least that can form a quoted text. The empty pair "" passes and gives
    // an empty string, which is a value and not the same as nothing.
    if (quoted.size() < 2 || quoted.front() != '"')
        return std::nullopt;
    std::string text;
    for (std::size_t at = 1; at < quoted.size(); ++at)
    {
        const char c = quoted[at];
        // An unescaped quote must be the last character: "C:\\Games" in quotes gives C:\Games,
        // while anything after the closing quote, even a space, makes the whole text invalid.
        if (c == '"')
            return at + 1 == quoted.size() ? std::optional<std::string>(text) : std::nullopt;
        if (c == '\\')
        {
            // Steps over the backslash so that the character after it is taken as it stands, be it
            // a quote or another backslash. A backslash at the very end has nothing to escape, so
            // the text is refused.
            if (++at == quoted.size())
                return std::nullopt;
        }
        text += quoted[at];
    }
    // Reached when no closing quote was found, as in "abc\" where the last quote is escaped and so
    // belongs to the text.
    return std::nullopt;
}

// Asks the file system first, so two spellings or links that lead to one directory count as the
// same. The comparison by text comes after, for paths the file system cannot match, such as ones
// that do not exist. FixInstallation.cpp decides by the same rule; keep the two alike, or the fix
// and the check disagree on what needs mending.
bool SameDirectory(const fs::path& first, const fs::path& second)
{
    // With the error code passed in, a path that does not exist makes equivalent return false
    // instead of throwing, and the comparison by text gets its turn.
    std::error_code error;
    if (fs::equivalent(first, second, error))
        return true;
    const auto whole = [](const fs::path& path) {
        fs::path normal = path.lexically_normal();
        if (!normal.has_filename() && normal.has_relative_path())
            normal = normal.parent_path();
        return normal;
    };
    return whole(first) == whole(second);
}

// Runs only after CheckDocumentsFolder found the folder. It narrows down in steps, each with its
// own finding and an early return: the file is there, it can be read, it names a directory in the
// expected form, and that directory is the game's.
void CheckCorvaneSettings(const fs::path& veltFolder, const fs::path& installDir, Report& report)
{
    const fs::path file = veltFolder / "Corvane.ini";
    report.Part("Corvane's settings file", [&] {
        const velt::detail::OptionsText settings = velt::detail::ReadSettingsText(file);
        if (settings.state == velt::detail::OptionsText::State::Missing)
        {
            report.Problem("Corvane's settings file " + Quoted(file) + " is missing. " +
                           std::string(RepairByInstalling));
            return;
        }
        if (settings.state == velt::detail::OptionsText::State::Unreadable)
        {
            report.Problem("Corvane's settings file " + Quoted(file) + " cannot be read (" +
                           velt::detail::EscapeHtml(velt::detail::ValidUtf8(settings.reason)) +
                           "). " + std::string(RepairByInstalling));
            return;
        }
        const std::optional<std::string> value =
            velt::detail::OptionsValue(settings.content, CorvaneDirectoryKey);
        // A missing key and a value in another form both end as nothing here, and so share one
        // finding.
        const std::optional<std::string> named = value ? Unquoted(*value) : std::nullopt;
        if (!named)
        {
            report.Problem("Corvane's settings file " + Quoted(file) +
                           " names no game directory in the form the installer writes. " +
                           std::string(RepairByInstalling));
            return;
        }
        // Only the text for the log is escaped; the comparison below works on the unescaped value,
        // since an escaped & would name another directory.
        const std::string shown = velt::detail::EscapeHtml(velt::detail::ValidUtf8(*named));
        // Corvane names the directory as Windows does; under Wine that leads into the prefix.
        if (SameDirectory(PathFromUserText(*named), installDir))
            report.Fine("Corvane's settings file names the game's installation directory (\"" +
                        shown + "\").");
        else
            report.Problem("Corvane's settings file " + Quoted(file) + " names \"" + shown +
                           "\" as the game's directory, not " + Quoted(installDir) +
                           ", so Corvane looks for the game in the wrong place. " +
                           std::string(RepairByInstalling));
    });
}

// Passes on the findings of GameSettingsFindings, which FixInstallation.cpp also asks for its
// edits, so both judge the settings by one source. holdsScriptMod tells it whether the mod folder
// was found to hold a script mod.
void CheckGameSettings(const fs::path& documentsDir, bool holdsScriptMod, Report& report)
{
    report.Part("the game's settings", [&] {
        for (const velt::detail::SettingsFinding& finding :
             velt::detail::GameSettingsFindings(documentsDir / "Options.ini", holdsScriptMod))
        {
            if (finding.verdict == velt::detail::SettingsFinding::Verdict::Problem)
                report.Problem(finding.text);
            else
                report.Fine(finding.text);
        }
    });
}

// Names at most DeepFilesNamed files and sums up the others in one line. With 13 files too deep,
// ten get a finding each and the last line speaks of 3 more, so the count rises by 11 and not by
// 13.
void CheckDepth(const velt::detail::ModFolderContents& contents, Report& report)
{
    if (contents.tooDeep.empty())
    {
        report.Fine("Every .package and .ts4script file of VELT Mod lies where the game reads "
                    "it.");
        return;
    }
    for (std::size_t at = 0; at < contents.tooDeep.size() && at < DeepFilesNamed; ++at)
    {
        const velt::detail::DeepFile& deep = contents.tooDeep[at];
        // The limit stored with the file tells which kind it is, and so which of the two wordings
        // fits; the extension is not looked at again.
        const bool script = deep.limit == velt::detail::ScriptDepthLimit;
        report.Problem(Quoted(deep.path) + " lies " + std::to_string(deep.depth) +
                       " folders below Mods, deeper than the game reads " +
                       (script ? ".ts4script files (one folder at most), " :
                                 ".package files (five folders at most), ") +
                       "so the game ignores it. " + std::string(RepairByInstalling));
    }
    if (contents.tooDeep.size() > DeepFilesNamed)
        report.Problem(std::to_string(contents.tooDeep.size() - DeepFilesNamed) +
                       " more files of VELT Mod lie too deep for the game. " +
                       std::string(RepairByInstalling));
}

// Gathers three kinds of remains: an interrupted run that the installer itself can settle, and
// journals and set-aside entries of earlier versions, which the player must look after by hand.
// The all-clear line appears only if none of them was found.
void CheckLeftovers(const fs::path& installDir, const fs::path& documentsDir,
                    const fs::path& veltFolder,
                    const std::optional<velt::detail::ModFolderContents>& modContents,
                    Report& report)
{
    report.Part("what interrupted runs left", [&] {
        std::size_t found = 0;
        velt::detail::RunFolders folders(installDir, documentsDir);
        folders.Open(false);
        if (const std::optional<velt::detail::Interrupted> interrupted =
                velt::detail::FindInterrupted(folders))
        {
            ++found;
            // The phase decides the promise made to the player: a run stopped while swapping is
            // finished, one stopped in any other phase is taken back.
            report.Problem(
                "A run of the installer (" +
                (interrupted->procedure.empty() ? std::string("of unknown kind")
                                                : interrupted->procedure) +
                ") did not finish: its entries ending in \".velt-new\" or \".velt-old\" wait "
                "beside VELT's. Run the installer again or use Fix: it first " +
                (interrupted->phase == velt::detail::Phase::Swapping ? "finishes" : "takes back") +
                " that run.");
        }
        for (const fs::path& place : {documentsDir, installDir / GameBinDir})
        {
            const fs::path journal = place / "VELT.velt-journal";
            if (KindOf(journal) == EntryKind::Missing)
                continue;
            ++found;
            report.Problem("A run of an earlier version of the installer did not finish: its "
                           "journal " + Quoted(journal) +
                           " is not acted on. Look at VELT's entries and at those beside them "
                           "whose names hold \".velt-aside-\", then delete the journal.");
        }

        std::vector<fs::path> setAside;
        // The flag chooses between the folder's own entries and its whole tree. Only VELT's own
        // folder is searched in depth; the game's folders and the documents folder, which hold
        // much that is not VELT's, are searched at the top.
        for (const auto& [folder, wholeTree] :
             {std::pair{installDir / GameBinDir, false}, std::pair{documentsDir, false},
              std::pair{documentsDir / "Mods", false}, std::pair{veltFolder, true}})
        {
            for (fs::path& entry : velt::detail::FindSetAsideEntries(folder, wholeTree))
                setAside.push_back(std::move(entry));
        }
        // The scan of the mod folder already collected the entries set aside inside it, so they
        // are added from there. The search of Mods above stays at the top level and does not reach
        // them.
        if (modContents)
            setAside.insert(setAside.end(), modContents->setAside.begin(),
                            modContents->setAside.end());
        for (const fs::path& entry : setAside)
        {
            ++found;
            report.Problem(Quoted(entry) +
                           " was set aside by a run of an earlier version of the installer that "
                           "did not finish. Delete it once VELT works.");
        }
        if (found == 0)
            report.Fine("No run of the installer was left unfinished.");
    });
}

// Accepts the plain backup name and the same name with a dot and digits: Options.ini.backup and
// Options.ini.backup.12 pass, while Options.ini.backup. and Options.ini.backup.2x do not.
bool IsBackupName(const std::string& name, std::string_view file)
{
    const std::string backup = std::string(file) + ".backup";
    if (name == backup)
        return true;
    if (!name.starts_with(backup + ".") || name.size() == backup.size() + 1)
        return false;
    for (std::size_t at = backup.size() + 1; at < name.size(); ++at)
    {
        if (name[at] < '0' || name[at] > '9')
            return false;
    }
    return true;
}

// Backups are no problem: they are the player's way back.
void ListBackups(const fs::path& documentsDir, const fs::path& veltFolder, Report& report)
{
    report.Part("the backups", [&] {
        std::vector<fs::path> backups;
        for (const auto& [folder, file] : {std::pair{documentsDir, "Options.ini"},
                                           std::pair{veltFolder, "Settings.ini"}})
        {
            // A missing folder has no backups to list and is no finding here; other parts report
            // it.
            if (KindOf(folder) != EntryKind::Directory)
                continue;
            for (const velt::platform::FolderEntry& entry :
                 velt::platform::FileSystem().ListFolder(folder))
            {
                if (IsBackupName(PathText(entry.path.filename()), file))
                    backups.push_back(entry.path);
            }
        }
        // Gives the log a steady order whatever order the folders are listed in. The names are
        // compared as text, so a backup numbered 10 comes before one numbered 2.
        std::sort(backups.begin(), backups.end());
        for (const fs::path& backup : backups)
            report.Fine("A backup is kept: " + Quoted(backup) + ".");
    });
}

// Both answers are plain information, since a running game does not spoil the check.
void CheckGameRunning(Report& report)
{
    report.Part("whether the game runs", [&] {
        if (IsGameRunning())
            report.Fine("The Sims 4 is running. The check does not need it closed; installing "
                        "and uninstalling do.");
        else
            report.Fine("The Sims 4 is not running.");
    });
}

// What makes Wine load VELT's library for the game: a launch option in Steam, or a setting of
// the game's own in winecfg.
constexpr std::string_view HowToLoadVeltsLibrary =
    "In Steam, set the game's launch options to WINEDLLOVERRIDES=\"d3d11=n,b\" %command%; or "
    "run winecfg, add TS4_x64.exe on its Applications tab, and on its Libraries tab add d3d11 "
    "and set it to \"Native then Builtin\".";

// Decides in three steps: no answer about Wine ends the part silently, an empty key means that no
// load order is set, and otherwise the entry that applies is judged by the library it makes Wine
// load.
void CheckWineLoadOrder(Report& report)
{
    report.Part("Wine's load order for d3d11", [&] {
        using velt::platform::LoadedLibrary;
        const std::optional<velt::platform::DllLoadOrder> order =
            velt::platform::Checks().WineDllLoadOrder("d3d11");
        if (!order)
            return;
        if (order->key.empty())
        {
            // The same missing entry is fine or a problem depending on who keeps the prefix:
            // Proton asks for the game's own library by itself, plain Wine does not.
            if (order->steamProtonPrefix)
                report.Fine("The Wine prefix's user.reg sets no load order for d3d11, and Proton, "
                            "which keeps this prefix, tells Wine to load the game's own d3d11.dll "
                            "when it starts the game: the game loads VELT's d3d11.dll.");
            else
                report.Problem("Nothing tells Wine to load VELT's d3d11.dll: the Wine prefix's "
                               "user.reg sets no load order for d3d11, so the game gets Wine's own. " +
                               std::string(HowToLoadVeltsLibrary));
            return;
        }
        constexpr std::wstring_view gameKey = velt::platform::GameDllOverridesKey;
        // The key constant is wide and the order's key is narrow, so it is narrowed one character
        // at a time, which holds only while the constant is plain ASCII. The result decides
        // whether the advice names the Applications tab.
        const bool gamesOwn = order->key == std::string(gameKey.begin(), gameKey.end());
        const std::string entry = "\"" + velt::detail::EscapeHtml(order->name) + "\"=\"" +
                                  velt::detail::EscapeHtml(order->value) + "\" under [" +
                                  velt::detail::EscapeHtml(order->key) + "] in user.reg";
        const LoadedLibrary loaded = velt::platform::LibraryWineLoads(*order);
        if (loaded == LoadedLibrary::TheGames)
        {
            report.Fine("Wine loads the game's own d3d11 first (" + entry +
                        "), so the game loads VELT's d3d11.dll.");
            return;
        }
        report.Problem(
            std::string(loaded == LoadedLibrary::None ? "Wine is told to load no d3d11 at all ("
                                                     : "Wine is told to use its own d3d11 (") +
            entry + "), so the game never loads VELT's d3d11.dll. Run winecfg and on its " +
            "Libraries tab" +
            (gamesOwn ? " for TS4_x64.exe (chosen on the Applications tab)" : "") + " set " +
            velt::detail::EscapeHtml(order->name) + " to \"Native then Builtin\".");
    });
}

// Compares in chunks of 64 KiB, so large libraries need not be held in memory whole. A file that
// cannot be opened throws, which Report::Part turns into a problem, instead of passing for a
// difference.
bool SameBytes(const fs::path& first, const fs::path& second)
{
    std::ifstream a(first, std::ios::binary);
    std::ifstream b(second, std::ios::binary);
    if (!a || !b)
        throw std::runtime_error("a library could not be opened for reading");
    std::array<char, 65536> chunkA;
    std::array<char, 65536> chunkB;
    while (true)
    {
        a.read(chunkA.data(), chunkA.size());
        b.read(chunkB.data(), chunkB.size());
        // The counts are compared first, so the comparison of the bytes covers only what both
        // reads delivered and never what an earlier chunk left in the buffers.
        if (a.gcount() != b.gcount() ||
            !std::equal(chunkA.begin(), chunkA.begin() + a.gcount(), chunkB.begin()))
            return false;
        if (a.bad() || b.bad())
            throw std::runtime_error("a library could not be read");
        // A file of 70000 bytes ends in its second chunk, which is short and sets eof. One of
        // exactly 65536 bytes fills the first chunk without eof, so a further read of nothing ends
        // the loop. The second file must end there too.
        if (a.gcount() == 0 || a.eof())
            return b.eof() || b.peek() == std::ifstream::traits_type::eof();
    }
}

// Compares only when both are regular files; otherwise there is nothing to say, and an installed
// library that is missing has its finding from CheckLibrary. A difference is information and no
// problem, as the package may simply hold another version.
void ComparePackageLibrary(const fs::path& installedLibrary, Report& report)
{
    report.Part("the package's library", [&] {
        const fs::path packageLibrary = PackageDir() / ProxyLibraryName;
        if (KindOf(packageLibrary) != EntryKind::File ||
            KindOf(installedLibrary) != EntryKind::File)
            return;
        if (SameBytes(packageLibrary, installedLibrary))
            report.Fine("The package's " + Quoted(packageLibrary) +
                        " is the library installed, the same version.");
        else
            report.Fine("The package's " + Quoted(packageLibrary) +
                        " differs from the library installed: installing this package "
                        "replaces it.");
    });
}

} // namespace

// Returns the number of problems, zero meaning ready; FixInstallation hands it on as problemsLeft.
// Each part reports through one Report, and only the results of the mod folder and the documents
// folder steer which later parts run.
std::size_t CheckInstallation(const fs::path& installDir, const fs::path& documentsDir,
                              InstallLog& log)
{
    log.Info("Checking the VELT installation. Nothing is changed.");
    log.Info("Sims 4 Install Dir: ", LogPath(installDir));
    log.Info("Sims 4 Documents Dir: ", LogPath(documentsDir));

    Report report(log);
    // Said before any finding: a run at work has parts missing or set aside for a while.
    report.Part("whether another run of the installer is working", [&] {
        // Written to the log directly and not through Problem, because a run at work is no fault
        // of the installation. If the question itself fails, Part still counts that as a problem.
        if (IsAnotherRunWorking(installDir, documentsDir))
            log.Warning("An installation or uninstallation of VELT is working on these folders "
                        "right now: what this check finds may change while it runs. Check again "
                        "once it has finished.");
    });
    CheckDirectories(installDir, documentsDir, report);

    const fs::path library = installDir / GameBinDir / ProxyLibraryName;
    const fs::path modFolder = documentsDir / "Mods" / ModFolderName;
    const fs::path veltFolder = documentsDir / DocumentsFolderName;
    CheckLibrary(library, report);
    CheckOtherLibraries(installDir, documentsDir, report);
    const auto modContents = CheckModFolder(modFolder, report);
    if (CheckDocumentsFolder(veltFolder, report))
        CheckCorvaneSettings(veltFolder, installDir, report);

    // Runs even when the mod folder could not be scanned; the script mod is then taken as absent.
    CheckGameSettings(documentsDir, modContents && modContents->holdsScriptMod, report);
    if (modContents)
        CheckDepth(*modContents, report);
    CheckLeftovers(installDir, documentsDir, veltFolder, modContents, report);
    ListBackups(documentsDir, veltFolder, report);
    CheckGameRunning(report);
    CheckWineLoadOrder(report);
    ComparePackageLibrary(library, report);

    const std::size_t problems = report.Problems();
    // Decides the closing line by the count alone. One problem reads "1 problem found" and "until
    // it is fixed", several read "3 problems found" and "until they are fixed".
    if (problems == 0)
        log.Info("VELT is installed and ready.");
    else
        log.Warning(problems, problems == 1 ? " problem found" : " problems found",
                    ": VELT will not work as it should until ",
                    problems == 1 ? "it is" : "they are", " fixed, as said above.");
    return problems;
}
