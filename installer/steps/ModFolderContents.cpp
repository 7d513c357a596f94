/*
 * Walks folders on disk and collects what lies in them, changing nothing. Both walks keep a list
 * of folders still to visit, read each one through Listing, and test an entry's name with
 * IsSetAsideName before its kind, so a set-aside folder is reported as one entry and nothing
 * inside it is counted or measured for depth. Folders are taken from the back of the list, so
 * results are gathered out of path order and sorted at the end.
 */
#include "steps/ModFolderContents.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/FileSystemPlatform.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;
using velt::platform::EntryKind;

namespace velt::detail
{

namespace
{

constexpr std::string_view SetAsideMark = ".velt-aside-";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Windows, and so the game, compares extensions without regard to case.
bool HasExtension(const fs::path& file, std::string_view extension)
{
    const std::string name = PathText(file.filename());
    // A file named just ".package" has no name before its extension and does not count; the test
    // also keeps the subtraction below within the name.
    if (name.size() <= extension.size())
        return false;
    // Only the file's own characters are lowered, so callers must pass the extension in lower
    // case.
    return std::equal(extension.begin(), extension.end(), name.end() - extension.size(),
                      [](char wanted, char given) { return wanted == Lower(given); });
}

// The folder's entries, sorted so that a report names them in the same order every time.
std::vector<velt::platform::FolderEntry> Listing(const fs::path& folder)
{
    std::vector<velt::platform::FolderEntry> entries =
        velt::platform::FileSystem().ListFolder(folder);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path < b.path; });
    return entries;
}

} // namespace

bool IsSetAsideName(const fs::path& name)
{
    const std::string text = PathText(name.filename());
    // The last mark decides: "a.velt-aside-1.velt-aside-2" is read as number "2".
    const std::size_t mark = text.rfind(SetAsideMark);
    if (mark == std::string::npos || mark == 0)
        return false;
    const std::string_view number = std::string_view(text).substr(mark + SetAsideMark.size());
    // all_of is true for an empty range, so without the first test "Mod.velt-aside-" would pass.
    return !number.empty() &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ModFolderContents ScanModFolder(const fs::path& modFolder)
{
    ModFolderContents contents;
    // Folders still to walk, each with its depth below Mods. A list rather than recursion: a
    // tree of any depth costs memory, not stack.
    std::vector<std::pair<fs::path, std::size_t>> folders{{modFolder, 1}};
    while (!folders.empty())
    {
        // Taken out of the list before pop_back destroys the element and emplace_back below can
        // move the storage.
        const auto [folder, depth] = std::move(folders.back());
        folders.pop_back();
        for (const velt::platform::FolderEntry& entry : Listing(folder))
        {
            if (IsSetAsideName(entry.path))
            {
                contents.setAside.push_back(entry.path);
                continue;
            }
            if (entry.kind == EntryKind::Directory)
            {
                folders.emplace_back(entry.path, depth + 1);
                continue;
            }
            if (entry.kind != EntryKind::File)
                continue;
            ++contents.files;
            const bool script = HasExtension(entry.path, ".ts4script");
            contents.holdsScriptMod = contents.holdsScriptMod || script;
            const std::size_t limit = script ? ScriptDepthLimit : PackageDepthLimit;
            // With "VELT Mod/a/x.ts4script" the depth is 2, over the script limit of 1, so it is
            // listed; a .package file is listed only from depth 6.
            if ((script || HasExtension(entry.path, ".package")) && depth > limit)
                contents.tooDeep.push_back({entry.path, depth, limit});
        }
    }
    std::sort(contents.tooDeep.begin(), contents.tooDeep.end(),
              [](const DeepFile& a, const DeepFile& b) { return a.path < b.path; });
    std::sort(contents.setAside.begin(), contents.setAside.end());
    return contents;
}

std::vector<fs::path> FindSetAsideEntries(const fs::path& folder, bool wholeTree)
{
    std::vector<fs::path> found;
    // Listing a folder that is not there would throw, so anything but a directory ends here with
    // an empty result.
    if (velt::platform::FileSystem().KindOf(folder) != EntryKind::Directory)
        return found;
    std::vector<fs::path> folders{folder};
    while (!folders.empty())
    {
        const fs::path current = std::move(folders.back());
        folders.pop_back();
        for (const velt::platform::FolderEntry& entry : Listing(current))
        {
            if (IsSetAsideName(entry.path))
                found.push_back(entry.path);
            else if (wholeTree && entry.kind == EntryKind::Directory)
                folders.push_back(entry.path);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace velt::detail
