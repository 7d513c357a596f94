/*
 * Turns the options a parser has found into the settings of a run, and scans raw arguments for
 * switches before any parsing. The two readers judge nothing: an unknown mode or an empty path
 * passes through for the caller to refuse. The raw scan relies on InstallerOptions to tell which
 * words take the next one as their value.
 */
#include "CommandLine.h"

#include <velt/Installer.h>

namespace
{

using PathReading = std::filesystem::path (*)(std::string_view);

// An option that was not given stays nullopt instead of becoming an empty path, so callers can
// detect a directory in the first case and refuse the empty name in the second.
std::optional<std::filesystem::path> FoundPath(const FoundOptions& found, std::string_view name,
                                               PathReading read)
{
    const std::optional<std::string> value = found.Value(name);
    if (!value)
        return std::nullopt;
    return read(*value);
}

// Whether the argument names an option that takes its value from the next argument.
bool TakesNextArgument(std::string_view argument)
{
    for (const OptionEntry& entry : InstallerOptions)
    {
        if (entry.kind != OptionKind::Option)
            continue;
        // The sizes must agree exactly, so "--log" matches but "--log=x" does not: that word
        // carries its value itself, and the word after it must still be looked at.
        if ((!entry.shortName.empty() && argument.size() == entry.shortName.size() + 1 &&
             argument.starts_with('-') && argument.substr(1) == entry.shortName) ||
            (argument.size() == entry.longName.size() + 2 && argument.starts_with("--") &&
             argument.substr(2) == entry.longName))
            return true;
    }
    return false;
}

} // namespace

RunChoice ReadCommandLine(const FoundOptions& found)
{
    RunChoice choice;
    if (const std::optional<std::string> mode = found.Value("mode"))
    {
        if (*mode == "install")
            choice.mode = RunMode::Install;
        else if (*mode == "uninstall")
            choice.mode = RunMode::Uninstall;
        else if (*mode == "check")
            choice.mode = RunMode::Check;
    }
    if (found.Found("simulate"))
        choice.flags = Simulate;
    return choice;
}

RunSettings ReadRunSettings(const FoundOptions& found)
{
    RunSettings settings;
    settings.headless = found.Found("headless");
    settings.version = found.Found("version");
    settings.force = found.Found("force");
    settings.keepOptions = found.Found("keep-options");
    settings.fix = found.Found("fix");
    settings.modeValue = found.Value("mode");
    // The directories read as the wizard's fields read a typed one: a Windows path with one of
    // the prefix's drive letters leads into the prefix. The log is a file of this system's.
    settings.gameDir = FoundPath(found, "game-dir", PathFromUserText);
    settings.docsDir = FoundPath(found, "docs-dir", PathFromUserText);
    settings.logFile = FoundPath(found, "log", PathFromText);
    settings.packageDir = FoundPath(found, "package-dir", PathFromText);
    return settings;
}

bool HasSwitch(const std::vector<std::string>& arguments, std::string_view name)
{
    for (std::size_t at = 0; at < arguments.size(); ++at)
    {
        const std::string& argument = arguments[at];
        if (argument == "--")
            return false;
        if (argument.size() == name.size() + 2 && argument.starts_with("--") &&
            argument.substr(2) == name)
            return true;
        // Skips the option's value: in "--log --headless" the second word is the log's name, so no
        // headless switch is found.
        if (TakesNextArgument(argument))
            ++at;
    }
    return false;
}

bool AsksForConsoleRun(const std::vector<std::string>& arguments)
{
    return HasSwitch(arguments, "headless") || HasSwitch(arguments, "version");
}

int ExitStatus(int entryResult)
{
    constexpr int StartUpRefusedStatus = 255;
    return entryResult == -1 ? StartUpRefusedStatus : entryResult;
}
