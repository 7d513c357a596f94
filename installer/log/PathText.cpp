#include "velt/Installer.h"

#include <cstdint>

#include "log/Utf8Text.h"

namespace fs = std::filesystem;

namespace
{

// The path's text as UTF-8 without failing on names that are not valid in the system's
// encoding: a Windows name with a lone surrogate, or a Linux name that is not UTF-8.
[[maybe_unused]] std::string LenientUtf8(const std::string& narrow)
{
    return velt::detail::ValidUtf8(narrow);
}

// UTF-16, a lone surrogate becoming U+FFFD.
template <typename WideString>
std::string LenientUtf8(const WideString& wide)
{
    {
        std::string text;
        for (std::size_t at = 0; at < wide.size(); ++at)
        {
            std::uint32_t code = static_cast<std::uint32_t>(wide[at]);
            if (code >= 0xD800 && code <= 0xDBFF && at + 1 < wide.size() &&
                wide[at + 1] >= 0xDC00 && wide[at + 1] <= 0xDFFF)
            {
                code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(wide[at + 1]) - 0xDC00);
                ++at;
            }
            else if (code >= 0xD800 && code <= 0xDFFF)
            {
                code = 0xFFFD;
            }
            if (code < 0x80)
                text += static_cast<char>(code);
            else if (code < 0x800)
            {
                text += static_cast<char>(0xC0 | (code >> 6));
                text += static_cast<char>(0x80 | (code & 0x3F));
            }
            else if (code < 0x10000)
            {
                text += static_cast<char>(0xE0 | (code >> 12));
                text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                text += static_cast<char>(0x80 | (code & 0x3F));
            }
            else
            {
                text += static_cast<char>(0xF0 | (code >> 18));
                text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                text += static_cast<char>(0x80 | (code & 0x3F));
            }
        }
        return text;
    }
}

} // namespace

std::string PathText(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path PathFromText(std::string_view utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string LogPath(const fs::path& path)
{
    return velt::detail::EscapeHtml(LenientUtf8(path.native()));
}

std::string LogText(std::string_view text)
{
    // Text between the log's own markup: only what would begin markup or an entity is
    // escaped; quotes stay as the log's own lines write them around a path.
    const std::string valid = velt::detail::ValidUtf8(text);
    std::string escaped;
    escaped.reserve(valid.size());
    for (const char c : valid)
    {
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}
