/*
 * Repairs text into valid UTF-8 and, separately, escapes it for use in HTML. ValidUtf8 walks the
 * text from the front, copying each sequence that ValidSequenceLength accepts and replacing what
 * it rejects. EscapeHtml can work byte by byte, since the characters it replaces are ASCII and no
 * byte of a longer UTF-8 sequence is.
 */
#include "Utf8Text.h"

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
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
    // Reads the first byte unchecked, so the text must not be empty; the loop in ValidUtf8 sees to
    // that.
    const std::uint8_t lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // The range of the second byte, narrowed below for four leads. E0 A0 80 is U+0800, the first
    // character that needs three bytes, so a lower second byte would be overlong; ED A0 80 would
    // be the surrogate U+D800.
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
    // Must come before the reads below, which would run past the end of a sequence cut short.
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
    valid.reserve(text.size());
    while (!text.empty())
    {
        const std::size_t length = ValidSequenceLength(text);
        if (length == 0)
        {
            // Only one byte is dropped, so a valid character right after a bad byte survives. A
            // cut-off E2 82 gives two replacement characters, one for each byte.
            valid += ReplacementCharacter;
            text.remove_prefix(1);
            continue;
        }
        valid.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return valid;
}

std::string EscapeHtml(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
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

} // namespace velt::detail
