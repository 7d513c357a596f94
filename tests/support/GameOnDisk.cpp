/*
 * Lays out a game, an optional earlier installation and an optional package as small text files
 * below one temporary root, then runs the real procedures on them. The placing methods are called
 * before the run they prepare. Both procedures get the same two directories, and a snapshot taken
 * afterwards shows what a run left behind, in a form that does not depend on where the root is.
 */
#include "support/GameOnDisk.h"

#include <array>

namespace fs = std::filesystem;

namespace
{

// The libraries the proxy library needs, each once.
constexpr std::array<const char*, 11> SystemLibraries{
    "dbghelp.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll",       "user32.dll",
    "ws2_32.dll",  "dwmapi.dll",   "gdi32.dll",  "ole32.dll",         "windowscodecs.dll",
    "D3DCompiler_47.dll",
};

} // namespace

// The member initialisers run first, so the package folder already exists and is the working
// directory when this body starts.
GameOnDisk::GameOnDisk()
{
    for (const char* library : SystemLibraries)
        tree.Write(fs::path("system32") / library, "system library");
    platform.checks.systemDirectory = tree / "system32";

    tree.Write(installDir / "Game" / "Bin" / "TS4_x64.exe", "game executable");
    tree.Write(documentsDir / "Options.ini", "[options]\r\nforcedx9 = 1\r\nfullscreen = 1\r\n");
    tree.Write(documentsDir / "Mods" / "Other Mod" / "other.package", "another mod");
}

void GameOnDisk::PlaceEarlierInstallation()
{
    const fs::path gameBin = installDir / "Game" / "Bin";
    tree.Write(gameBin / "d3d11.dll", "earlier proxy library");
#ifndef _WIN32
    // On Windows the mark is a stream of the library, not a name of its own.
    tree.Write(gameBin / "d3d11.dll:Zone.Identifier", "[ZoneTransfer]\nZoneId=3\n");
#endif
    // These names are not in the new package, so any that outlive a second installation show up in
    // a snapshot.
    tree.Write(documentsDir / "Mods" / "VELT Mod" / "old.package", "old mod");
    tree.Write(documentsDir / "Mods" / "VELT Mod" / "Old Shaders" / "old.fx", "old shader");
    tree.Write(documentsDir / "VELT" / "Settings.ini", "earlier settings");
    tree.Write(documentsDir / "VELT" / "Settings.ini.backup", "earliest settings");
    tree.Write(documentsDir / "VELT" / "Corvane.ini", "earlier Corvane settings");
    tree.Write(documentsDir / "VELT" / "Presets" / "mine.ini", "the player's preset");
    // One line shorter than the current Options.ini, so the earlier backup can be told from a
    // fresh one.
    tree.Write(documentsDir / "Options.ini.backup", "[options]\r\nforcedx9 = 1\r\n");
}

void GameOnDisk::PlacePackage()
{
    tree.Write(packageDir / "d3d11.dll", "VELT proxy library");
    tree.Write(packageDir / "VELT" / "Settings.ini", "new settings");
    tree.Write(packageDir / "VELT" / "Shaders" / "new.fx", "new shader");
    tree.Write(packageDir / "VELT Mod" / "velt.package", "new mod");
    tree.Write(packageDir / "VELT Mod" / "Shaders" / "velt.fx", "new mod shader");
}

RunOutcome GameOnDisk::Install(InstallLog& log, InstallFlags flags)
{
    return RunInstall(installDir, documentsDir, flags, log);
}

RunOutcome GameOnDisk::Uninstall(InstallLog& log, InstallFlags flags)
{
    return RunUninstall(installDir, documentsDir, flags, log);
}

std::map<std::string, std::string> GameOnDisk::Everything() const
{
    // Names in the snapshot are relative to the root already; only contents can still hold it.
    std::map<std::string, std::string> snapshot = SnapshotTree(tree.Root());
    const std::string root = PathText(tree.Root());
    // Corvane's file holds the root in its quoted form, each backslash doubled (on Windows).
    std::string quotedRoot;
    for (const char c : root)
    {
        if (c == '\\' || c == '"')
            quotedRoot += '\\';
        quotedRoot += c;
    }
    // Each search restarts at the beginning and ends because "<root>" does not contain the root
    // itself. With the root /tmp/velt-test-7, "/tmp/velt-test-7/package" becomes "<root>/package".
    for (auto& [name, content] : snapshot)
        for (const std::string& form : {quotedRoot, root})
            for (std::size_t at; (at = content.find(form)) != std::string::npos;)
                content.replace(at, form.size(), "<root>");
    return snapshot;
}
