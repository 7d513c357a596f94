/*
 * Builds names by suffix and recognises the installer's own names, matching on a copy lowered in
 * ASCII only.
 */
#include "files/ToolNames.h"

#include <string>

namespace velt::detail
{

std::filesystem::path WithSuffix(const std::filesystem::path& name, std::string_view suffix)
{
    std::filesystem::path result = name;
    // Appends to the last name itself; the / operator would add a path component.
    result += std::string(suffix);
    return result;
}

namespace
{

bool EndsWith(std::string_view text, std::string_view end)
{
    // The size test comes first, since the subtraction would wrap for a shorter text.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Windows compares names without regard to case: "SETTINGS.INI.BACKUP" is the backup's name.
std::string Lowered(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

} // namespace

bool IsToolName(std::string_view name)
{
    const std::string lowered = Lowered(name);
    if (lowered.find(".velt-") != std::string::npos)
        return true;
    if (EndsWith(lowered, ".backup"))
        return true;
    std::size_t end = lowered.size();
    while (end > 0 && lowered[end - 1] >= '0' && lowered[end - 1] <= '9')
        --end;
    // At least one digit must have been cut: "a.backup.12" leaves "a.backup." and matches, while
    // "a.backup." alone does not.
    return end < lowered.size() && EndsWith(lowered.substr(0, end), ".backup.");
}

} // namespace velt::detail
