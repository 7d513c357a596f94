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
    for (const std::wstring_view device : {L"\\\\?\\", L"\\\\.\\", L"\\??\\"})
        if (text.starts_with(device))
            return text;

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
    if (normal.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + normal.substr(2);
    if (normal.size() >= 3 && normal[1] == L':' && normal[2] == L'\\')
        return L"\\\\?\\" + normal;
    return text;
}

} // namespace velt::platform::windows
