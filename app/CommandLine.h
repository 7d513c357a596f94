// How a parsed command line settles a run, and what the entry points read of a command line
// before any parser runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OptionParser.h"
#include "RunChoice.h"

// The mode named by the "mode" option ("install", "uninstall" or "check", whole and case-sensitive;
// anything else or nothing selects no mode) and Simulate when the "simulate" switch is there.
RunChoice ReadCommandLine(const FoundOptions& found);

// Everything beyond the mode and the simulation that a command line can ask for.
struct RunSettings
{
    bool headless = false;
    bool version = false;
    bool force = false;
    bool keepOptions = false;
    // Fix what the check finds.
    bool fix = false;
    // The "mode" option's value as given, present or not.
    std::optional<std::string> modeValue;
    std::optional<std::filesystem::path> gameDir;
    std::optional<std::filesystem::path> docsDir;
    std::optional<std::filesystem::path> logFile;
    // Where the package is, instead of where it is looked for.
    std::optional<std::filesystem::path> packageDir;
};

RunSettings ReadRunSettings(const FoundOptions& found);

// Whether the arguments (the program's name left out) hold the long switch `name` as a switch:
// a word that stands as another option's value does not count, nor does anything after "--".
// Read before any parser runs, to choose between a windowed and a console run.
bool HasSwitch(const std::vector<std::string>& arguments, std::string_view name);

// The file name of the console program, which lies beside the wizard program and takes the same
// command line for console runs.
inline constexpr const char* ConsoleProgramName = "velt-installer-cli";

// A console run prints the version or works without any window; everything else is windowed.
bool AsksForConsoleRun(const std::vector<std::string>& arguments);

// The process's exit status for what the toolkit's entry point returned. The toolkit returns
// -1 when start-up fails (help, a malformed command line), which a POSIX system reports as 255
// but Windows passes on whole, as 0xffffffff: it is made 255 on both. Every other status (a
// console run's 0 to 3) stays as it is.
int ExitStatus(int entryResult);
