// The log of a run kept in a file beside the view or the console it went to.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

class InstallLog;

// Why the file cannot take a log, or nothing when it can. Asked before a run starts, so that a
// mistyped name is reported before anything changes. An existing file is left as it is, and a
// file made for the test is removed again.
std::optional<std::string> LogFileProblem(const std::filesystem::path& file);

// Writes the log's document into the file, replacing what it held, complete with the closing
// markup that the log itself adds only when it goes. Throws InstallError when the file cannot
// be written.
void WriteLogFile(const std::filesystem::path& file, const InstallLog& log);
