#include "steps/OptionsEditor.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "steps/OptionsValues.h"

namespace velt::detail
{

namespace
{

// The game's own section, which it writes at the top of the file it makes.
constexpr std::string_view OptionsSection = "[options]";
constexpr std::string_view Utf8ByteOrderMark = "\xef\xbb\xbf";

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The file's own line end, as its first line ends; a file of one line gets the game's own.
std::string_view LineEndOf(std::string_view text)
{
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos)
        return "\r\n";
    if (text[at] == '\n')
        return "\n";
    return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
}

struct Line
{
    std::size_t begin;
    // Before the line break.
    std::size_t end;
};

std::vector<Line> LinesOf(std::string_view text)
{
    std::vector<Line> lines;
    std::size_t begin = 0;
    while (begin < text.size())
    {
        std::size_t end = begin;
        while (end < text.size() && !IsLineBreak(text[end]))
            ++end;
        lines.push_back({begin, end});
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        begin = end + 1;
    }
    return lines;
}

std::string_view Trimmed(std::string_view line)
{
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back()))
        line.remove_suffix(1);
    return line;
}

// Where new lines go: after the last line of the [options] section that is not blank. Nothing
// when the text has no such section.
std::optional<std::size_t> EndOfOptionsSection(std::string_view text)
{
    std::optional<std::size_t> end;
    bool inSection = false;
    for (const Line& line : LinesOf(text))
    {
        std::string_view content = Trimmed(text.substr(line.begin, line.end - line.begin));
        // A file saved by an editor may begin with the UTF-8 byte order mark.
        if (line.begin == 0 && content.starts_with(Utf8ByteOrderMark))
            content.remove_prefix(Utf8ByteOrderMark.size());
        if (content.starts_with('['))
        {
            if (end)
                break;
            inSection = content == OptionsSection;
        }
        if (inSection && !content.empty())
            end = line.end;
    }
    return end;
}

// The end of the last line that is not blank, or the start of the text when there is none.
std::size_t EndOfLastContent(std::string_view text)
{
    std::size_t end = 0;
    for (const Line& line : LinesOf(text))
    {
        if (!Trimmed(text.substr(line.begin, line.end - line.begin)).empty())
            end = line.end;
    }
    return end;
}

} // namespace

OptionsEdit EditOptionsText(std::string_view text, std::span<const OptionsSetting> wanted)
{
    OptionsEdit edit;
    edit.text = text;

    // Values are replaced from the last line up, so that the places found before stay valid.
    struct Replacement
    {
        OptionsValueSpan span;
        std::string_view value;
    };
    std::vector<Replacement> replacements;
    std::vector<OptionsSetting> missing;
    for (const OptionsSetting& setting : wanted)
    {
        OptionsChange change{std::string(setting.key), OptionsChange::Kind::Added, {}};
        if (const std::optional<OptionsValueSpan> span = FindOptionsValue(text, setting.key))
        {
            change.before = text.substr(span->begin, span->end - span->begin);
            if (change.before == setting.value)
                change.kind = OptionsChange::Kind::AlreadySet;
            else
            {
                change.kind = OptionsChange::Kind::Replaced;
                // A key asked for twice is set once, to the value asked for first.
                if (std::none_of(replacements.begin(), replacements.end(),
                                 [&](const Replacement& r) { return r.span.begin == span->begin; }))
                    replacements.push_back({*span, setting.value});
            }
        }
        else if (std::none_of(missing.begin(), missing.end(),
                              [&](const OptionsSetting& m) { return m.key == setting.key; }))
        {
            missing.push_back(setting);
        }
        edit.changes.push_back(std::move(change));
    }
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.span.begin > b.span.begin; });
    for (const Replacement& r : replacements)
        edit.text.replace(r.span.begin, r.span.end - r.span.begin, r.value);

    if (missing.empty())
        return edit;
    const std::string_view lineEnd = LineEndOf(text);
    std::string added;
    std::size_t at = 0;
    if (const std::optional<std::size_t> sectionEnd = EndOfOptionsSection(edit.text))
    {
        at = *sectionEnd;
    }
    else
    {
        at = EndOfLastContent(edit.text);
        if (at > 0)
            added += lineEnd;
        added += OptionsSection;
    }
    for (const OptionsSetting& setting : missing)
    {
        added += lineEnd;
        added += setting.key;
        added += " = ";
        added += setting.value;
    }
    // Before the first line, blank as it is, the new lines end with a line end of their own.
    if (at == 0 && !edit.text.empty())
        added += lineEnd;
    edit.text.insert(at, added);
    return edit;
}

} // namespace velt::detail
