/*
 * Lays out a small disk tree and points the fake platform at it, so that detection finds a
 * complete game until a test takes something away. The constructor writes the game, documents,
 * system and package files and then sets the locations that name them. The other methods change
 * that state afterwards, by clearing what the platform reports or by removing or adding files.
 */
#include "GameMachine.h"

#include <array>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

// The libraries the proxy library needs, each once.
constexpr std::array<const char*, 11> SystemLibraries = {
    "dbghelp.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll",       "user32.dll",
    "ws2_32.dll",  "dwmapi.dll",   "gdi32.dll",  "ole32.dll",         "windowscodecs.dll",
    "D3DCompiler_47.dll",
};

} // namespace

const std::string GameMachine::OptionsWithDirectX9 = "[options]\nforcedx9 = 1\nfullscreen = 0\n";

// The paths are built from m_tree, which works because the class declares m_tree before them.
GameMachine::GameMachine()
    : m_installDir(m_tree / "C" / "Program Files" / "EA Games" / "The Sims 4"),
      m_documentsDir(m_tree / "home" / "Documents" / "Electronic Arts" / "The Sims 4"),
      m_packageDir(m_tree / "package")
{
    m_tree.Write(m_installDir / "Game" / "Bin" / "TS4_x64.exe", "game");
    fs::create_directories(m_documentsDir / "Mods");
    m_tree.Write(OptionsFile(), OptionsWithDirectX9);
    for (const char* library : SystemLibraries)
        m_tree.Write(fs::path("system32") / library, "library");

    m_tree.Write(m_packageDir / "d3d11.dll", "proxy library");
    m_tree.Write(m_packageDir / "VELT" / "Settings.ini", "[settings]\n");
    m_tree.Write(m_packageDir / "VELT Mod" / "VELT.package", "mod");

    Locations().registryInstallDir = m_installDir.wstring();
    Locations().documentsFolder = m_tree / "home" / "Documents";
    Locations().localeName = L"en-US";
    Checks().systemDirectory = m_tree / "system32";
}

void GameMachine::ForgetInstallDir()
{
    Locations().registryInstallDir.reset();
    Locations().driveMask = 0;
}

void GameMachine::LoseDocumentsDir()
{
    // Only the options file goes; the directory and its Mods folder stay.
    fs::remove(OptionsFile());
}

void GameMachine::InstallVelt()
{
    m_tree.Write(m_installDir / "Game" / "Bin" / "d3d11.dll", "proxy library");
    m_tree.Write(m_documentsDir / "Mods" / "VELT Mod" / "VELT.package", "mod");
    m_tree.Write(m_documentsDir / "VELT" / "Settings.ini", "[settings]\n");
}

void GameMachine::AddModFiles(int count)
{
    for (int file = 0; file < count; ++file)
    {
        // Integer division picks the subfolder: files 0 to 99 go to "part0", and file 250 becomes
        // "part2/file250.package".
        const fs::path name = fs::path("VELT Mod") / ("part" + std::to_string(file / 100)) /
                              ("file" + std::to_string(file) + ".package");
        m_tree.Write(m_packageDir / name, "mod");
    }
}
