// Where the tool looks for the VELT package when the command line does not name its folder.
// A player on Windows copies the program into the package folder and starts it there; one on
// Linux unpacks the program's bundle into the package folder and starts it from a file manager,
// which picks a working directory of its own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct PackageSearch
{
    // The first folder looked in that holds a whole package.
    std::optional<std::filesystem::path> found;
    // Every folder looked in, in order, each once; the last is the one found, if any.
    std::vector<std::filesystem::path> placesLooked;
};

// Looks in the working directory, then in the program's own folder, then in the folder above
// it. A working directory that cannot be asked for is passed over.
PackageSearch SearchForPackage(const std::filesystem::path& programFile);

// The file this process runs from, its path whole however long (each system's own).
std::filesystem::path ThisProgramFile();

// Why the folder named on the command line cannot be the package folder: nothing when it is an
// existing folder (whether it holds a package is for the installation's checks to say).
std::optional<std::string> PackageDirProblem(const std::filesystem::path& dir);
