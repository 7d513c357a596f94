// The program's entry point. A run that asks for no window starts the toolkit as a console
// application and shows its output in the console it was started from; every other run starts
// the windowed application.
// The toolkit's headers come first: they include the system's in the form they need.
#include <wx/app.h>

#include <shellapi.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ConsoleApp.h"
#include "ParentConsole.h"
#include "VELTInstaller.h"
#include "platform/LibraryLoads.h"

wxIMPLEMENT_APP_NO_MAIN(VELTInstaller);

namespace
{

// Runs while the program's static objects are made, before the entry point and before the
// toolkit loads any library: the program is started from the VELT package's folder, and no
// library there may ever be loaded into this elevated process.
const bool LibraryLoadsRestricted = [] {
    velt::platform::RestrictLibraryLoadsToSystemDirectory();
    return true;
}();

std::string Utf8(const wchar_t* wide)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(size - 1));
    return text;
}

// The arguments as Windows passed them, in UTF-8, the program's name left out.
std::vector<std::string> Arguments()
{
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> words(
        CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    std::vector<std::string> arguments;
    for (int at = 1; words && at < count; ++at)
        arguments.push_back(Utf8(words.get()[at]));
    return arguments;
}

} // namespace

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show)
{
    wxDISABLE_DEBUG_SUPPORT();
    if (AsksForConsoleRun(Arguments()))
    {
        UseParentConsole();
        UseConsoleApp();
    }
    return ExitStatus(wxEntry(instance, previous, nullptr, show));
}
