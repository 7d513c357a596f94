/*
 * Checks and repairs UTF-8, escapes it for HTML and converts it to wide text. ValidUtf8 and
 * IsValidUtf8 both rely on ValidSequenceLength, so they agree on what is valid. WideFromUtf8
 * decodes for itself, because it needs the code point and not just the length. On bad input both
 * converters write one U+FFFD and move on by a single byte, so a valid character after a broken
 * one survives.
 */
#include "log/Utf8Text.h"

#include <cstdint>

namespace velt::detail
{

namespace
{

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at the start of `text`, or 0 when there is none:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t ValidSequenceLength(std::string_view text)
{
    // Reads the first byte unchecked, so the text must not be empty; both callers make sure of
    // that.
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // Only the second byte's range depends on the lead. E0 80 80 is overlong and fails against the
    // low bound A0; ED A0 80 would be the surrogate U+D800 and fails against the high bound 9F.
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    else
        return 0;
    if (text.size() < length)
        return 0;
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t at = 2; at < length; ++at)
    {
        if (byte(at) < 0x80 || byte(at) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

std::string ValidUtf8(std::string_view text)
{
    std::string valid;
    // Only a first guess: each replaced byte becomes three, so broken text can outgrow it.
    valid.reserve(text.size());
    while (!text.empty())
    {
        // Runs of ASCII, nearly all of any log, are taken whole.
        std::size_t ascii = 0;
        while (ascii < text.size() && static_cast<std::uint8_t>(text[ascii]) < 0x80)
            ++ascii;
        valid.append(text.substr(0, ascii));
        text.remove_prefix(ascii);
        if (text.empty())
            break;
        const std::size_t length = ValidSequenceLength(text);
        if (length == 0)
        {
            // For E2 82 41 the third byte is no continuation, so E2 is replaced, then 82 as a
            // stray lead, and 41 is kept as "A".
            valid += ReplacementCharacter;
            text.remove_prefix(1);
            continue;
        }
        valid.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return valid;
}

bool IsValidUtf8(std::string_view text)
{
    while (!text.empty())
    {
        if (static_cast<std::uint8_t>(text.front()) < 0x80)
        {
            text.remove_prefix(1);
            continue;
        }
        const std::size_t length = ValidSequenceLength(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string EscapeHtml(std::string_view text)
{
    // Finds the first character that needs escaping, so text without one is copied in one go.
    std::size_t plain = 0;
    while (plain < text.size() && text[plain] != '&' && text[plain] != '<' &&
           text[plain] != '>' && text[plain] != '"')
        ++plain;
    if (plain == text.size())
        return std::string(text);
    std::string escaped;
    escaped.reserve(text.size() + 16);
    escaped.append(text.substr(0, plain));
    // A single pass over the source never sees the "&" of an entity it has just written, so
    // nothing is escaped twice.
    for (const char c : text.substr(plain))
    {
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

std::wstring WideFromUtf8(std::string_view text)
{
    std::wstring wide;
    std::size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // The bounds test comes first, so the loop never reads past the end of a sequence cut
        // short.
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by length: the least code point that needs that many bytes. C0 80 decodes to 0,
        // below 0x80, and is refused as overlong.
        constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        if (!valid)
        {
            wide.push_back(L'\uFFFD');
            ++i;
            continue;
        }
        if constexpr (sizeof(wchar_t) == 2)
        {
            if (code > 0xFFFF)
            {
                // U+1F600 leaves 0xF600: its top bits 0x3D give D83D and its low ten bits 0x200
                // give DE00.
                code -= 0x10000;
                wide.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
                wide.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
                i += length;
                continue;
            }
        }
        wide.push_back(static_cast<wchar_t>(code));
        i += length;
    }
    return wide;
}

} // namespace velt::detail
