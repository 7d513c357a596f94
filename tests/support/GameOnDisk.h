// A game on real folders for whole runs of the procedures: an installation directory, a
// documents directory, a VELT package in the working directory, and a fake system whose checks
// pass. Optionally VELT installed earlier, with everything a second installation replaces.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <velt/Installer.h>

#include "support/FakePlatforms.h"
#include "support/LogCapture.h"
#include "support/ProcessRunLock.h"
#include "support/ScopedCurrentDir.h"
#include "support/TempTree.h"

// Keeps a run's lines without a view, so a child process can write its log too.
class CollectedLines : public LogSink
{
public:
    std::vector<LogLine> lines;

    void Line(LogStyle style, const std::string& text, const std::string&) override
    {
        lines.push_back({style, text});
    }
    // Every line, one a row, for a failure's message.
    std::string Text() const
    {
        std::string text;
        for (const LogLine& line : lines)
            text += line.text + "\n";
        return text;
    }
};

class GameOnDisk
{
public:
    GameOnDisk();

    // VELT installed earlier: the library with a download mark (where the mark is a name of
    // its own), the old mod, VELT's folder with settings, their backup, Corvane's file and a
    // preset of the player's, and a backup of Options.ini.
    void PlaceEarlierInstallation();
    // The new package: the library, and both folders, each with a subfolder.
    void PlacePackage();

    RunOutcome Install(InstallLog& log, InstallFlags flags = ModifyGameOptions);
    RunOutcome Uninstall(InstallLog& log, InstallFlags flags = 0);

    // Every folder of the test (names, kinds, bytes), with the test's own root in file
    // contents (Corvane's file names the installation directory) written as "<root>", so
    // that two games compare.
    std::map<std::string, std::string> Everything() const;

    TempTree tree;
    FakePlatform platform;
    const std::filesystem::path installDir = tree / "The Sims 4";
    const std::filesystem::path documentsDir = tree / "Electronic Arts" / "The Sims 4";
    // As the working directory reports itself, so that the lines name it the same way.
    const std::filesystem::path packageDir = std::filesystem::canonical(tree.MakeDir("package"));
    ScopedCurrentDir workingDir{packageDir};
    // A run lock of the test's own, outside the folders it compares.
    TempTree lockTree;
    ProcessRunLock runLock{lockTree / "run.lock"};
    velt::platform::ScopedOverride<velt::platform::RunLockPlatform> runLockOverride{runLock};
};
