// How Wine decides where a library comes from: the DllOverrides entries it reads and the order
// it reads them in. Portable: each backend only reads the registry.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velt::platform
{

// The keys Wine reads, below HKEY_CURRENT_USER: the game's own, then the machine's.
inline constexpr std::wstring_view GameDllOverridesKey =
    L"Software\\Wine\\AppDefaults\\TS4_x64.exe\\DllOverrides";
inline constexpr std::wstring_view MachineDllOverridesKey = L"Software\\Wine\\DllOverrides";

// The entry that decides how Wine loads a library.
struct DllLoadOrder
{
    // The key that holds the entry, as the registry names it; empty when no entry names the
    // library and Wine's default applies.
    std::string key;
    // The entry's name: the library's, or the library's after a "*".
    std::string name;
    // The entry's value, such as "native,builtin" or "builtin".
    std::string value;
    // The prefix is one Steam keeps for Proton, which tells Wine how to load the game's
    // libraries each time it starts the game, whatever the registry holds.
    bool steamProtonPrefix = false;
};

enum class LoadOrder
{
    Disabled,
    Native,
    Builtin,
    NativeThenBuiltin,
    BuiltinThenNative,
};

// The value as Wine reads it: words apart by blanks and commas, each taken by its first letter
// (n native, b builtin) up to the second that counts; a value with neither ("", "disabled",
// anything unknown) loads no library at all.
LoadOrder ParseLoadOrder(std::string_view value);

// Which library Wine gives the game for a library name it finds beside the game too.
enum class LoadedLibrary
{
    // The one beside the game (VELT's).
    TheGames,
    // Wine's own, built in.
    Wines,
    // None at all.
    None,
};

// What Wine loads by the entry that decides: its own without one (plain Wine's default for the
// libraries it builds in), else the first kind the entry names.
LoadedLibrary LibraryWineLoads(const DllLoadOrder& order);

// The value `name` of `key` (below HKEY_CURRENT_USER), or nothing when there is none.
using DllOverrideReader =
    std::function<std::optional<std::wstring>(std::wstring_view key, std::wstring_view name)>;

// The entry that decides for `library` ("d3d11") found beside the game's program, looked up as
// Wine looks: first the name after a "*" (which means the library wherever it lies), in the
// game's key and then the machine's, and only then the bare name, in the same two keys. A
// "*d3d11" entry of the machine thus outranks a "d3d11" entry of the game. An empty key: none.
DllLoadOrder DecideDllLoadOrder(std::string_view library, const DllOverrideReader& read);

// True for a prefix Steam keeps for Proton: a folder steamapps/compatdata/<id>/pfx, its path
// given with slashes or backslashes.
bool IsSteamProtonPrefix(std::string_view path);

} // namespace velt::platform
