// The text of a registry string as RegQueryValueExW returns it: the stored data need not end
// with a null character, and may hold more than one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velt::platform::windows
{

// The text runs to the first null character within the returned data, or to the end of the
// data when it has none. `byteCount` is the size the query reported; a stray odd byte is no
// character.
inline std::wstring RegistryStringText(const wchar_t* data, std::size_t byteCount)
{
    const std::wstring_view returned(data, byteCount / sizeof(wchar_t));
    return std::wstring(returned.substr(0, returned.find(L'\0')));
}

} // namespace velt::platform::windows
