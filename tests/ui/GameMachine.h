// A machine with the game on it, made of temporary folders behind the fake platform: the game's
// installation directory (named by the registry), the user's documents folder holding the
// game's documents directory, the system libraries VELT needs, and a VELT package folder.
#pragma once

#include <filesystem>
#include <string>

#include "support/FakePlatforms.h"
#include "support/ProcessRunLock.h"
#include "support/ScopedCurrentDir.h"
#include "support/TempTree.h"

class GameMachine
{
public:
    GameMachine();

    const std::filesystem::path& InstallDir() const { return m_installDir; }
    const std::filesystem::path& DocumentsDir() const { return m_documentsDir; }
    const std::filesystem::path& PackageDir() const { return m_packageDir; }
    std::filesystem::path OptionsFile() const { return m_documentsDir / "Options.ini"; }
    TempTree& Tree() { return m_tree; }

    // The registry no longer names the game and no drive holds it.
    void ForgetInstallDir();
    // The game's documents directory no longer qualifies as one.
    void LoseDocumentsDir();
    // Puts VELT where an installation puts it: the proxy library, the mod folder and VELT's own
    // documents folder.
    void InstallVelt();
    // Adds `count` small files to the package's mod folder, a hundred to a subfolder.
    void AddModFiles(int count);

    FakeLocations& Locations() { return m_platform.locations; }
    FakeChecks& Checks() { return m_platform.checks; }

    static const std::string OptionsWithDirectX9;

private:
    TempTree m_tree;
    FakePlatform m_platform;
    std::filesystem::path m_installDir;
    std::filesystem::path m_documentsDir;
    std::filesystem::path m_packageDir;
    // The machine's run lock, of the test's own: tests side by side never meet on the real one.
    TempTree m_lockTree;
    ProcessRunLock m_runLock{m_lockTree / "run.lock"};
    velt::platform::ScopedOverride<velt::platform::RunLockPlatform> m_runLockOverride{m_runLock};
};
