// The usage text the program prints for help and for a command line it cannot take.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

// Every entry of the description, each on its line with its usage text, in the order they
// were added: the toolkit's two, the mode and the simulation, then the entries of scripted
// runs.
inline void ExpectCompleteUsage(const std::string& usage)
{
    const std::vector<std::pair<std::string, std::string>> entries{
        {"-h, --help", "show this help message"},
        {"--verbose", "generate verbose log messages"},
        {"-m, --mode=<str>", "Choose the mode the installer runs in."},
        {"-s, --simulate", "Do a simulated run of the (un)installation."},
        {"--headless", "Run without a window: the log goes to the standard output (needs --mode)."},
        {"--game-dir=<str>", "Use this Sims 4 installation directory."},
        {"--docs-dir=<str>", "Use this Sims 4 documents directory."},
        {"--package-dir=<str>",
         "Take the VELT package from this folder (d3d11.dll, VELT, VELT Mod)."},
        {"--force", "Go on with a directory that does not look right or without Direct3D 11 "
                    "(with --headless)."},
        {"--keep-options", "Leave the game's Options.ini alone (with --headless)."},
        {"--log=<str>", "Also write the log of the run to this file."},
        {"--version", "Show the version of the installer."},
    };
    std::size_t previous = usage.find("Usage:");
    ASSERT_NE(previous, std::string::npos) << usage;
    for (const auto& [names, text] : entries)
    {
        const std::size_t line = usage.find("\n  " + names, previous);
        ASSERT_NE(line, std::string::npos) << names << " missing or out of order in:\n" << usage;
        const std::size_t end = usage.find('\n', line + 1);
        EXPECT_NE(usage.substr(line, end - line).find(text), std::string::npos)
            << names << " without its text in:\n" << usage;
        previous = line + 1;
    }
}
