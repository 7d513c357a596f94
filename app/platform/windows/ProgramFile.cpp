#include <windows.h>

#include <string>

#include "PackageSearch.h"

// The toolkit asks for the name in a buffer of MAX_PATH characters, which cuts a longer path
// short: the buffer grows here until the whole name fits.
std::filesystem::path ThisProgramFile()
{
    std::wstring name(MAX_PATH, L'\0');
    while (true)
    {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return {};
        if (length < name.size())
        {
            name.resize(length);
            break;
        }
        // Cut short: the name filled the buffer, without its terminating null.
        name.resize(name.size() * 2);
    }
    return std::filesystem::path(name).lexically_normal();
}
