// The checks before the first change: a package that cannot be installed whole, a package
// started inside the game's folders and directories that are not absolute are refused, with
// the reason in the log and nothing on disk changed, real run and simulation alike.
#include <algorithm>
#include <array>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileSystemAbilities.h"
#include "support/FakePlatforms.h"
#include "support/LogCapture.h"
#include "support/NotAFullPath.h"
#include "support/ScopedCurrentDir.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace
{

using Lines = std::vector<LogLine>;
using Snapshot = std::map<std::string, std::string>;

constexpr std::array<const char*, 11> RequisiteLibraryFiles{
    "dbghelp.dll", "kernel32.dll", "msvcrt.dll",        "shell32.dll",
    "user32.dll",  "ws2_32.dll",   "dwmapi.dll",        "gdi32.dll",
    "ole32.dll",   "windowscodecs.dll", "D3DCompiler_47.dll"};

const std::string UnpackAgain = "Unpack the VELT package again into a folder of its own and "
                                "start the installer from there.";
// Starts with a blank because it is appended to a quoted path. It must stay below UnpackAgain:
// strings at namespace scope are initialised in the order they are defined, and this one copies
// the other's text.
const std::string ReparsePointRefusal =
    " in the VELT package is a reparse point (a link, a junction, or a file kept elsewhere, "
    "such as in the cloud); the package may hold only regular files and folders. " +
    UnpackAgain;
const LogLine PackageRefused =
    ErrorLine("Installer failed!: VELT package check failed. Nothing was changed.");
const LogLine DirectoryRefused =
    ErrorLine("Installer failed!: Directory is not a full path. Nothing was changed.");
// The mark at which Run cuts the log. If the installer's wording changes, Run no longer finds it
// and hands back the whole log, and the comparisons of complete line lists fail.
const LogLine LibrariesFound =
    InfoLine("Looks like all the libraries we need are there. Proceeding...");

// A game, its documents with an earlier installation, and a package beside them; the working
// directory is the package folder unless a case moves it.
class PackageCheckTest : public ::testing::Test
{
public:
    PackageCheckTest()
    {
        // The starting state shared by the tests: both game directories count as valid, an earlier
        // installation is present to be lost, and a file outside serves as the target for links.
        tree.Write("The Sims 4/Game/Bin/TS4_x64.exe", "game executable");
        tree.Write("Documents/Options.ini", "forcedx9 = 1\n");
        tree.Write("Documents/Mods/VELT Mod/old.package", "installed mod");
        tree.Write("Documents/VELT/Settings.ini", "installed settings");
        tree.Write("outside/keep.txt", "not VELT's");
        for (const char* name : RequisiteLibraryFiles)
            tree.Write(fs::path("system32") / name, "system library");
        // Turns the library check away from the machine's real system directory to the folder just
        // filled.
        platform.checks.systemDirectory = tree / "system32";

        // The smallest sound package: the library beside the two folders VELT and VELT Mod. Tests
        // start from this and spoil one thing, so that a refusal has a single cause.
        tree.Write("package/d3d11.dll", "VELT proxy library");
        tree.Write("package/VELT/Settings.ini", "new settings");
        tree.Write("package/VELT Mod/Shaders/velt.package", "new mod");
    }

    // The run's lines after the requisite libraries were found, and how it ended. Every tree
    // must be as before, names and bytes.
    std::pair<Lines, RunOutcome> Run(InstallFlags flags, const fs::path& workingDir)
    {
        // Covers the whole temporary tree, meaning the game, documents, package, system files and
        // the outside folder. A change anywhere fails the test, even when the log and the outcome
        // are as expected. This makes Run unfit for a run that is meant to install something.
        const Snapshot before = SnapshotTree(tree.Root());
        // RunInstall is given no package folder, so the working directory is how a test tells it
        // where the package lies.
        ScopedCurrentDir inPackage(workingDir);
        LogCapture capture;
        const RunOutcome outcome = RunInstall(installDir, documentsDir, flags, capture.Log());
        EXPECT_EQ(SnapshotTree(tree.Root()), before);
        const Lines lines = capture.Lines();
        const auto found = std::find(lines.begin(), lines.end(), LibrariesFound);
        // The marker itself is left out. When it is missing all lines are returned, which shows in
        // the failure how far the run came and avoids stepping past the end.
        return {found == lines.end() ? lines : Lines(found + 1, lines.end()), outcome};
    }

    // Expected closing line of a refusal. The two answers are passed in by the test and not worked
    // out here, so a wrong verdict of the installer is noticed.
    LogLine FurtherInformation(bool installValid, bool documentsValid) const
    {
        return InfoLine(std::string("Further Information: Install Dir Valid? ") +
                        (installValid ? "Yes" : "No") +
                        ". Docs Dir Valid? " + (documentsValid ? "Yes" : "No") + ".");
    }

    // Must stay the first member: the initialisers of the paths below use it, and members are
    // initialised in the order of their declaration.
    TempTree tree;
    FakePlatform platform;
    fs::path installDir = tree / "The Sims 4";
    fs::path documentsDir = tree / "Documents";
    // Canonical, because the expected messages contain this path letter for letter and the
    // temporary folder may itself be reached through a link. The folder is created first since
    // fs::canonical fails on a path that does not exist.
    const fs::path package = fs::canonical(tree.MakeDir("package"));
};

// Each case breaks the package in one way and names the Error line that must say so.
struct BrokenPackage
{
    const char* name;
    std::function<bool(PackageCheckTest&)> breakIt; // false: not possible on this system
    // A function and not a plain string, because the message contains paths of the fixture's
    // temporary tree, which are known only while the test runs.
    std::function<std::string(const PackageCheckTest&)> problem;
};

// Runs every case both really and simulated. The wording depends on the place: the library and the
// VELT folder themselves are "not a regular file" or "not a real folder", whereas entries inside
// the folders break the rule on what the package may hold.
TEST_F(PackageCheckTest, BrokenPackageIsRefusedBeforeAnyChange)
{
    const BrokenPackage cases[] = {
        {"library is a folder",
         [](PackageCheckTest& t) {
             // The file has to go first, as a folder cannot be created under a name that a file
             // holds.
             fs::remove(t.package / "d3d11.dll");
             fs::create_directory(t.package / "d3d11.dll");
             return true;
         },
         [](const PackageCheckTest& t) {
             return Quoted(t.package / "d3d11.dll") + " is a folder, not a regular file. " +
                    UnpackAgain;
         }},
        {"library is a named pipe",
         [](PackageCheckTest& t) {
             fs::remove(t.package / "d3d11.dll");
             return TryCreatePipe(t.package / "d3d11.dll");
         },
         [](const PackageCheckTest& t) {
             return Quoted(t.package / "d3d11.dll") +
                    " is a pipe, device or socket, not a regular file. " + UnpackAgain;
         }},
        {"library is a link",
         [](PackageCheckTest& t) {
             fs::remove(t.package / "d3d11.dll");
             return TryCreateSymlink(t.tree / "outside/keep.txt", t.package / "d3d11.dll");
         },
         [](const PackageCheckTest& t) {
             return Quoted(t.package / "d3d11.dll") +
                    " is a link or junction, not a regular file. " + UnpackAgain;
         }},
        {"Corvane.ini links to a file outside",
         [](PackageCheckTest& t) {
             return TryCreateSymlink(t.tree / "outside/keep.txt",
                                     t.package / "VELT/Corvane.ini");
         },
         [](const PackageCheckTest& t) {
             return Quoted(t.package / "VELT/Corvane.ini") +
                    " in the VELT package is a link or junction; the package may hold only "
                    "regular files and folders. " + UnpackAgain;
         }},
        {"VELT is a folder link",
         [](PackageCheckTest& t) {
             fs::remove_all(t.package / "VELT");
             // The last argument asks for a link to a folder, a distinction that Windows makes
             // when a link is created.
             return TryCreateSymlink(t.tree / "outside", t.package / "VELT", true);
         },
         [](const PackageCheckTest& t) {
             return Quoted(t.package / "VELT") + " is a link or junction, not a real folder. " +
                    UnpackAgain;
         }},
        {"pipe deep in VELT Mod",
         [](PackageCheckTest& t) {
             // Lies two levels down beside a sound file, so a check that looked only at the top
             // entries of VELT Mod would miss it.
             return TryCreatePipe(t.package / "VELT Mod/Shaders/pipe");
         },
         [](const PackageCheckTest& t) {
             return Quoted(t.package / "VELT Mod/Shaders/pipe") +
                    " in the VELT package is a pipe, device or socket; the package may hold "
                    "only regular files and folders. " + UnpackAgain;
         }},
        {"VELT Mod missing",
         [](PackageCheckTest& t) { return fs::remove_all(t.package / "VELT Mod") > 0; },
         [](const PackageCheckTest& t) {
             return "The VELT package has no folder " + Quoted(t.package / "VELT Mod") +
                    ". Unpack the whole VELT package and start the installer from its folder.";
         }},
        {"package folder read-only",
         [](PackageCheckTest& t) {
             // The fake file system is told that the folder is read-only instead of changing real
             // permissions, which a privileged user would not be held back by. The entry is the
             // canonical path, the same form the messages use.
             t.platform.fileSystem.readOnlyFolders.insert(t.package);
             return true;
         },
         [](const PackageCheckTest& t) {
             return "The VELT package folder " + Quoted(t.package) +
                    " is not writable, so its files cannot be moved out of it. Copy the VELT "
                    "package to a writable folder (not a read-only drive or disc) and start "
                    "the installer from there.";
         }},
        {"a folder inside the package read-only",
         [](PackageCheckTest& t) {
             // Moving a file out of a folder needs write access to that very folder, so a writable
             // package root is not enough.
             t.platform.fileSystem.readOnlyFolders.insert(t.package / "VELT Mod" / "Shaders");
             return true;
         },
         [](const PackageCheckTest& t) {
             return "The VELT package folder " + Quoted(t.package / "VELT Mod" / "Shaders") +
                    " is not writable, so its files cannot be moved out of it. Copy the VELT "
                    "package to a writable folder (not a read-only drive or disc) and start "
                    "the installer from there.";
         }},
        // A file would replace a folder of the player's and all it holds, a folder cannot go
        // where a file is.
        {"a package file where the player has a folder",
         [](PackageCheckTest& t) {
             t.tree.Write("package/VELT/Presets", "a file");
             t.tree.Write("Documents/VELT/Presets/mine.ini", "the player's preset");
             return true;
         },
         [](const PackageCheckTest& t) {
             return Quoted(t.package / "VELT" / "Presets") + " in the VELT package is a file, but " +
                    Quoted(t.documentsDir / "VELT" / "Presets") +
                    " is a folder: installing would replace one with the other. Move " +
                    Quoted(t.documentsDir / "VELT" / "Presets") +
                    " elsewhere, then start the installer again.";
         }},
        {"a package folder where the player has a file",
         [](PackageCheckTest& t) {
             // Turns the package's settings file into a folder of the same name. The file it
             // collides with is the Settings.ini that the constructor placed in the documents.
             fs::remove(t.package / "VELT/Settings.ini");
             t.tree.Write("package/VELT/Settings.ini/inside.ini", "a folder");
             return true;
         },
         [](const PackageCheckTest& t) {
             return Quoted(t.package / "VELT" / "Settings.ini") +
                    " in the VELT package is a folder, but " +
                    Quoted(t.documentsDir / "VELT" / "Settings.ini") +
                    " is a file: installing would replace one with the other. Move " +
                    Quoted(t.documentsDir / "VELT" / "Settings.ini") +
                    " elsewhere, then start the installer again.";
         }},
        {"the library where the game has a folder",
         [](PackageCheckTest& t) {
             // The same clash in the game's executable folder, which shows that the library's
             // target is checked as well as the documents.
             t.tree.MakeDir("The Sims 4/Game/Bin/d3d11.dll");
             return true;
         },
         [](const PackageCheckTest& t) {
             return Quoted(t.package / "d3d11.dll") + " in the VELT package is a file, but " +
                    Quoted(t.installDir / "Game" / "Bin" / "d3d11.dll") +
                    " is a folder: installing would replace one with the other. Move " +
                    Quoted(t.installDir / "Game" / "Bin" / "d3d11.dll") +
                    " elsewhere, then start the installer again.";
         }},
        // Names the installer gives its own entries: one in the package would be taken for
        // one of them.
        {"a set-aside name in VELT Mod",
         [](PackageCheckTest& t) {
             // The reserved part stands at the end of an otherwise ordinary name and carries a
             // number, here 0 and in the recovered case below 12.
             t.tree.Write("package/VELT Mod/Shaders/velt.package.velt-aside-0", "new mod");
             return true;
         },
         [](const PackageCheckTest& t) {
             return Quoted(t.package / "VELT Mod" / "Shaders" / "velt.package.velt-aside-0") +
                    " in the VELT package has a name the installer keeps for its own files or backups. " +
                    UnpackAgain;
         }},
        {"a journal's name in VELT",
         [](PackageCheckTest& t) {
             t.tree.Write("package/VELT/VELT.velt-journal", "not a journal");
             return true;
         },
         [](const PackageCheckTest& t) {
             return Quoted(t.package / "VELT" / "VELT.velt-journal") +
                    " in the VELT package has a name the installer keeps for its own files or backups. " +
                    UnpackAgain;
         }},
        {"a recovered name in VELT",
         [](PackageCheckTest& t) {
             t.tree.Write("package/VELT/Settings.ini.velt-recovered-12", "settings");
             return true;
         },
         [](const PackageCheckTest& t) {
             return Quoted(t.package / "VELT" / "Settings.ini.velt-recovered-12") +
                    " in the VELT package has a name the installer keeps for its own files or backups. " +
                    UnpackAgain;
         }},
        // A reparse point is refused whatever kind it reports, files included: a link to a
        // file shows as a plain file with only this mark on Windows under Wine.
        {"library is a reparse point",
         [](PackageCheckTest& t) {
             t.platform.fileSystem.reparsePoints.insert(t.package / "d3d11.dll");
             return true;
         },
         [](const PackageCheckTest& t) {
             return Quoted(t.package / "d3d11.dll") + ReparsePointRefusal;
         }},
        {"VELT Mod is a reparse point",
         [](PackageCheckTest& t) {
             t.platform.fileSystem.reparsePoints.insert(t.package / "VELT Mod");
             return true;
         },
         [](const PackageCheckTest& t) {
             return Quoted(t.package / "VELT Mod") + ReparsePointRefusal;
         }},
        {"file deep in VELT Mod is a reparse point",
         [](PackageCheckTest& t) {
             t.platform.fileSystem.reparsePoints.insert(t.package / "VELT Mod" / "Shaders" /
                                                        "velt.package");
             return true;
         },
         [](const PackageCheckTest& t) {
             return Quoted(t.package / "VELT Mod" / "Shaders" / "velt.package") + ReparsePointRefusal;
         }},
        {"folder in VELT is a reparse point",
         [](PackageCheckTest& t) {
             // The marked folder is left empty, so the refusal can come only from the folder
             // itself and not from something found in it.
             fs::create_directory(t.package / "VELT" / "Presets");
             t.platform.fileSystem.reparsePoints.insert(t.package / "VELT" / "Presets");
             return true;
         },
         [](const PackageCheckTest& t) {
             return Quoted(t.package / "VELT" / "Presets") + ReparsePointRefusal;
         }},
    };
    for (const BrokenPackage& c : cases)
    {
        for (const InstallFlags flags : {InstallFlags{ModifyGameOptions}, Simulate})
        {
            SCOPED_TRACE(std::string(c.name) + (flags & Simulate ? ", simulated" : ", real"));
            // Each case starts from a whole package.
            fs::remove_all(package);
            // Removing the package above deletes links as links, so outside/keep.txt survives the
            // cases that point at it. The folder comes back under the same path, which keeps the
            // fixture's package member valid.
            tree.Write("package/d3d11.dll", "VELT proxy library");
            tree.Write("package/VELT/Settings.ini", "new settings");
            tree.Write("package/VELT Mod/Shaders/velt.package", "new mod");
            // These marks live in the fake and not on disk, so rebuilding the package does not
            // remove them. Left in place, they would add their refusal to every later case.
            platform.fileSystem.readOnlyFolders.clear();
            // The player's folder and the folder in Game/Bin were made by the clash cases outside
            // the package. They are taken away here so that the next case does not meet the same
            // clash.
            fs::remove_all(documentsDir / "VELT" / "Presets");
            fs::remove_all(installDir / "Game" / "Bin" / "d3d11.dll");
            platform.fileSystem.reparsePoints.clear();
            // Pipes and links cannot be made by a test on Windows.
            if (!c.breakIt(*this))
            {
                // Moves on to the next case instead of calling GTEST_SKIP, which would end the
                // whole test and leave the remaining cases unrun.
                std::cout << "[ SKIPPED CASE ] " << c.name << ": cannot be made here\n";
                continue;
            }

            const auto [lines, outcome] = Run(flags, package);

            // The complete list is compared, so a second complaint about the same defect fails
            // too: one problem, the refusal, then the verdict on the directories.
            EXPECT_EQ(lines, (Lines{ErrorLine(c.problem(*this)), PackageRefused,
                                    FurtherInformation(true, true)}));
            EXPECT_EQ(outcome, RunOutcome::Refused);
        }
    }
}

// A folder without the package's folders (a home folder the installer was started in, which
// lies above the game's) is refused for that alone: nothing is said of where it lies beside the
// game, of its writability or of the directories.
TEST_F(PackageCheckTest, FolderThatIsNoPackageIsRefusedForThatAlone)
{
    struct Case
    {
        const char* name;
        std::function<void(PackageCheckTest&)> prepare;
        // One Error line is expected for each name, in this order.
        std::vector<const char*> missingFolders;
        bool installDirValid;
    };
    const Case cases[] = {
        {"nothing of the package, above the game", [](PackageCheckTest&) {}, {"VELT", "VELT Mod"},
         true},
        {"read-only, above the game, no VELT Mod",
         [](PackageCheckTest& t) {
             t.tree.Write("d3d11.dll", "VELT proxy library");
             t.tree.Write("VELT/Settings.ini", "new settings");
             // Marks the very folder the run starts in, yet no line on writability is expected:
             // the missing folder must be the one thing reported.
             t.platform.fileSystem.readOnlyFolders.insert(fs::canonical(t.tree.Root()));
         },
         {"VELT Mod"}, true},
        {"nothing of the package, and a blank installation directory",
         [](PackageCheckTest& t) { t.installDir.clear(); }, {"VELT", "VELT Mod"}, false},
    };
    for (const Case& c : cases)
    {
        for (const InstallFlags flags : {InstallFlags{ModifyGameOptions}, Simulate})
        {
            SCOPED_TRACE(std::string(c.name) + (flags & Simulate ? ", simulated" : ", real"));
            // The root of the tree holds the game, the documents and the real package side by
            // side, so it lies above every target. That would be a reason for refusal of its own,
            // which must not be mentioned here.
            const fs::path above = fs::canonical(tree.Root());
            // Each case starts from a folder above the game that holds none of the package.
            fs::remove(above / "d3d11.dll");
            fs::remove_all(above / "VELT");
            platform.fileSystem.readOnlyFolders.clear();
            // The blank directory case clears this member, and it would stay blank for the runs
            // that follow. It is restored before prepare, which may clear it again.
            installDir = tree / "The Sims 4";
            c.prepare(*this);

            const auto [lines, outcome] = Run(flags, above);

            Lines expected;
            for (const char* folder : c.missingFolders)
                expected.push_back(ErrorLine("The VELT package has no folder " +
                                             Quoted(above / folder) +
                                             ". Unpack the whole VELT package and start the "
                                             "installer from its folder."));
            expected.push_back(PackageRefused);
            // For the blank installation directory the answer is "No", but the refusal above it is
            // still the package's and not the one for directories that are no full path.
            expected.push_back(FurtherInformation(c.installDirValid, true));
            EXPECT_EQ(lines, expected);
            EXPECT_EQ(outcome, RunOutcome::Refused);
        }
    }
}

// A player who starts the installer in the game's folders would have the run replace or
// delete the package itself; a target inside the package would move it into itself.
TEST_F(PackageCheckTest, PackageInsideATargetOrATargetInsideThePackageIsRefused)
{
    struct Case
    {
        const char* name;
        fs::path packageAt;   // relative to the tree
        fs::path documentsAt; // relative to the tree
        const char* label;
        fs::path target;
        // Chooses between the two messages, as the remedies differ: move the package away, or also
        // check the directories given.
        bool packageInTarget; // else the target lies in the package
    };
    const Case cases[] = {
        {"started in Game/Bin", "The Sims 4/Game/Bin", "Documents",
         "the game's executable folder", installDir / GameBinDir, true},
        {"started in Mods", "Documents/Mods", "Documents", "the game's Mods folder",
         tree / "Documents" / "Mods", true},
        {"started in the installed VELT Mod", "Documents/Mods/VELT Mod/pkg", "Documents",
         "the game's Mods folder", tree / "Documents" / "Mods", true},
        {"started in VELT's documents folder", "Documents/VELT/pkg", "Documents",
         "VELT's documents folder", tree / "Documents" / "VELT", true},
        {"documents inside the package", "package", fs::path("package") / "Documents",
         "the game's Mods folder", tree / "package" / "Documents" / "Mods", false},
    };
    for (const Case& c : cases)
    {
        for (const InstallFlags flags : {InstallFlags{ModifyGameOptions}, Simulate})
        {
            SCOPED_TRACE(std::string(c.name) + (flags & Simulate ? ", simulated" : ", real"));
            // Canonical for the same reason as the fixture's package folder: the path appears in
            // the expected message. Packages of earlier cases stay in the tree, each in its own
            // place.
            const fs::path packageDir = fs::canonical(tree.MakeDir(c.packageAt));
            tree.Write(c.packageAt / "d3d11.dll", "VELT proxy library");
            tree.Write(c.packageAt / "VELT/Settings.ini", "new settings");
            tree.Write(c.packageAt / "VELT Mod/velt.package", "new mod");
            documentsDir = tree / c.documentsAt;
            const std::string problem =
                c.packageInTarget
                    ? "The VELT package folder " + Quoted(packageDir) + " lies in " + c.label +
                          " " + Quoted(c.target) +
                          ", which the installation replaces. Unpack the VELT package into a "
                          "folder of its own outside the game's folders and start the "
                          "installer from there."
                    : "The folder " + Quoted(c.target) + " (" + c.label +
                          ") lies inside the VELT package folder " + Quoted(packageDir) +
                          ". Check the game's directories, or unpack the VELT package into a "
                          "folder of its own outside the game's folders.";

            const auto [lines, outcome] = Run(flags, packageDir);

            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front(), ErrorLine(problem));
            // The lines between the first and the last two are left open, since one layout can
            // break the rule twice: documents inside the package put both Mods and VELT's folder
            // there. Whether the documents directory is valid is asked of the program, because it
            // differs between the cases.
            EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
                      (Lines{PackageRefused,
                             FurtherInformation(true, IsValidGameDocumentsDir(documentsDir))}));
            EXPECT_EQ(outcome, RunOutcome::Refused);
            // The installed VELT Mod and the package still hold their files.
            EXPECT_EQ(ReadFileBytes(packageDir / "d3d11.dll"), "VELT proxy library");
        }
    }
}

