// A run without any window: "--version" and "--headless", in the console program and in the
// wizard program when it has no console program beside it. It reads the command line with the
// tool's own parser and needs no toolkit at all, so that it starts as fast as a C program.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs the command line (the program's name first, every word in UTF-8) and returns the
// process's exit status: the headless run's, 0 for the version, 2 for a headless command line
// that cannot be run and 255 for help or errors without "--headless" (help with it is the run's
// output, status 0).
int RunConsole(const std::vector<std::string>& commandLine, std::ostream& out, std::ostream& errors);

// The command line of bytes (a POSIX system's) as the toolkit's entry point read it: a word
// that is not UTF-8 is left out, with the toolkit's warning on `errors`, which counts the words
// from the program's name, 0.
std::vector<std::string> ReadableCommandLine(int argc, char** argv, std::ostream& errors);
