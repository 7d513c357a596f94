// An installation or uninstallation without a window, for scripts: the directories come from
// the command line or from detection, the log goes to a text stream, and the exit status tells
// how the run ended.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

#include "RunChoice.h"

// Exit statuses of a headless run.
enum HeadlessStatus : int
{
    // For a check: VELT is installed and ready.
    HeadlessCompleted = 0,
    // The log holds the failure report; for a check, the report found a problem.
    HeadlessFailed = 1,
    HeadlessCommandLineError = 2,
    // A check stopped the run before anything changed: no package found for an installation,
    // a directory not found or not valid, Direct3D 11 missing, or a refusal of the engine (the
    // game running, a refused package).
    HeadlessStopped = 3,
};

struct HeadlessRequest
{
    // Install, Uninstall or Check; the flags hold Simulate or nothing.
    RunChoice choice;
    // Given directories; a missing one is detected as the wizards detect it.
    std::optional<std::filesystem::path> gameDir;
    std::optional<std::filesystem::path> docsDir;
    // Go on with directories that do not look right and without Direct3D 11.
    bool force = false;
    // Leave the game's Options.ini alone.
    bool keepOptions = false;
    // Where the log's document goes as well, already known to be writable.
    std::optional<std::filesystem::path> logFile;
    // The package folder given, an existing folder; without it the package is looked for
    // beside the working directory and the program.
    std::optional<std::filesystem::path> packageDir;
    std::filesystem::path programFile;
    // With a check: fix what it finds, then report again. The status is 0 when nothing is left
    // to fix, 1 when a problem remains or the fix failed, 3 when it was stopped before any change.
    bool fix = false;
};

// Runs the request, writing every log line to `out` as it is written, and returns the exit
// status. A log file that cannot be written at the end is reported on `errors` and makes a
// completed run's status that of a failure.
int RunHeadless(const HeadlessRequest& request, std::ostream& out, std::ostream& errors);
