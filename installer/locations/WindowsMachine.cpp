// The Windows machine the engine inspects, and the paths the user gives in its terms.
#include "velt/Installer.h"

#include "log/Utf8Text.h"
#include "platform/LocationsPlatform.h"

namespace fs = std::filesystem;
using velt::platform::Locations;

namespace
{

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

WindowsMachineSearch FindWindowsMachine()
{
    return Locations().FindMachine();
}

fs::path PathFromUserText(std::string_view utf8)
{
    // "C:", "C:\..." or "C:/...": a path from a drive's root, as Windows writes it.
    const bool driveForm = utf8.size() >= 2 && IsAsciiLetter(utf8[0]) && utf8[1] == ':' &&
                           (utf8.size() == 2 || utf8[2] == '\\' || utf8[2] == '/');
    if (!driveForm)
        return PathFromText(utf8);

    auto& locations = Locations();
    const char upper = static_cast<char>(utf8[0] & ~0x20);
    if ((locations.LogicalDrives() & (std::uint32_t{1} << (upper - 'A'))) == 0)
        return PathFromText(utf8);
    return locations.NativePath(velt::detail::WideFromUtf8(utf8));
}
