#include "platform/wine/WineRegistry.h"

#include <algorithm>
#include <cwctype>
#include <cstdio>
#include <span>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace velt::platform::wine
{

namespace
{

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    return static_cast<unsigned>(c - 'A' + 10);
}

// Wine writes every character above 127 as a \x escape of its UTF-16 unit, so the files are
// ASCII; a hand-edited file may still hold UTF-8, which is decoded where it is well formed.
// Returns the number of bytes consumed.
std::size_t DecodeUtf8(std::string_view text, char32_t& codePoint)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = lead >= 0xF0 && lead < 0xF8   ? 4
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xC0 && lead < 0xE0 ? 2
                                                       : 1;
    if (length == 1 || text.size() < length)
    {
        codePoint = lead;
        return 1;
    }
    char32_t value = lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i)
    {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
        {
            codePoint = lead;
            return 1;
        }
        value = (value << 6) | (next & 0x3F);
    }
    codePoint = value;
    return length;
}

// Appends one UTF-16 unit, joining a surrogate pair into one character where wchar_t holds
// whole code points.
void AppendUtf16Unit(std::wstring& out, char32_t unit)
{
    if constexpr (sizeof(wchar_t) >= 4)
    {
        if (unit >= 0xDC00 && unit <= 0xDFFF && !out.empty())
        {
            const auto high = static_cast<char32_t>(out.back());
            if (high >= 0xD800 && high <= 0xDBFF)
            {
                const char32_t codePoint = 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00);
                out.back() = static_cast<wchar_t>(codePoint);
                return;
            }
        }
    }
    out.push_back(static_cast<wchar_t>(unit));
}

void AppendCodePoint(std::wstring& out, char32_t codePoint)
{
    if (sizeof(wchar_t) < 4 && codePoint > 0xFFFF)
    {
        codePoint -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (codePoint >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF)));
        return;
    }
    out.push_back(static_cast<wchar_t>(codePoint));
}

// Reads an escaped string that starts at `pos` and runs to the unescaped `terminator`, with the
// escapes Wine writes: \\, \", \] and other quoted characters, C escapes, octal and \x hex.
// Leaves `pos` after the terminator. Nothing when the terminator is missing.
std::optional<std::wstring> ParseEscaped(std::string_view line, std::size_t& pos, char terminator)
{
    std::wstring text;
    while (pos < line.size())
    {
        const char c = line[pos];
        if (c == terminator)
        {
            ++pos;
            return text;
        }
        if (c != '\\')
        {
            char32_t codePoint = 0;
            pos += DecodeUtf8(line.substr(pos), codePoint);
            AppendCodePoint(text, codePoint);
            continue;
        }
        if (++pos == line.size())
            break;
        const char escaped = line[pos++];
        switch (escaped)
        {
        case 'a': text.push_back(L'\a'); break;
        case 'b': text.push_back(L'\b'); break;
        case 'e': text.push_back(L'\x1b'); break;
        case 'f': text.push_back(L'\f'); break;
        case 'n': text.push_back(L'\n'); break;
        case 'r': text.push_back(L'\r'); break;
        case 't': text.push_back(L'\t'); break;
        case 'v': text.push_back(L'\v'); break;
        case 'x':
        {
            char32_t unit = 0;
            for (int digits = 0; digits < 4 && pos < line.size() && IsHexDigit(line[pos]); ++digits)
                unit = unit * 16 + HexValue(line[pos++]);
            AppendUtf16Unit(text, unit);
            break;
        }
        default:
            if (escaped >= '0' && escaped <= '7')
            {
                char32_t unit = static_cast<char32_t>(escaped - '0');
                for (int digits = 1; digits < 3 && pos < line.size() && line[pos] >= '0' &&
                                     line[pos] <= '7';
                     ++digits)
                    unit = unit * 8 + static_cast<char32_t>(line[pos++] - '0');
                text.push_back(static_cast<wchar_t>(unit));
            }
            else
            {
                // A quoted character stands for itself.
                text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(escaped)));
            }
        }
    }
    return std::nullopt;
}

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (std::towupper(static_cast<std::wint_t>(a[i])) !=
            std::towupper(static_cast<std::wint_t>(b[i])))
            return false;
    }
    return true;
}

// A key line: `[Software\\Maxis\\The Sims 4] 1797226123`.
std::optional<std::wstring> KeyOfLine(std::string_view line)
{
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    std::size_t pos = 1;
    return ParseEscaped(line, pos, ']');
}

struct ValueLine
{
    std::wstring name;
    // Nothing for a value that is not a string.
    std::optional<std::wstring> text;
};

// A value line: `"Install Dir"="C:\\Games"`, `@="..."` for the default value,
// `"Path"=str(2):"..."`, `"Flags"=dword:00000001`, `"Blob"=hex:00,01`.
std::optional<ValueLine> ValueOfLine(std::string_view line)
{
    ValueLine value;
    std::size_t pos = 0;
    if (line.starts_with('@'))
        pos = 1;
    else if (line.starts_with('"'))
    {
        pos = 1;
        std::optional<std::wstring> name = ParseEscaped(line, pos, '"');
        if (!name)
            return std::nullopt;
        value.name = std::move(*name);
    }
    else
        return std::nullopt;

    if (pos >= line.size() || line[pos] != '=')
        return std::nullopt;
    std::string_view data = line.substr(pos + 1);
    if (data.starts_with("str("))
    {
        const std::size_t typeEnd = data.find("):");
        if (typeEnd == std::string_view::npos)
            return value;
        data.remove_prefix(typeEnd + 2);
    }
    if (data.starts_with('"'))
    {
        std::size_t textPos = 1;
        value.text = ParseEscaped(data, textPos, '"');
    }
    return value;
}

