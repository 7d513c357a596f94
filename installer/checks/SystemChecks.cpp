// Whether VELT can run on this machine: Direct3D 11, and the libraries its proxy library needs.
#include <array>
#include <cstdint>
#include <string>

#include "platform/ChecksPlatform.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;
using velt::platform::Checks;

namespace
{

// The libraries the proxy library imports, in the order they are checked. dbghelp.dll stands
// twice, so a complete run tests it twice.
const std::array<std::string, 12> RequisiteLibraries = {
    "dbghelp.dll", "kernel32.dll", "msvcrt.dll",  "shell32.dll",       "user32.dll",
    "ws2_32.dll",  "dwmapi.dll",   "gdi32.dll",   "dbghelp.dll",       "ole32.dll",
    "windowscodecs.dll",           "D3DCompiler_47.dll",
};

} // namespace

bool CheckD3D11Support()
{
    return Checks().ProbeD3D11Device();
}

bool IsGameRunning()
{
    return Checks().IsGameRunning();
}

bool TestLoadLibrary(InstallLog& log, const fs::path& library)
{
    log.Info("Testing loading library \"", LogPath(library), "\"...");
    const std::uint32_t error = Checks().TestLoadLibrary(library);
    if (error == 0)
    {
        log.Info("Loading succeeded.");
        return true;
    }
    log.Error("Unable to load library \"", LogPath(library), "\". Error code: ", error);
    return false;
}

bool CheckRequisiteLibraries(const fs::path& installDir, InstallLog& log)
{
    const std::optional<fs::path> systemDir = Checks().SystemDirectory();
    if (!systemDir)
    {
        log.Error("Unable to determine Windows' system directory");
        return false;
    }

    // Where the game's executable lies: Windows looks there first when the game loads a library.
    const fs::path localDir = installDir / "Game" / "Bin";
    for (const std::string& name : RequisiteLibraries)
    {
        fs::path candidate;
        if (const std::optional<fs::path> local = Checks().FindEntry(localDir, name))
        {
            log.Info("A local DLL was found. Using \"", LogPath(*local), "\" for library \"",
                     name, "\"");
            candidate = *local;
        }
        else if (const std::optional<fs::path> system = Checks().FindEntry(*systemDir, name))
        {
            log.Info("System DLL found. Using \"", LogPath(*system), "\" for library \"", name,
                     "\"");
            candidate = *system;
        }
        else
        {
            log.Error("No local DLL found. No system DLL found. We can't find library \"", name,
                      "\", which VELT needs in order to function.");
            return false;
        }

        if (!TestLoadLibrary(log, candidate))
        {
            log.Error("Requsite library found, but loading it failed");
            return false;
        }
    }
    return true;
}
