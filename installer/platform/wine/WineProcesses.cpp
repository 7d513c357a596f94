#include "platform/wine/WineProcesses.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace velt::platform::wine
{

namespace
{

bool IsProcessFolderName(const std::string& name)
{
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringAsciiCase(std::string_view left, std::string_view right)
{
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [](char l, char r) { return AsciiLower(l) == AsciiLower(r); });
}

std::string_view LastComponent(std::string_view argument)
{
    const std::size_t separator = argument.find_last_of("/\\");
    return separator == std::string_view::npos ? argument : argument.substr(separator + 1);
}

bool ArgumentsName(std::string_view arguments, std::string_view programName)
{
    while (!arguments.empty())
    {
        const std::size_t end = arguments.find('\0');
        const std::string_view argument = arguments.substr(0, end);
        if (SameIgnoringAsciiCase(LastComponent(argument), programName))
            return true;
        if (end == std::string_view::npos)
            break;
        arguments.remove_prefix(end + 1);
    }
    return false;
}

// The file's whole content, or nothing when it cannot be read: a process that ended in the
// meantime, one of another user behind hidepid, or an entry that is no file. Read with the
// system's own calls, since a stream would throw for a read that fails after a good open.
std::string ReadAll(const fs::path& file)
{
    const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    std::string content;
    char buffer[4096];
    for (;;)
    {
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count > 0)
            content.append(buffer, static_cast<std::size_t>(count));
        else if (count == 0 || errno != EINTR)
        {
            if (count < 0)
                content.clear();
            break;
        }
    }
    close(descriptor);
    return content;
}

} // namespace

bool AnyProcessNames(const fs::path& procRoot, std::string_view programName)
{
    std::error_code error;
    fs::directory_iterator entry(procRoot, error);
    // Processes come and go while the folder is listed; an entry that fails is skipped, and a
    // listing that breaks off ends the search with what it found so far.
    for (; !error && entry != fs::directory_iterator(); entry.increment(error))
    {
        if (!IsProcessFolderName(entry->path().filename().string()))
            continue;
        if (ArgumentsName(ReadAll(entry->path() / "cmdline"), programName))
            return true;
    }
    return false;
}

} // namespace velt::platform::wine
