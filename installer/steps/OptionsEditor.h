// Sets keys of the game's Options.ini in its text, changing nothing else: every other byte and
// the file's line ends stay as they were. Only text in, text out; the caller reads and writes
// the file.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velt::detail
{

struct OptionsSetting
{
    std::string_view key;
    std::string_view value;
};

struct OptionsChange
{
    enum class Kind
    {
        // The line the game reads already held the value.
        AlreadySet,
        // The line the game reads held another value, which was replaced whole.
        Replaced,
        // No line the game reads named the key: one was added to the [options] section.
        Added,
    };
    std::string key;
    Kind kind = Kind::AlreadySet;
    // The value the file held before; empty when the key was added.
    std::string before;
};

struct OptionsEdit
{
    std::string text;
    // One for each wanted setting, in the order asked.
    std::vector<OptionsChange> changes;
};

// The line of a key is the one the check's reader takes (FindOptionsValue): the first that
// begins with "key = ". Its value, up to the line's end, is replaced whole; lookalike keys,
// comments and any other spelling are left alone. A key without such a line is added at the
// end of the [options] section the game writes (a new section at the end of the text when
// there is none), with the line end the file already uses.
OptionsEdit EditOptionsText(std::string_view text, std::span<const OptionsSetting> wanted);

} // namespace velt::detail