// A blank field, or a Windows path on Linux, would put the game tree inside the package.
TEST_F(PackageCheckTest, DirectoryThatIsNotAFullPathIsRefused)
{
    // The list is built once from the sound directories, before the loop body overwrites the two
    // members it is made from.
    for (const NotAFullPathCase& c : NotAFullPathCases(installDir, documentsDir))
    {
        for (const InstallFlags flags : {InstallFlags{ModifyGameOptions}, Simulate})
        {
            SCOPED_TRACE(std::string(c.name) + (flags & Simulate ? ", simulated" : ", real"));
            installDir = c.install;
            documentsDir = c.documents;

            // The package is sound and is the working directory, so the directories are the only
            // thing left to refuse.
            const auto [lines, outcome] = Run(flags, package);

            ASSERT_GE(lines.size(), 2u);
            // Everything before the last two lines must be the case's own problems, with nothing
            // added. The size check above keeps the step back from the end within the list.
            EXPECT_EQ(Lines(lines.begin(), lines.end() - 2), c.problems);
            EXPECT_EQ(lines.end()[-2], DirectoryRefused);
            EXPECT_EQ(outcome, RunOutcome::Refused);
        }
    }
}

// The checks pass on a sound package, which also tells the run's progress total: a bar ends
// with the run.
class ProgressSink : public LogSink
{
public:
    void Line(LogStyle, const std::string& text, const std::string&) override
    {
        last = text;
    }
    void Progress(std::size_t done, std::size_t total) override
    {
        // Equal values in a row are allowed, smaller ones are not. The empty test comes first
        // because back() on an empty vector is undefined.
        EXPECT_TRUE(steps.empty() || done >= steps.back().first) << "progress went back";
        steps.emplace_back(done, total);
        // Remembers which log line came before the latest progress report. After the run this
        // tells whether the bar was filled before or after the message of success.
        lineAtProgress = last;
    }

