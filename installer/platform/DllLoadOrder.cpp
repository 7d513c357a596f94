/*
 * Works out which copy of a library Wine loads, from registry values that a callback supplies.
 * DecideDllLoadOrder finds the entry that decides, and LibraryWineLoads turns it into an outcome
 * through ParseLoadOrder. The entry travels between them as plain ASCII text, and an empty key
 * means that none was found. IsSteamProtonPrefix stands apart and judges a path by its text alone,
 * without touching the disk.
 */
#include "platform/DllLoadOrder.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace velt::platform
{

namespace
{

constexpr std::string_view Separators = " ,\t";

// The values that matter ("native", "builtin", "n,b") are plain ASCII; anything else is only
// shown, and shown safely.
std::string AsciiText(std::wstring_view text)
{
    std::string ascii;
    for (const wchar_t c : text)
        ascii += c > 0 && c < 0x80 ? static_cast<char>(c) : '?';
    return ascii;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

LoadOrder ParseLoadOrder(std::string_view value)
{
    // Disabled doubles as "nothing seen yet". "native,builtin" goes to Native at the first word
    // and returns NativeThenBuiltin at the second; a repeated or unknown word changes nothing, so
    // "n,x,n" stays Native.
    LoadOrder order = LoadOrder::Disabled;
    std::size_t at = 0;
    while (at < value.size())
    {
        at = value.find_first_not_of(Separators, at);
        if (at == std::string_view::npos)
            break;
        const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(value[at])));
        if (first == 'n')
        {
            if (order == LoadOrder::Disabled)
                order = LoadOrder::Native;
            else if (order == LoadOrder::Builtin)
                return LoadOrder::BuiltinThenNative;
        }
        else if (first == 'b')
        {
            if (order == LoadOrder::Disabled)
                order = LoadOrder::Builtin;
            else if (order == LoadOrder::Native)
                return LoadOrder::NativeThenBuiltin;
        }
        // Skips the rest of the word, so the "b" inside a word does not count; npos at the end
        // stops the loop.
        at = value.find_first_of(Separators, at);
    }
    return order;
}

LoadedLibrary LibraryWineLoads(const DllLoadOrder& order)
{
    // Tests the key, not the value: an entry with an empty value does exist and loads nothing.
    if (order.key.empty())
        return LoadedLibrary::Wines;
    switch (ParseLoadOrder(order.value))
    {
    case LoadOrder::Native:
    case LoadOrder::NativeThenBuiltin:
        return LoadedLibrary::TheGames;
    case LoadOrder::Builtin:
    case LoadOrder::BuiltinThenNative:
        return LoadedLibrary::Wines;
    case LoadOrder::Disabled:
        break;
    }
    return LoadedLibrary::None;
}

DllLoadOrder DecideDllLoadOrder(std::string_view library, const DllOverrideReader& read)
{
    // Widens byte by byte, which suits ASCII names such as "d3d11".
    const std::wstring bare(library.begin(), library.end());
    for (const std::wstring& name : {L"*" + bare, bare})
    {
        for (const std::wstring_view key : {GameDllOverridesKey, MachineDllOverridesKey})
        {
            // The first entry present decides, even with an empty value, so a later one is not
            // asked for.
            if (const std::optional<std::wstring> value = read(key, name))
                return DllLoadOrder{AsciiText(key), AsciiText(name), AsciiText(*value)};
        }
    }
    return DllLoadOrder{};
}

bool IsSteamProtonPrefix(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (at <= path.size())
    {
        // Capping npos at the size makes the last part end there, after which the loop stops.
        // Empty parts are dropped, so doubled or trailing slashes do not matter.
        const std::size_t end = std::min(path.find_first_of("/\\", at), path.size());
        if (end > at)
            parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    // Guards the indexes below, which count from the end: "/home/u/steamapps/compatdata/123/pfx"
    // matches whatever comes before "steamapps", while a path that goes on below "pfx" does not.
    if (parts.size() < 4)
        return false;
    const std::string_view id = parts[parts.size() - 2];
    return SameIgnoringCase(parts[parts.size() - 4], "steamapps") &&
           SameIgnoringCase(parts[parts.size() - 3], "compatdata") && !id.empty() &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); }) &&
           SameIgnoringCase(parts.back(), "pfx");
}

} // namespace velt::platform
