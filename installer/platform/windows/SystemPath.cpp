/*
 * Tries a path as a device form, then a network path, then a drive path, and returns the original
 * text where none fits.
 */
#include "platform/windows/SystemPath.h"

#include <algorithm>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace velt::platform::windows
{

std::wstring SystemPath(const fs::path& path)
{
    const std::wstring& text = path.native();
    // Comes before the network test, because `\\?\` and `\\.\` also begin with two separators.
    for (const std::wstring_view device : {L"\\\\?\\", L"\\\\.\\", L"\\??\\"})
        if (text.starts_with(device))
            return text;

    // A network path: the library here does not take "\\server" for a root.
    const auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (text.size() > 2 && isSeparator(text[0]) && isSeparator(text[1]))
    {
        // Without its two leading separators the rest normalizes as a relative path:
        // `\\server\share\a\..\b` ends as `\\?\UNC\server\share\b`.
        std::wstring rest = fs::path(text.substr(2)).lexically_normal().native();
        std::replace(rest.begin(), rest.end(), L'/', L'\\');
        return L"\\\\?\\UNC\\" + rest;
    }

    fs::path full = path;
    if (!full.is_absolute())
    {
        std::error_code error;
        full = fs::absolute(path, error);
        if (error)
            return text;
    }
    std::wstring normal = full.lexically_normal().native();
    std::replace(normal.begin(), normal.end(), L'/', L'\\');
    if (normal.size() >= 3 && normal[1] == L':' && normal[2] == L'\\')
        return L"\\\\?\\" + normal;
    // No drive letter at the front, so the caller's text goes back unnormalized.
    return text;
}

} // namespace velt::platform::windows
