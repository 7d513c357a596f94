// The package check: everything the installation will move, replace or delete is looked at
// before the first change, so that a package that cannot be installed whole is refused with
// the disk untouched, instead of failing half-way.

#include "checks/PackageCheck.h"

#include <array>
#include <string_view>
#include <utility>

#include "files/FileOperations.h"
#include "checks/RunRefused.h"

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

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
// pipe never opened. Returns the files found.
std::size_t CheckTree(const fs::path& dir, Problems& problems)
{
    RequireWritable(dir, problems);
    std::size_t files = 0;
    for (const platform::FolderEntry& child : platform::FileSystem().ListFolder(dir))
    {
        const EntryKind kind = child.kind;
        if ((kind == EntryKind::Directory || kind == EntryKind::File) &&
            RefuseReparsePoint(child.path, problems))
            continue;
        if (kind == EntryKind::Directory)
            files += CheckTree(child.path, problems);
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

std::size_t CheckPackageFolder(const fs::path& folder, Problems& problems)
{
    const EntryKind kind = KindOf(folder);
    if (kind == EntryKind::Directory)
        return RefuseReparsePoint(folder, problems) ? 0 : CheckTree(folder, problems);
    if (kind == EntryKind::Missing)
        problems.Report("The VELT package has no folder \"", LogPath(folder),
                        "\". Unpack the whole VELT package and start the installer from its "
                        "folder.");
    else
        problems.Report("\"", LogPath(folder), "\" is ", KindName(kind),
                        ", not a real folder. ", UnpackAgain);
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

void RequireAbsolute(std::string_view label, const fs::path& dir, Problems& problems)
{
    if (dir.empty())
        problems.Report("The ", label,
                        " is empty. Enter the directory's full path, or pick it with "
                        "\"Choose...\".");
    else if (!dir.is_absolute())
        problems.Report("The ", label, " \"", LogPath(dir),
                        "\" is not a full path. Enter the directory's full path, or pick it "
                        "with \"Choose...\".");
}

} // namespace

void RequireAbsoluteDirectories(const fs::path& installDir, const fs::path& documentsDir,
                                InstallLog& log)
{
    Problems problems(log);
    RequireAbsolute("Sims 4 installation directory", installDir, problems);
    RequireAbsolute("Sims 4 documents directory", documentsDir, problems);
    if (problems.Any())
        throw RunRefused("Directory is not a full path. Nothing was changed.");
}

std::size_t CheckPackage(const fs::path& packageDir, const fs::path& installDir,
                         const fs::path& documentsDir, InstallLog& log)
{
    RequireAbsoluteDirectories(installDir, documentsDir, log);

    Problems problems(log);
    const fs::path library = packageDir / ProxyLibraryName;
    const EntryKind libraryKind = KindOf(library);
    if (libraryKind != EntryKind::File && libraryKind != EntryKind::Missing)
        problems.Report("\"", LogPath(library), "\" is ", KindName(libraryKind),
                        ", not a regular file. ", UnpackAgain);
    else if (libraryKind == EntryKind::File)
        RefuseReparsePoint(library, problems);
    std::size_t moveUnits = 1;
    RequireWritable(packageDir, problems);
    moveUnits += CheckPackageFolder(packageDir / DocumentsFolderName, problems);
    moveUnits += CheckPackageFolder(packageDir / ModFolderName, problems);
    CheckLocation(packageDir, installDir, documentsDir, problems);

    if (problems.Any())
        throw RunRefused("VELT package check failed. Nothing was changed.");
    return moveUnits;
}

} // namespace velt::detail
