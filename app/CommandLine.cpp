#include "CommandLine.h"

#include <array>

#include <wx/cmdline.h>

namespace
{

// The options that take a value, by every name the parser knows them by.
constexpr std::array ValueOptions{"-m", "--mode", "--game-dir", "--docs-dir", "--log",
                                   "--package-dir"};

using PathReading = std::filesystem::path (*)(std::string_view);

std::optional<std::filesystem::path> FoundPath(const wxCmdLineParser& parser, const char* name,
                                               PathReading read)
{
    wxString value;
    if (!parser.Found(name, &value))
        return std::nullopt;
    return read(value.utf8_string());
}

} // namespace

void AddInstallerOptions(wxCmdLineParser& parser)
{
    parser.AddOption("m", "mode", "Choose the mode the installer runs in.",
                     wxCMD_LINE_VAL_STRING, 0);
    parser.AddUsageText("        Modes: install, uninstall, or check (a report on the installation "
                        "that changes nothing).");
    parser.AddSwitch("s", "simulate", "Do a simulated run of the (un)installation.", 0);
    parser.AddSwitch("", "headless",
                     "Run without a window: the log goes to the standard output (needs --mode).", 0);
    parser.AddOption("", "game-dir", "Use this Sims 4 installation directory.",
                     wxCMD_LINE_VAL_STRING, 0);
    parser.AddOption("", "docs-dir", "Use this Sims 4 documents directory.",
                     wxCMD_LINE_VAL_STRING, 0);
    parser.AddOption("", "package-dir",
                     "Take the VELT package from this folder (d3d11.dll, VELT, VELT Mod).",
                     wxCMD_LINE_VAL_STRING, 0);
    parser.AddSwitch("", "force",
                     "Go on with a directory that does not look right or without Direct3D 11 "
                     "(with --headless).",
                     0);
    parser.AddSwitch("", "keep-options",
                     "Leave the game's Options.ini alone (with --headless).", 0);
    parser.AddSwitch("", "fix",
                     "Fix what the check finds that can be fixed (with --headless --mode check).",
                     0);
    parser.AddOption("", "log", "Also write the log of the run to this file.",
                     wxCMD_LINE_VAL_STRING, 0);
    parser.AddSwitch("", "version", "Show the version of the installer.", 0);
}

RunChoice ReadCommandLine(const wxCmdLineParser& parser)
{
    RunChoice choice;
    wxString mode;
    if (parser.Found("mode", &mode))
    {
        if (mode == "install")
            choice.mode = RunMode::Install;
        else if (mode == "uninstall")
            choice.mode = RunMode::Uninstall;
        else if (mode == "check")
            choice.mode = RunMode::Check;
    }
    if (parser.Found("simulate"))
        choice.flags = Simulate;
    return choice;
}

RunSettings ReadRunSettings(const wxCmdLineParser& parser)
{
    RunSettings settings;
    settings.headless = parser.Found("headless");
    settings.version = parser.Found("version");
    settings.force = parser.Found("force");
    settings.keepOptions = parser.Found("keep-options");
    settings.fix = parser.Found("fix");
    if (wxString mode; parser.Found("mode", &mode))
        settings.modeValue = mode;
    // The directories read as the wizard's fields read a typed one: a Windows path with one of
    // the prefix's drive letters leads into the prefix. The log is a file of this system's.
    settings.gameDir = FoundPath(parser, "game-dir", PathFromUserText);
    settings.docsDir = FoundPath(parser, "docs-dir", PathFromUserText);
    settings.logFile = FoundPath(parser, "log", PathFromText);
    settings.packageDir = FoundPath(parser, "package-dir", PathFromText);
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
        for (const char* option : ValueOptions)
        {
            if (argument == option)
            {
                ++at;
                break;
            }
        }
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
