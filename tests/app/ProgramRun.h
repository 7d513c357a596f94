// The built program run as a subprocess, with its standard output, standard error and exit
// status captured. Not on Windows: there the program's console output needs the Windows test
// script's own runs.
#pragma once

#ifndef _WIN32

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The program the build made: named by the test runner, else at the top of the build tree
// that holds this test program.
std::filesystem::path InstallerProgram();

struct ProgramRun
{
    int status = -1;
    std::string out;
    std::string err;
};

struct ProgramSetting
{
    // The child's working directory; empty: the test program's.
    std::filesystem::path workingDir;
    // Variables set for the child (a value) or taken from it (nothing); the rest is inherited.
    std::map<std::string, std::optional<std::string>> environment;
    // The program to run; empty: InstallerProgram().
    std::filesystem::path program;
};

ProgramRun RunInstaller(const std::vector<std::string>& arguments,
                        const ProgramSetting& setting = {});

std::size_t CountOf(const std::string& text, const std::string& part);

#endif // _WIN32
