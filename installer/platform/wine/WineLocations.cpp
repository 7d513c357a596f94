/*
 * Answers questions about a Windows machine from a Wine prefix: registry values from its .reg
 * files, drives from the links in its dosdevices folder, and the language from the process
 * environment. Paths go both ways through those drive links: NativePath walks down from a drive
 * letter, matching names without regard to case, and WindowsPathText finds the drive whose root
 * best contains a folder. The prefix, the home folder and the list of places searched are settled
 * at construction, while files and variables are read again on each call.
 */
#include "platform/wine/WineLocations.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/wine/SteamLibraries.h"
#include "platform/wine/WinePrefix.h"
#include "platform/wine/WineRegistry.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;

namespace velt::platform::wine
{

namespace
{

constexpr std::wstring_view ShellFoldersKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr std::wstring_view DocumentsShellFolder = L"Personal";
constexpr std::wstring_view FallbackLocaleName = L"en-US";
constexpr int DriveLetterCount = 26;
// What Windows programs read the game's registry value into.
constexpr std::size_t RegistryValueBufferBytes = 260;
constexpr std::wstring_view SoftwareKey = L"Software";
constexpr std::wstring_view Wow32Node = L"Wow6432Node";
// Counted from A: as 0, like the drive indexes in the loops below.
constexpr int ZDrive = 25;

// How many UTF-16 units the text takes in the registry.
std::size_t Utf16Units(std::wstring_view text)
{
    // Where wchar_t holds a whole code point, one above 0xFFFF still takes two units in the
    // registry.
    std::size_t units = 0;
    for (const wchar_t c : text)
        units += static_cast<char32_t>(c) > 0xFFFF ? 2 : 1;
    return units;
}

// The folder, links resolved as far as it exists, without a trailing separator.
std::optional<fs::path> Resolved(const fs::path& path)
{
    // "/a/b/" has an empty last name and becomes "/a/b"; "/" has no relative part and must stay,
    // or nothing would be left. Without this, a trailing separator would count as one more name
    // when paths are compared.
    fs::path whole = path;
    if (!whole.has_filename() && whole.has_relative_path())
        whole = whole.parent_path();
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::absolute(whole, error), error);
    if (error)
        return std::nullopt;
    return resolved;
}

// The names that lead from `root` down to `path`, both resolved, or nothing when `path` is not
// below it.
std::optional<std::vector<fs::path>> NamesBelow(const fs::path& root, const fs::path& path)
{
    // Compares whole names, not characters, so "/mnt/gamesold" is not below "/mnt/games". For
    // "/mnt/games/Foo/bar" the result is "Foo", "bar"; for the root itself it is an empty list,
    // which still counts as found.
    auto rootName = root.begin();
    auto name = path.begin();
    for (; rootName != root.end(); ++rootName, ++name)
    {
        if (name == path.end() || *name != *rootName)
            return std::nullopt;
    }
    std::vector<fs::path> names;
    for (; name != path.end(); ++name)
    {
        if (!name->empty())
            names.push_back(*name);
    }
    return names;
}

std::string Utf8(std::wstring_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        auto codePoint = static_cast<char32_t>(text[i]);
        // Where wchar_t is UTF-16, a surrogate pair is one character.
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < text.size())
        {
            const auto low = static_cast<char32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                // For D83D DE00 this gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The index then
                // steps over the low half, which would otherwise be encoded a second time.
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (codePoint < 0x80)
            out.push_back(static_cast<char>(codePoint));
        else if (codePoint < 0x800)
        {
            // U+00E9 becomes C3 A9: the upper bits, 3, go into the lead byte and the lower six,
            // 0x29, into the next.
            out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
        else if (codePoint < 0x10000)
        {
            out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
    }
    return out;
}

bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool IsWindowsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// "C:", "C:\..." or "C:/...": a path that starts at a drive's root.
bool IsDriveLetterForm(std::wstring_view path)
{
    // "C:name" is turned down, because Windows reads it from the drive's current folder and not
    // from its root.
    return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == L':' &&
           (path.size() == 2 || IsWindowsSeparator(path[2]));
}

// ASCII letters only; any other character comes back unchanged, whatever the locale.
wchar_t UpperCase(wchar_t letter)
{
    return letter >= L'a' && letter <= L'z' ? static_cast<wchar_t>(letter - L'a' + L'A') : letter;
}

std::optional<fs::path> ExistingEntryIgnoringCase(const fs::path& directory, std::string_view name)
{
    try
    {
        return FindEntryIgnoringCase(directory, name);
    }
    catch (const fs::filesystem_error&)
    {
        // A folder we may not list: Windows would not find the entry either.
        return std::nullopt;
    }
}

std::optional<std::string> Environment(const char* name)
{
    // A variable set to an empty text counts as not set, so callers go on to their fallback.
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

} // namespace

WineLocations::WineLocations(fs::path prefix, std::optional<fs::path> home,
                             std::vector<std::string> placesLooked)
    : m_prefix(std::move(prefix)), m_home(std::move(home)), m_placesLooked(std::move(placesLooked))
{
    // Keeps the list from being empty, so FindMachine can name at least the prefix. It has to use
    // the member, as the parameter has been moved from.
    if (m_placesLooked.empty())
        m_placesLooked.push_back(PathText(m_prefix));
}

// Returns a value only if it would fit the 260-byte buffer with its terminating null: 129 units
// need (129 + 1) * 2 = 260 bytes and pass, 130 need 262 and count as no value. The length is taken
// from the whole data, before it is cut at the first null.
std::optional<std::wstring> WineLocations::ReadMachineValue(const std::wstring& subKey,
                                                            const std::wstring& valueName)
{
    std::optional<std::wstring> data =
        ReadRegistryStringData(m_prefix / "system.reg", subKey, valueName);
    if (!data)
        return std::nullopt;
    // The file leaves the terminating null implicit; Windows counts it.
    if ((Utf16Units(*data) + 1) * 2 > RegistryValueBufferBytes)
        return std::nullopt;
    // Without a null in the data, find gives npos, which min turns into the size, and the erase
    // then removes nothing. A bare npos would make erase throw.
    data->erase(std::min(data->find(L'\0'), data->size()));
    return data;
}

std::optional<std::wstring> WineLocations::ReadMachineRegistryString(const std::wstring& subKey,
                                                                     const std::wstring& valueName)
{
    return ReadMachineValue(subKey, valueName);
}

// Looks where a 32-bit program would be sent: "Software\Foo" is read as
// "Software\Wow6432Node\Foo". A key whose first name is not Software, in any case of letters, or
// that has nothing after it is read as it stands.
std::optional<std::wstring> WineLocations::ReadMachineRegistryString32(
    const std::wstring& subKey, const std::wstring& valueName)
{
    const std::size_t firstSeparator = subKey.find(L'\\');
    const std::wstring_view first = std::wstring_view(subKey).substr(0, firstSeparator);
    if (firstSeparator == std::wstring::npos || first.size() != SoftwareKey.size() ||
        !std::equal(first.begin(), first.end(), SoftwareKey.begin(), [](wchar_t a, wchar_t b) {
            return UpperCase(a) == UpperCase(b);
        }))
        return ReadMachineValue(subKey, valueName);
    std::wstring redirected = subKey;
    // Goes in just behind the first separator, so the caller's own spelling of the first name is
    // kept.
    redirected.insert(firstSeparator + 1, std::wstring(Wow32Node) + L"\\");
    return ReadMachineValue(redirected, valueName);
}

std::uint32_t WineLocations::LogicalDrives()
{
    // Bit 0 stands for A:. A prefix with only c: and z: gives 4 + 0x2000000 = 0x2000004.
    std::uint32_t drives = 0;
    for (int index = 0; index < DriveLetterCount; ++index)
    {
        const std::string device{static_cast<char>('a' + index), ':'};
        // As Wine does: a link that leads nowhere is no drive.
        std::error_code ignored;
        if (fs::exists(m_prefix / "dosdevices" / device, ignored))
            drives |= std::uint32_t{1} << index;
    }
    return drives;
}

// The letter must be an ASCII one, in either case; the links in dosdevices have lower-case names.
// The empty last part ends the path in a separator, so that it means the folder behind the link
// and not the link.
fs::path WineLocations::DriveRoot(wchar_t upperCaseLetter)
{
    const wchar_t upper = UpperCase(upperCaseLetter);
    const std::string device{static_cast<char>(upper - L'A' + 'a'), ':'};
    return m_prefix / "dosdevices" / device / "";
}

// The registry's folder is returned without asking whether it exists, since the user may have
// moved it anywhere. The guess from the user's name below is returned only when it is there.
std::optional<fs::path> WineLocations::UserDocumentsFolder()
{
    const std::optional<std::wstring> personal =
        ReadRegistryString(m_prefix / "user.reg", ShellFoldersKey, DocumentsShellFolder);
    // Only a full path will do: an unexpanded "%USERPROFILE%\..." names no folder here.
    if (personal && IsDriveLetterForm(*personal))
        return NativePath(*personal);

    if (const std::optional<std::string> user = Environment("USER"))
    {
        fs::path documents = m_prefix / "drive_c" / "users" / *user / "Documents";
        std::error_code ignored;
        if (fs::exists(documents, ignored))
            return documents;
    }
    return std::nullopt;
}

std::optional<std::wstring> WineLocations::SystemDefaultLocaleName()
{
    std::optional<std::string> posix;
    // In the order POSIX gives them: LC_ALL overrides the others, and LANG is the last resort.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        if ((posix = Environment(variable)))
            break;
    }
    if (!posix)
        return std::wstring(FallbackLocaleName);

    // "de_DE.UTF-8@euro": the language and region are all Windows names.
    std::string name = posix->substr(0, posix->find_first_of(".@"));
    // Tested after the cut, so "C.UTF-8" falls back to en-US as plain "C" does.
    if (name.empty() || name == "C" || name == "POSIX")
        return std::wstring(FallbackLocaleName);
    std::wstring windowsName;
    for (const char c : name)
    {
        // Going through unsigned char keeps a byte above 0x7F from turning into a negative value
        // and then a wrong wide character.
        const auto wide = static_cast<wchar_t>(static_cast<unsigned char>(c));
        windowsName.push_back(c == '_' ? L'-' : wide);
    }
    return windowsName;
}

// With "Games" on disk, "c:\games\Foo" becomes "dosdevices/c:/Games/Foo" below the prefix, whether
// or not Foo exists. Text that does not start at a drive's root is only converted to UTF-8 with
// its backslashes turned round.
fs::path WineLocations::NativePath(const std::wstring& windowsPath)
{
    if (!IsDriveLetterForm(windowsPath))
    {
        std::string text = Utf8(windowsPath);
        std::replace(text.begin(), text.end(), '\\', '/');
        return PathFromText(text);
    }

    fs::path native = DriveRoot(UpperCase(windowsPath[0]));
    // Once a folder is missing, nothing below it can be found, so later names stay as given.
    bool stillOnDisk = true;
    // Starts behind "C:", so the first component is the empty one before the separator. It is
    // skipped below, as are those between doubled separators.
    std::size_t start = 2;
    while (start < windowsPath.size())
    {
        std::size_t end = start;
        while (end < windowsPath.size() && !IsWindowsSeparator(windowsPath[end]))
            ++end;
        const std::wstring_view component(windowsPath.data() + start, end - start);
        // Steps over the separator. After the last component this lies one past the end, which the
        // loop's comparison allows for.
        start = end + 1;
        if (component.empty())
            continue;

        const std::string name = Utf8(component);
        std::optional<fs::path> found;
        if (stillOnDisk)
            found = ExistingEntryIgnoringCase(native, name);
        if (found)
            native = std::move(*found);
        else
        {
            stillOnDisk = false;
            native /= PathFromText(name);
        }
    }
    // The loop drops a separator at the end, so it is put back here. The text has at least two
    // characters by now, which makes back() valid.
    if (IsWindowsSeparator(windowsPath.back()))
        native /= "";
    return native;
}

// The other direction of NativePath. With d: on /mnt/games and z: on /, "/mnt/games/Foo" gives
// "D:\Foo" and "/opt" gives "Z:\opt". A folder that no drive reaches has no Windows path.
std::optional<std::string> WineLocations::WindowsPathText(const fs::path& native)
{
    const std::optional<fs::path> path = Resolved(native);
    if (!path)
        return std::nullopt;

    int bestDrive = -1;
    std::vector<fs::path> bestNames;
    std::size_t bestDepth = 0;
    for (int index = 0; index < DriveLetterCount; ++index)
    {
        const fs::path device = m_prefix / "dosdevices" / std::string{static_cast<char>('a' + index), ':'};
        std::error_code error;
        // Drives are judged by the folder they lead to, so a link that leads nowhere or to a file
        // is passed over.
        if (!fs::is_directory(device, error))
            continue;
        const std::optional<fs::path> root = Resolved(device);
        if (!root)
            continue;
        std::optional<std::vector<fs::path>> names = NamesBelow(*root, *path);
        if (!names)
            continue;
        // Counts the root's names, the leading "/" included: 3 for /mnt/games, 1 for /. The
        // deepest root wins and gives the shortest path; at equal depth the earlier letter stays.
        // Z: comes last in the loop and is taken only when no other drive holds the folder.
        const std::size_t depth = static_cast<std::size_t>(std::distance(root->begin(), root->end()));
        // Z: is Wine's way to everything; a drive of its own is what the user chose.
        const bool better = bestDrive < 0 || (bestDrive == ZDrive && index != ZDrive) ||
                            (index != ZDrive && depth > bestDepth);
        if (better)
        {
            bestDrive = index;
            bestNames = std::move(*names);
            bestDepth = depth;
        }
    }
    if (bestDrive < 0)
        return std::nullopt;

    std::string windows{static_cast<char>('A' + bestDrive), ':'};
    for (const fs::path& name : bestNames)
        windows += '\\' + PathText(name);
    // Asked of the caller's path, because Resolved has removed the separator. A drive's root needs
    // one in any case: "D:" alone would mean the current folder on that drive.
    const bool trailingSeparator = !native.has_filename() && native.has_relative_path();
    if (bestNames.empty() || trailingSeparator)
        windows += '\\';
    return windows;
}

std::vector<fs::path> WineLocations::SteamLibraries()
{
    // Without a home folder there is nowhere to search, which is an empty answer and no error.
    if (!m_home)
        return {};
    return FindSteamLibraries(*m_home);
}

WindowsMachineSearch WineLocations::FindMachine()
{
    std::error_code ignored;
    // A missing prefix is reported together with the places searched, so the caller can say where
    // it looked.
    return {fs::is_directory(m_prefix, ignored), m_placesLooked};
}

} // namespace velt::platform::wine

namespace velt::platform
{

LocationsPlatform& NativeLocationsPlatform()
{
    // The search for the prefix runs once, on the first call. Changes to the environment after
    // that no longer move the prefix or the home folder, though the user name and the locale are
    // still read on each call.
    static wine::WineLocations defaultPrefix = [] {
        const wine::WineEnvironment environment = wine::ProcessWineEnvironment();
        wine::PrefixSearch search = wine::FindPrefix(environment);
        return wine::WineLocations(std::move(search.prefix), environment.home,
                                   std::move(search.placesLooked));
    }();
    return defaultPrefix;
}

} // namespace velt::platform