// Text in the form Wine writes it between `quote` characters: the quote and the backslash
// escaped, anything outside printable ASCII as a \x escape of four hex digits, which the reader
// takes whole whatever follows.
std::string Escaped(std::wstring_view text, char quote)
{
    std::string escaped;
    for (const wchar_t c : text)
    {
        if (c == L'\\' || c == static_cast<wchar_t>(quote))
        {
            escaped += '\\';
            escaped += static_cast<char>(c);
        }
        else if (c >= 0x20 && c < 0x7f)
            escaped += static_cast<char>(c);
        else
        {
            // UTF-16 units, as Wine stores the text: a pair for a character past the first plane.
            const auto codePoint = static_cast<std::uint32_t>(c);
            const std::uint32_t units[2] = {0xD800 + ((codePoint - 0x10000) >> 10),
                                            0xDC00 + ((codePoint - 0x10000) & 0x3FF)};
            for (const std::uint32_t unit : codePoint > 0xFFFF ? std::span(units)
                                                                 : std::span(&codePoint, 1))
            {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%04x", static_cast<unsigned>(unit));
                escaped += hex;
            }
        }
    }
    return escaped;
}

struct TextLine
{
    std::size_t begin;
    // Before the line break.
    std::size_t end;
    // After the line break.
    std::size_t next;
};

std::vector<TextLine> LinesOf(std::string_view text)
{
    std::vector<TextLine> lines;
    std::size_t begin = 0;
    while (begin < text.size())
    {
        const std::size_t feed = text.find('\n', begin);
        const std::size_t next = feed == std::string_view::npos ? text.size() : feed + 1;
        std::size_t end = feed == std::string_view::npos ? text.size() : feed;
        if (end > begin && text[end - 1] == '\r')
            --end;
        lines.push_back({begin, end, next});
        begin = next;
    }
    return lines;
}

} // namespace

std::string SetRegistryString(std::string_view text, std::wstring_view keyPath,
                              std::wstring_view valueName, std::wstring_view value,
                              std::int64_t unixTime)
{
    const std::string entry = "\"" + Escaped(valueName, '"') + "\"=\"" + Escaped(value, '"') + "\"";
    std::string edited(text);
    // Where the entry goes when the key has none: right after the first line of the key and
    // the options ("#time=...") that follow it. Never after a value, whose last line may end in
    // a backslash that joins the next line to it.
    std::optional<std::size_t> insertAt;
    bool inWantedKey = false;
    bool inFirstBlock = false;
    for (const TextLine& line : LinesOf(text))
    {
        const std::string_view content = text.substr(line.begin, line.end - line.begin);
        if (content.starts_with('['))
        {
            const std::optional<std::wstring> key = KeyOfLine(content);
            inWantedKey = key && SameIgnoringCase(*key, keyPath);
            inFirstBlock = inWantedKey && !insertAt;
            if (inFirstBlock)
                insertAt = line.end;
            continue;
        }
        if (!inWantedKey)
            continue;
        const std::optional<ValueLine> found = ValueOfLine(content);
        if (found && content.starts_with('"') && SameIgnoringCase(found->name, valueName))
        {
            edited.replace(line.begin, line.end - line.begin, entry);
            return edited;
        }
        if (inFirstBlock && content.starts_with('#'))
            insertAt = line.end;
        else
            inFirstBlock = false;
    }
    if (insertAt)
    {
        const bool crlf = *insertAt < text.size() && text[*insertAt] == '\r';
        edited.insert(*insertAt, (crlf ? "\r\n" : "\n") + entry);
        return edited;
    }
    // Wine loads no file without its first line, and overwrites it.
    if (edited.empty())
        edited = "WINE REGISTRY Version 2\n";
    if (!edited.ends_with('\n'))
        edited += '\n';
    if (!edited.ends_with("\n\n"))
        edited += '\n';
    edited += "[" + Escaped(keyPath, ']') + "] " + std::to_string(unixTime) + "\n" + entry + "\n";
    return edited;
}

std::optional<std::wstring> ReadRegistryString(const fs::path& registryFile,
                                               std::wstring_view keyPath,
                                               std::wstring_view valueName)
{
    std::optional<std::wstring> text = ReadRegistryStringData(registryFile, keyPath, valueName);
    // Windows hands out a string up to its first null character.
    if (text)
        text->erase(std::min(text->find(L'\0'), text->size()));
    return text;
}

std::optional<std::wstring> ReadRegistryStringData(const fs::path& registryFile,
                                                   std::wstring_view keyPath,
                                                   std::wstring_view valueName)
{
    std::ifstream file(registryFile, std::ios::binary);
    if (!file)
        return std::nullopt;

    bool inWantedKey = false;
    std::string line;
    while (std::getline(file, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with('['))
        {
            const std::optional<std::wstring> key = KeyOfLine(line);
            inWantedKey = key && SameIgnoringCase(*key, keyPath);
            continue;
        }
        if (!inWantedKey)
            continue;
        std::optional<ValueLine> value = ValueOfLine(line);
        if (value && SameIgnoringCase(value->name, valueName))
            return std::move(value->text);
    }
    return std::nullopt;
}

} // namespace velt::platform::wine
