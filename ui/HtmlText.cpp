/*
 * Turns a log line's HTML into plain text in a single pass from left to right. PlainTextOfHtml
 * skips tags, copies ordinary characters and hands what stands between '&' and ';' to
 * AppendReference, which decodes numbers through AppendUtf8 and looks names up in a small table.
 * Output is only ever appended, and a failed lookup appends nothing, so the caller can still copy
 * the reference as written.
 */
#include "HtmlText.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace velt::wizard
{

namespace
{

struct NamedReference
{
    std::string_view name;
    std::string_view text;
};

constexpr std::array<NamedReference, 6> NamedReferences{{
    {"amp", "&"},
    {"lt", "<"},
    {"gt", ">"},
    {"quot", "\""},
    {"apos", "'"},
    {"nbsp", " "},
}};

// Expects a code point already checked by AppendReference. For example, 233 (0xE9) takes the
// two-byte branch: 0xC0 | 3 gives 0xC3 and 0x80 | 0x29 gives 0xA9.
void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80)
        out += static_cast<char>(code);
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The text a reference's name (what stands between '&' and ';') stands for, appended to out;
// false when the name is none the log's lines use.
bool AppendReference(std::string& out, std::string_view name)
{
    // The size test guards name[1]; a lone "#" falls through to the table and is not found there.
    if (name.size() > 1 && name[0] == '#')
    {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        std::uint32_t code = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        // Refuses "#x" (no digits), "#12z" (the parse stops early), numbers too large for 32 bits,
        // zero, surrogates and anything above 0x10FFFF, since none of them can be written as a
        // valid character.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
            code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        AppendUtf8(out, code);
        return true;
    }
    for (const NamedReference& reference : NamedReferences)
    {
        if (reference.name == name)
        {
            out += reference.text;
            return true;
        }
    }
    return false;
}

} // namespace

std::string PlainTextOfHtml(std::string_view html)
{
    std::string text;
    text.reserve(html.size());
    std::size_t at = 0;
    while (at < html.size())
    {
        const char c = html[at];
        if (c == '<')
        {
            const std::size_t close = html.find('>', at);
            if (close == std::string_view::npos)
            {
                // Not a tag after all: the rest is text.
                text += html.substr(at);
                break;
            }
            at = close + 1;
            continue;
        }
        if (c == '&')
        {
            // The distance counts from the '&', so a name may have up to 9 characters;
            // "&#x10FFFF;" has its semicolon at distance 9 and fits.
            const std::size_t semicolon = html.find(';', at);
            // References are short; a far semicolon belongs to other text.
            if (semicolon != std::string_view::npos && semicolon - at <= 10 &&
                AppendReference(text, html.substr(at + 1, semicolon - at - 1)))
            {
                at = semicolon + 1;
                continue;
            }
        }
        // An '&' that starts no known reference lands here too. Only that one character is copied,
        // and the scan goes on right behind it, so "&foo;" comes out unchanged.
        text += c;
        ++at;
    }
    return text;
}

} // namespace velt::wizard
