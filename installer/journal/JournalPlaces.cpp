/*
 * Judges the paths of a journal against the directories its heading names. ForeignPath asks
 * whether each path of a change is a place the run itself would touch, and LinkOnTheWay whether a
 * folder leading to a path is a link. The first works on the text of the paths alone, while the
 * second looks at the disk. Both bring paths into one plain form with NormalPath and compare them
 * part by part.
 */
#include "journal/JournalPlaces.h"

#include <array>
#include <iterator>
#include <string>
#include <string_view>

#include "files/EntryKinds.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

bool SameName(const fs::path& first, const fs::path& second)
{
    return platform::FileSystem().SameName(first, second);
}

// True when `inner` is `outer` or lies below it; both plain.
bool IsWithin(const fs::path& inner, const fs::path& outer)
{
    // Compares whole parts, so "/a/bc" is not within "/a/b" although its text begins the same. An
    // empty outer path holds everything, so callers must rule that out where it can occur.
    auto innerPart = inner.begin();
    for (const fs::path& outerPart : outer)
    {
        if (innerPart == inner.end() || !SameName(*innerPart, outerPart))
            return false;
        ++innerPart;
    }
    return true;
}

// Moves the text past the prefix only on a match, so a failed try leaves it ready for the next
// one.
bool SkipPrefix(std::string_view& text, std::string_view prefix)
{
    if (text.substr(0, prefix.size()) != prefix)
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

bool SkipDigits(std::string_view& text)
{
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    text.remove_prefix(digits);
    return digits > 0;
}

// The name of the entry itself or of one the installer makes of it: its backup
// ("<name>.backup", "<name>.backup.<n>"), its download mark ("<name>:Zone.Identifier") or the
// copy of that mark ("<name>-Zone.Identifier"), each maybe under a temporary name
// ("....velt-<purpose>-<n>").
bool IsNameOf(std::string_view name, std::string_view entry)
{
    // Each step eats a piece from the front. "Options.ini.backup.2.velt-aside-1" loses the name,
    // then ".backup", ".2", ".velt-", "aside", "-" and "1", and is accepted because nothing
    // remains.
    if (!SkipPrefix(name, entry))
        return false;
    if (SkipPrefix(name, ".backup"))
    {
        // Tried on a copy, because the dot may belong to ".velt-": in ".backup.velt-aside-1" no
        // digit follows it, and the name must keep its dot for the check below.
        std::string_view number = name;
        if (SkipPrefix(number, ".") && SkipDigits(number))
            name = number;
    }
    else if (!SkipPrefix(name, ":Zone.Identifier"))
    {
        SkipPrefix(name, "-Zone.Identifier");
    }
    if (SkipPrefix(name, ".velt-"))
    {
        std::size_t letters = 0;
        while (letters < name.size() && name[letters] >= 'a' && name[letters] <= 'z')
            ++letters;
        name.remove_prefix(letters);
        if (letters == 0 || !SkipPrefix(name, "-") || !SkipDigits(name))
            return false;
    }
    // Anything not recognised is still there, so "Options.ini2" is refused.
    return name.empty();
}

// The path must lie directly in the folder, not deeper.
bool IsEntryBeside(const fs::path& path, const fs::path& folder, std::string_view entry)
{
    return SamePath(path.parent_path(), folder) && path.has_filename() &&
           IsNameOf(PathText(path.filename()), entry);
}

bool IsOwnPlace(const RunPlaces& places, Change::Kind kind, const fs::path& raw)
{
    if (!raw.is_absolute())
        return false;
    // Normalised before any comparison, so a path with ".." in it is judged by where it leads and
    // not by how it begins.
    const fs::path path = NormalPath(raw);
    const fs::path documents = NormalPath(places.documentsDir);
    const fs::path mods = documents / "Mods";
    const fs::path gameBin = NormalPath(places.gameDir / GameBinDir);
    const std::string veltFolder = PathText(DocumentsFolderName);
    const std::string modFolder = PathText(ModFolderName);
    const std::string library = PathText(ProxyLibraryName);

    if (IsWithin(path, documents / DocumentsFolderName) || IsWithin(path, mods / ModFolderName))
        return true;
    if (IsEntryBeside(path, documents, veltFolder) ||
        IsEntryBeside(path, documents, "Options.ini") || IsEntryBeside(path, mods, modFolder) ||
        IsEntryBeside(path, gameBin, library))
        return true;
    // An uninstallation has no places in the package, and its package directory may be empty.
    if (places.procedure != Procedure::Uninstallation)
    {
        const fs::path package = NormalPath(places.packageDir);
        if (IsWithin(path, package / DocumentsFolderName) ||
            IsWithin(path, package / ModFolderName) || SamePath(path, package / ProxyLibraryName))
            return true;
    }
    // A run creates the folders its entries go into where they are missing.
    return kind == Change::Kind::CreatedFolder && (IsWithin(gameBin, path) || IsWithin(mods, path));
}

} // namespace

fs::path NormalPath(const fs::path& path)
{
    fs::path normal = path.lexically_normal();
    // A trailing separator leaves an empty last part, which IsWithin would count as a name:
    // "/a/b/" becomes "/a/b". A bare root has no relative path and stays as it is.
    if (!normal.has_filename() && normal.has_relative_path())
        normal = normal.parent_path();
    return normal;
}

bool SamePath(const fs::path& first, const fs::path& second)
{
    const fs::path a = NormalPath(first);
    const fs::path b = NormalPath(second);
    // Each within the other leaves no room for an extra part on either side.
    return IsWithin(a, b) && IsWithin(b, a);
}

// Gives the offending path as it was recorded, or nothing when all paths of the change are in
// place.
std::optional<fs::path> ForeignPath(const RunPlaces& places, const Change& change)
{
    if (!IsOwnPlace(places, change.kind, change.first))
        return change.first;
    if (!change.second.empty() && !IsOwnPlace(places, change.kind, change.second))
        return change.second;
    return std::nullopt;
}

std::optional<fs::path> LinkOnTheWay(const RunPlaces& places, const fs::path& raw)
{
    const fs::path path = NormalPath(raw);
    // The run's directory that holds the path: below it, every folder on the way must be real.
    fs::path root;
    for (const fs::path& dir : {places.documentsDir, places.gameDir, places.packageDir})
    {
        const fs::path normal = NormalPath(dir);
        // The deepest directory wins when they lie in one another. With the game in "/g" and the
        // package in "/g/p", a path below the package starts from "/g/p", three parts against two.
        if (!dir.empty() && IsWithin(path, normal) &&
            std::distance(normal.begin(), normal.end()) > std::distance(root.begin(), root.end()))
            root = normal;
    }
    if (root.empty())
        return std::nullopt;
    fs::path step = root;
    auto part = path.begin();
    std::advance(part, std::distance(root.begin(), root.end()));
    // Starts below the root and stops before the last part, so neither the run's directory nor the
    // entry itself is tested here.
    for (; part != path.end() && std::next(part) != path.end(); ++part)
    {
        step /= *part;
        if (KindOf(step) == EntryKind::Link)
            return step;
    }
    return std::nullopt;
}

} // namespace velt::detail
