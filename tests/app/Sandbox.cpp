/*
 * Lays out a small Wine machine on disk: registry files, system libraries, the game, its documents
 * and a package folder. The constructor writes it all, and Setting() turns it into the working
 * directory and environment of a child run. RemoveDirect3D11 and ForgetGame then take parts away
 * for runs on a machine that lacks them. The path constants below are shared, so that what is
 * written, named and removed stays the same place.
 */
#ifndef _WIN32

#include "Sandbox.h"

#include <array>

#include "support/PeImageBytes.h"

namespace fs = std::filesystem;

namespace
{

const char* const RegistryHeader = "WINE REGISTRY Version 2\n"
                                   ";; All keys relative to \\\\Machine\n"
                                   "\n"
                                   "#arch=win64\n"
                                   "\n";

const fs::path DriveC = fs::path("prefix") / "drive_c";
// This path and the next are relative to the drive, so they can follow either drive_c or the c:
// link.
const fs::path GameInDrive = fs::path("Program Files") / "EA Games" / "The Sims 4";
const fs::path DocumentsInDrive =
    fs::path("users") / "velt" / "Documents" / "Electronic Arts" / "The Sims 4";

} // namespace

// Characters that the log's HTML escapes, so that a path in the text output shows whether it
// was turned back.
const fs::path Sandbox::PackageFolder = "VELT & <package>";

// Set during static initialisation, like the folder name above: a Sandbox built by another file's
// static object might find them still empty.
const std::string Sandbox::OptionsWithDirectX9 =
    "[options]\r\nversion = 1\r\nforcedx9 = 1\r\nfullscreen = 0\r\n";

Sandbox::Sandbox()
{
    // Backslashes are escaped twice, for C++ and for the registry format: four here are two in the
    // file and one in the path.
    m_tree.Write("prefix/system.reg",
                 std::string(RegistryHeader) +
                     "[Software\\\\Maxis\\\\The Sims 4] 1797226123\n"
                     "\"Install Dir\"=\"C:\\\\Program Files\\\\EA Games\\\\The Sims 4\"\n\n");
    m_tree.Write("prefix/user.reg",
                 std::string(RegistryHeader) +
                     "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell "
                     "Folders] 1797226123\n"
                     "\"Personal\"=\"C:\\\\users\\\\velt\\\\Documents\"\n\n");
    m_tree.MakeDir("prefix/dosdevices");
    // The target is relative to dosdevices, so the link holds wherever the temporary tree lies.
    fs::create_directory_symlink("../drive_c", m_tree / "prefix" / "dosdevices" / "c:");

    // The system's d3d11.dll and the package's get the same bytes; content cannot tell them apart.
    const std::string library = PeImageBytes(Amd64Dll());
    for (const char* name : {"dbghelp.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll",
                             "user32.dll", "ws2_32.dll", "dwmapi.dll", "gdi32.dll", "ole32.dll",
                             "windowscodecs.dll", "d3dcompiler_47.dll", "d3d11.dll"})
        m_tree.Write(DriveC / "windows" / "system32" / name, library);

    m_tree.Write(DriveC / GameInDrive / "Game" / "Bin" / "TS4_x64.exe", "MZ");
    m_tree.MakeDir(DriveC / DocumentsInDrive / "Mods");
    m_tree.Write(DriveC / DocumentsInDrive / "Options.ini", OptionsWithDirectX9);

    m_tree.Write(PackageFolder / "d3d11.dll", library);
    m_tree.Write(PackageFolder / "VELT" / "Settings.ini", "[general]\r\neffectsEnabled = 1\r\n");
    m_tree.Write(PackageFolder / "VELT Mod" / "VELT.package", "DBPF");
    m_tree.MakeDir("home");
}

fs::path Sandbox::GameDir() const
{
    // The same folder the constructor filled through drive_c, but with a different path text,
    // which matters when comparing strings.
    return Prefix() / "dosdevices" / "c:" / GameInDrive;
}

fs::path Sandbox::DocumentsDir() const
{
    return Prefix() / "dosdevices" / "c:" / DocumentsInDrive;
}

ProgramSetting Sandbox::Setting() const
{
    // The values follow the member order of ProgramSetting; std::nullopt removes the variable from
    // the child's environment.
    return {PackageDir(),
            {{"WINEPREFIX", Prefix().string()},
             {"HOME", (m_tree / "home").string()},
             {"LC_ALL", "C.UTF-8"},
             {"XDG_RUNTIME_DIR", m_runtime.Root().string()},
             {"DISPLAY", std::nullopt},
             {"WAYLAND_DISPLAY", std::nullopt}},
            InstallerProgram()};
}

void Sandbox::RemoveDirect3D11()
{
    // The package's own d3d11.dll stays.
    fs::remove(m_tree / DriveC / "windows" / "system32" / "d3d11.dll");
}

void Sandbox::ForgetGame()
{
    // The whole system registry file goes, not just the game's key; user.reg and the documents
    // folder stay.
    fs::remove(m_tree / "prefix" / "system.reg");
    fs::remove_all(m_tree / DriveC / GameInDrive);
}

#endif // _WIN32
