// The package check: everything the installation will move, replace or delete is looked at
// before the first change, so that a package that cannot be installed whole is refused with
// the disk untouched, instead of failing half-way.

#include "checks/PackageCheck.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "files/FileOperations.h"
#include "files/ToolNames.h"
#include "checks/RunRefusals.h"
#include "checks/RunRefused.h"

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

constexpr const char* PackageRefused = "VELT package check failed. Nothing was changed.";

constexpr std::string_view UnpackAgain =
    "Unpack the VELT package again into a folder of its own and start the installer from "
    "there.";

std::string_view KindName(EntryKind kind)
{
    switch (kind)
    {
    case EntryKind::Missing: return "missing";
    case EntryKind::File: return "a file";
    case EntryKind::Directory: return "a folder";
    case EntryKind::Link: return "a link or junction";
    case EntryKind::Other: return "a pipe, device or socket";
    }
    return "of an unknown kind";
}

// Collects the refusals, each an Error line, so the player learns every problem at once.
class Problems
{
public:
    explicit Problems(InstallLog& log) : m_log(log) {}

    template <typename... Parts>
    void Report(const Parts&... parts)
    {
        m_log.Error(parts...);
        m_any = true;
    }
    bool Any() const { return m_any; }

private:
    InstallLog& m_log;
    bool m_any = false;
};

void RequireWritable(const fs::path& dir, Problems& problems)
{
    if (!platform::FileSystem().IsWritableDirectory(dir))
        problems.Report("The VELT package folder \"", LogPath(dir),
                        "\" is not writable, so its files cannot be moved out of it. Copy the "
                        "VELT package to a writable folder (not a read-only drive or disc) and "
                        "start the installer from there.");
}

// A package entry of one kind where the installation finds the other: a file would replace a
// folder of the player's and everything in it, a folder cannot go where a file is.
void CheckKindsMeet(const fs::path& entry, EntryKind kind, const fs::path& target,
                    Problems& problems)
{
    const EntryKind targetKind = KindOf(target);
    const bool fileOverFolder = kind != EntryKind::Directory && targetKind == EntryKind::Directory;
    const bool folderOverFile = kind == EntryKind::Directory && targetKind == EntryKind::File;
    if (fileOverFolder || folderOverFile)
        problems.Report("\"", LogPath(entry), "\" in the VELT package is ", KindName(kind),
                        ", but \"", LogPath(target), "\" is ", KindName(targetKind),
                        ": installing would replace one with the other. Move \"",
                        LogPath(target), "\" elsewhere, then start the installer again.");
}

// A file or folder that is a reparse point all the same (a file kept in the cloud, or a link
// that the system reports as what it leads to) is not the package's own content: refused.
// True when it is one.
bool RefuseReparsePoint(const fs::path& entry, Problems& problems)
{
    if (!platform::FileSystem().IsReparsePoint(entry))
        return false;
    problems.Report("\"", LogPath(entry),
                    "\" in the VELT package is a reparse point (a link, a junction, or a file "
                    "kept elsewhere, such as in the cloud); the package may hold only regular "
                    "files and folders. ",
                    UnpackAgain);
    return true;
}

// Walks a folder of the package by the platform's kinds, so a link is never followed and a
// pipe never opened. Where the folder's entries join a folder already there (`target`), each
// must meet an entry of its own kind or none. Returns the files found.
std::size_t CheckTree(const fs::path& dir, const std::optional<fs::path>& target,
                      Problems& problems)
{
    RequireWritable(dir, problems);
    std::size_t files = 0;
    for (const platform::FolderEntry& child : platform::FileSystem().ListFolder(dir))
    {
        const EntryKind kind = child.kind;
        if ((kind == EntryKind::Directory || kind == EntryKind::File) &&
            RefuseReparsePoint(child.path, problems))
            continue;
        const fs::path name = child.path.filename();
        if (IsToolName(PathText(name)))
            problems.Report("\"", LogPath(child.path),
                            "\" in the VELT package has a name the installer keeps for its own "
                            "files or backups. ",
                            UnpackAgain);
        std::optional<fs::path> childTarget;
        if (target && KindOf(*target) == EntryKind::Directory)
        {
            childTarget = *target / name;
            CheckKindsMeet(child.path, kind, *childTarget, problems);
        }
        if (kind == EntryKind::Directory)
            files += CheckTree(child.path, childTarget, problems);
        else if (kind == EntryKind::File)
            ++files;
        else
            problems.Report("\"", LogPath(child.path), "\" in the VELT package is ",
                            KindName(kind),
                            "; the package may hold only regular files and folders. ",
                            UnpackAgain);
    }
    return files;
}

