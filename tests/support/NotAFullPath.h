// Directories that are not full paths, as a player may leave them in the wizard's fields, and
// the Error lines each pair gets from the procedures.
#pragma once

#include <filesystem>
#include <vector>

#include "support/LogCapture.h"

struct NotAFullPathCase
{
    const char* name;
    std::filesystem::path install;
    std::filesystem::path documents;
    std::vector<LogLine> problems;
};

// A blank documents directory, and a Windows path with the full directories otherwise.
std::vector<NotAFullPathCase> NotAFullPathCases(const std::filesystem::path& installDir,
                                                const std::filesystem::path& documentsDir);
