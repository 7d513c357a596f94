// The console program's entry point: "--version" and "--headless" runs, for scripts. It links
// the engine and the C++ runtime, no toolkit code: it opens no window, and a console program's
// output goes where its starter's does without borrowing the parent's console.
#include <iostream>
#include <string>
#include <vector>

#include "ConsoleRun.h"
#include "WideText.h"
#include "platform/LibraryLoads.h"

namespace
{

// Runs while the program's static objects are made, before the entry point: the program lies
// in the VELT package's folder, and no library there may ever be loaded into this elevated
// process.
const bool LibraryLoadsRestricted = [] {
    velt::platform::RestrictLibraryLoadsToSystemDirectory();
    return true;
}();

} // namespace

// The arguments in UTF-16, as Windows passed them: a path with characters outside the ANSI
// code page stays whole. The parser reads UTF-8; the paths go back to wide text whole.
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> commandLine;
    for (int at = 0; at < argc; ++at)
        commandLine.push_back(Utf8(argv[at]));
    return RunConsole(commandLine, std::cout, std::cerr);
}