// A package folder without the package's folders is no package at all. Reports each missing
// folder; true when one is.
bool ReportMissingFolders(const fs::path& packageDir, Problems& problems)
{
    bool missing = false;
    for (const fs::path& name : {DocumentsFolderName, ModFolderName})
    {
        const fs::path folder = packageDir / name;
        if (KindOf(folder) != EntryKind::Missing)
            continue;
        problems.Report("The VELT package has no folder \"", LogPath(folder),
                        "\". Unpack the whole VELT package and start the installer from its "
                        "folder.");
        missing = true;
    }
    return missing;
}

std::size_t CheckPackageFolder(const fs::path& folder, const std::optional<fs::path>& target,
                               Problems& problems)
{
    const EntryKind kind = KindOf(folder);
    if (kind == EntryKind::Directory)
    {
        if (RefuseReparsePoint(folder, problems))
            return 0;
        if (target)
            CheckKindsMeet(folder, kind, *target, problems);
        return CheckTree(folder, target, problems);
    }
    problems.Report("\"", LogPath(folder), "\" is ", KindName(kind), ", not a real folder. ",
                    UnpackAgain);
    return 0;
}

// True when `inner` is `outer` or lies inside it; both are absolute and resolved. Empty
// components (from a trailing separator) do not count.
bool IsWithin(const fs::path& inner, const fs::path& outer)
{
    auto innerPart = inner.begin();
    for (const fs::path& outerPart : outer)
    {
        if (outerPart.empty())
            continue;
        while (innerPart != inner.end() && innerPart->empty())
            ++innerPart;
        if (innerPart == inner.end() || !platform::FileSystem().SameName(*innerPart, outerPart))
            return false;
        ++innerPart;
    }
    return true;
}

// The folders the installation changes, in the order the run reaches them.
std::array<std::pair<std::string_view, fs::path>, 4> Targets(const fs::path& installDir,
                                                             const fs::path& documentsDir)
{
    return {{{"the game's executable folder", installDir / GameBinDir},
             {"the game's Mods folder", documentsDir / "Mods"},
             {"the installed VELT Mod folder", documentsDir / "Mods" / ModFolderName},
             {"VELT's documents folder", documentsDir / DocumentsFolderName}}};
}

void CheckLocation(const fs::path& packageDir, const fs::path& installDir,
                   const fs::path& documentsDir, Problems& problems)
{
    const fs::path package = fs::weakly_canonical(packageDir);
    for (const auto& [label, target] : Targets(installDir, documentsDir))
    {
        if (IsWithin(package, fs::weakly_canonical(target)))
        {
            problems.Report("The VELT package folder \"", LogPath(packageDir), "\" lies in ",
                            label, " \"", LogPath(target),
                            "\", which the installation replaces. Unpack the VELT package "
                            "into a folder of its own outside the game's folders and start the "
                            "installer from there.");
            return;
        }
    }
    for (const auto& [label, target] : Targets(installDir, documentsDir))
    {
        if (IsWithin(fs::weakly_canonical(target), package))
        {
            problems.Report("The folder \"", LogPath(target), "\" (", label,
                            ") lies inside the VELT package folder \"", LogPath(packageDir),
                            "\". Check the game's directories, or unpack the VELT package into "
                            "a folder of its own outside the game's folders.");
            return;
        }
    }
}

} // namespace

std::size_t CheckPackage(const fs::path& packageDir, const fs::path& installDir,
                         const fs::path& documentsDir, InstallLog& log)
{
    // A folder that is no package is refused for that alone: whether it is writable, or where
    // it lies beside the game (a home folder above the game's holds the game), says nothing
    // about a package the player meant.
    Problems problems(log);
    if (ReportMissingFolders(packageDir, problems))
        throw RunRefused(PackageRefused);

    RequireAbsoluteDirectories(installDir, documentsDir, log);

    const fs::path library = packageDir / ProxyLibraryName;
    const EntryKind libraryKind = KindOf(library);
    if (libraryKind != EntryKind::File && libraryKind != EntryKind::Missing)
        problems.Report("\"", LogPath(library), "\" is ", KindName(libraryKind),
                        ", not a regular file. ", UnpackAgain);
    else if (libraryKind == EntryKind::File)
    {
        if (!RefuseReparsePoint(library, problems))
            CheckKindsMeet(library, libraryKind, installDir / GameBinDir / ProxyLibraryName,
                           problems);
    }
    std::size_t moveUnits = 1;
    RequireWritable(packageDir, problems);
    // VELT joins the documents' folder of that name; VELT Mod replaces its folder whole.
    moveUnits += CheckPackageFolder(packageDir / DocumentsFolderName,
                                    documentsDir / DocumentsFolderName, problems);
    moveUnits += CheckPackageFolder(packageDir / ModFolderName, std::nullopt, problems);
    CheckLocation(packageDir, installDir, documentsDir, problems);

    if (problems.Any())
        throw RunRefused(PackageRefused);
    return moveUnits;
}

} // namespace velt::detail
