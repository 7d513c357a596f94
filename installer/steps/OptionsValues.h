// The game's own settings read back from its Options.ini, strictly in the form the game writes
// them: one "key = value" line each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velt::detail
{

// The keys that decide whether VELT shows up in the game.
inline constexpr std::string_view ForcedDx9Key = "forcedx9";
inline constexpr std::string_view ModsDisabledKey = "modsdisabled";
inline constexpr std::string_view ScriptModsEnabledKey = "scriptmodsenabled";

// The value the text gives `key`: the characters after "key = " on the first line that begins
// with exactly that, up to the end of the line (a line feed, a carriage return or the end of
// the text). Nothing when no line begins so. The game writes its keys in lower case at the
// start of a line, with one blank on each side of the "="; any other spelling ("forcedx9=1",
// "ForcedDX9 = 1", " forcedx9 = 1") is not the game's and counts as no value.
std::optional<std::string> OptionsValue(std::string_view content, std::string_view key);

// Where the value OptionsValue reads lies in the text: the reader and the editor share it, so
// that the editor changes exactly the line the check reads.
struct OptionsValueSpan
{
    std::size_t begin = 0;
    std::size_t end = 0;
};
std::optional<OptionsValueSpan> FindOptionsValue(std::string_view content, std::string_view key);

// A settings file is a few kilobytes; anything far larger is not one of the game's or VELT's.
inline constexpr std::uintmax_t OptionsFileSizeLimit = std::uintmax_t{1} << 20;

struct OptionsText
{
    enum class State
    {
        Read,
        Missing,
        // Not a regular file, larger than the limit, or refused by the system.
        Unreadable,
    };
    State state = State::Missing;
    // The file's bytes when it was read.
    std::string content;
    // Why it could not be read, for a log line.
    std::string reason;
};

// Reads a small settings file (Options.ini, Corvane.ini) without changing anything: no lock,
// no write access asked for. A link is followed, as the game follows it.
OptionsText ReadSettingsText(const std::filesystem::path& file);

} // namespace velt::detail