    std::string last;
    std::string lineAtProgress;
    std::vector<std::pair<std::size_t, std::size_t>> steps;
};

TEST_F(PackageCheckTest, SoundPackagePassesAndTheProgressEndsWithTheRun)
{
    tree.Write("package/VELT Mod/Shaders/more.package", "more");
    tree.Write("package/VELT Mod/Shaders/deep/deeper.package", "deeper");
    // The simulation has to come first: it leaves the package and the old mod in place, whereas
    // the real run uses them up, and a run after it would count different steps.
    for (const InstallFlags flags : {InstallFlags{Simulate}, InstallFlags{0}})
    {
        SCOPED_TRACE(flags & Simulate ? "simulated" : "real");
        ProgressSink sink;
        ScopedCurrentDir inPackage(package);
        RunOutcome outcome;
        {
            InstallLog log(sink);
            // Called directly and not through Run, which demands an unchanged tree and would fail
            // on the real installation. The inner block ends the log's life before the sink is
            // examined.
            outcome = RunInstall(installDir, documentsDir, flags, log);
        }
        EXPECT_EQ(outcome, RunOutcome::Completed) << sink.last;
        ASSERT_FALSE(sink.steps.empty());
        // d3d11.dll, one settings file, three mod files; the old mod's file and folder; the
        // final step.
        const std::size_t total = 5 + 2 + 1;
        // The first report must already know the full total, 0 of 8, and the last must be 8 of 8.
        // Simulation and real run share these numbers.
        EXPECT_EQ(sink.steps.front(), std::make_pair(std::size_t{0}, total));
        EXPECT_EQ(sink.steps.back(), std::make_pair(total, total));
        EXPECT_EQ(sink.lineAtProgress, "Mod installed successfully.");
    }
}

} // namespace
