// The console program's entry point: "--version" and "--headless" runs, for scripts. It links
// the engine and the C++ runtime, no toolkit library: a script's run starts about as fast as a
// C program and never maps a window toolkit.
#include <iostream>

#include "ConsoleRun.h"

int main(int argc, char** argv)
{
    return RunConsole(ReadableCommandLine(argc, argv, std::cerr), std::cout, std::cerr);
}
