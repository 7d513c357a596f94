// The install procedure on real folders: a package in the working directory, a game
// installation and a documents directory in a temporary tree, and a fake system whose checks
// pass unless a test breaks one.
#include <array>
#include <algorithm>
#include <initializer_list>
#include <iomanip>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileSystemAbilities.h"
#include "support/FakePlatforms.h"
#include "support/LogCapture.h"
#include "support/ScopedCurrentDir.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace
{

using Lines = std::vector<LogLine>;
using Snapshot = std::map<std::string, std::string>;

// The lines of the operations the procedure calls, as the log shows them.
LogLine BackingUp(const fs::path& file, const fs::path& backup)
{
    return InfoLine("Backing up file " + Quoted(file) + " to " + Quoted(backup) + "...");
}
LogLine Moving(const fs::path& from, const fs::path& to)
{
    return InfoLine("Moving " + Quoted(from) + " to " + Quoted(to));
}
// Follows the Moving line when a folder is moved; the lines for the folder's own entries come
// after it.
LogLine RenamingDir(const fs::path& dir)
{
    return InfoLine("Recursively renaming directory " + Quoted(dir) + "...");
}
LogLine CreatedDir(const fs::path& dir) { return InfoLine("Created directory " + Quoted(dir)); }
// A warning, since an existing file is lost here. It comes after the Moving line of the file that
// takes its place.
LogLine Replacing(const fs::path& file) { return WarningLine("Replacing file " + Quoted(file) + "..."); }
// Announces the removal of a whole folder. Deleting lines follow for the entries inside, but none
// for the folder itself.
LogLine DeletingDir(const fs::path& dir)
{
    return InfoLine("Recursively deleting directory " + Quoted(dir));
}
LogLine Deleting(const fs::path& entry) { return WarningLine("Deleting " + Quoted(entry)); }

// Notes that a simulated run logs at the points where a real run makes the file system call.
const LogLine SimulatedCopy = NoteLine("Simulate: std::filesystem::copy_file");
const LogLine SimulatedCreate = NoteLine("Simulate: std::filesystem::create_directories");
const LogLine SimulatedRemove = NoteLine("Simulate: std::filesystem::remove");
const LogLine SimulatedRename = NoteLine("Simulate: std::filesystem::rename");

// The order is the order of the checks, so a position in this table fixes how many lines come
// before a failure. dbghelp.dll stands at positions 0 and 8 and is checked and logged both times,
// so dropping the repeated name would break the expected lines.
constexpr std::array<const char*, 12> RequisiteLibraries{
    "dbghelp.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll", "user32.dll", "ws2_32.dll",
    "dwmapi.dll",  "gdi32.dll",    "dbghelp.dll", "ole32.dll", "windowscodecs.dll",
    "D3DCompiler_47.dll"};

// The build line carries the day the library was compiled; the comparisons see this text in
// its place once its form has been checked.
const std::string BuildLinePrefix = "Using VELT Install Library, built on ";
const LogLine BuildLine = InfoLine(BuildLinePrefix + "<build date>");

// Puts a fixed text in place of the build line so that whole logs can be compared. A log without a
// build line comes back unchanged and then differs from an expected list that holds BuildLine.
Lines WithBuildDateChecked(Lines lines)
{
    // The form of the __DATE__ macro, in which the day is padded to two characters with a space:
    // day 5 must appear as " 5", and "05" does not match.
    static const std::regex dateForm(
        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ( [1-9]|[12][0-9]|3[01]) [0-9]{4}");
    for (LogLine& line : lines)
    {
        // With start position 0, rfind can match nowhere but at the beginning of the text, which
        // makes this a prefix test.
        if (line.style != LogStyle::Info || line.text.rfind(BuildLinePrefix, 0) != 0)
            continue;
        const std::string date = line.text.substr(BuildLinePrefix.size());
        // EXPECT_TRUE does not leave the function. A malformed date is reported here, the line is
        // still replaced, and the later comparison does not fail a second time because of it.
        EXPECT_TRUE(std::regex_match(date, dateForm)) << "build date \"" << date << "\"";
        line = BuildLine;
    }
    return lines;
}

#ifdef _WIN32
// On Windows a stream in text mode writes "\n" as "\r\n". The expected file content is compared
// byte for byte, so it has to carry the same ending.
constexpr const char* TextModeNewline = "\r\n";
#else
constexpr const char* TextModeNewline = "\n";
#endif

// The options edit turns forcedx9 from 1 to 0. The fullscreen line is there to show that other
// settings are kept.
const std::string OriginalOptions = "[options]\nforcedx9 = 1\nfullscreen = 1\n";

// Sets up a complete starting state for each test: game, documents, system libraries and package
// below one temporary folder, with the package as the working directory. A test changes the
// directory members, the files or the fake platform before it calls Install. The helpers for
// expected lines read the members when they are called, so they follow such changes.
class InstallModTest : public ::testing::Test
{
protected:
    InstallModTest()
    {
        tree.Write("The Sims 4/Game/Bin/TS4_x64.exe", "game executable");
        WriteFile(documentsDir / "Options.ini", OriginalOptions);
        // Must survive the install, which deletes the VELT Mod folder right beside it.
        WriteFile(documentsDir / "Mods" / "Other Mod" / "other.package", "another mod");
        for (const char* name : RequisiteLibraries)
            tree.Write(fs::path("system32") / name, "system library");
        // Directs the library search to the fake folder, so the result does not depend on what the
        // machine running the tests has installed.
        platform.checks.systemDirectory = tree / "system32";

        // One entry per folder, so that the listing order cannot change the log.
        WriteFile(packageDir / "d3d11.dll", "VELT proxy library");
        WriteFile(packageDir / "VELT" / "Settings.ini", "new settings");
        WriteFile(packageDir / "VELT Mod" / "Shaders" / "velt.package", "new mod");
    }

    static void WriteFile(const fs::path& file, const std::string& content)
    {
        // Does nothing when the folder already exists, so several files can be written into the
        // same one.
        fs::create_directories(file.parent_path());
        WriteFileBytes(file, content);
    }

    // Settings.ini shares its name with a packaged file, so it has to be backed up and replaced.
    // old.package has no counterpart in the package, so its absence after a run proves that the
    // old mod was deleted and not merely written over.
    void PlaceEarlierInstallation()
    {
        WriteFile(documentsDir / "VELT" / "Settings.ini", "earlier settings");
        WriteFile(documentsDir / "Mods" / "VELT Mod" / "old.package", "old mod");
    }

    void Install(InstallFlags flags) { InstallMod(installDir, documentsDir, flags, capture.Log()); }

    // Steps 2 to 5: the directories in use, the package folder and the build line.
    Lines Opening() const
    {
        return {InfoLine("Sims 4 Install Dir: " + PathText(installDir)),
                InfoLine("Sims 4 Documents Dir: " + PathText(documentsDir)),
                InfoLine("VELT Documents Dir: " + PathText(documentsDir / "VELT")),
                InfoLine("VELT Package Dir: " + PathText(packageDir)), BuildLine};
    }

    // Every library found in the system folder and loaded, up to the line before `stop`.
    Lines RequisiteLibrariesUpTo(std::size_t stop) const
    {
        Lines lines;
        // Three lines per library, with `stop` itself left out: 5 gives 15 lines, the full table
        // of 12 gives 36, and 0 gives an empty list.
        for (std::size_t position = 0; position < stop; ++position)
        {
            const fs::path library = tree / "system32" / RequisiteLibraries[position];
            lines.push_back(InfoLine("System DLL found. Using " + Quoted(library) +
                                     " for library \"" + RequisiteLibraries[position] + "\""));
            lines.push_back(InfoLine("Testing loading library " + Quoted(library) + "..."));
            lines.push_back(InfoLine("Loading succeeded."));
        }
        return lines;
    }

    Lines RequisiteCheck() const
    {
        return Concat({{InfoLine("Checking system for requisite libraries...")},
                       RequisiteLibrariesUpTo(RequisiteLibraries.size()),
                       {InfoLine("Looks like all the libraries we need are there. Proceeding...")}});
    }

    Lines PackageLibraryLoads() const
    {
        return {InfoLine("Testing VELT DLL..."),
                InfoLine("Testing loading library " + Quoted(packageDir / "d3d11.dll") + "..."),
                InfoLine("Loading succeeded.")};
    }

    // The end of a run whose package has no d3d11.dll. The validity of both directories is known
    // by then, because they are tested before the load; the two Yes answers hold for runs with
    // valid directories.
    Lines PackageLibraryFailsToLoad() const
    {
        const fs::path library = packageDir / "d3d11.dll";
        return {InfoLine("Testing VELT DLL..."),
                InfoLine("Testing loading library " + Quoted(library) + "..."),
                ErrorLine("Unable to load library " + Quoted(library) + ". Error code: 126"),
                ErrorLine("Installer failed!: Unable to load the VELT DLL"),
                InfoLine("Further Information: Install Dir Valid? Yes. Docs Dir Valid? Yes.")};
    }

    std::string CorvaneSettings() const
    {
        // std::quoted adds the surrounding quotes and puts a backslash before each backslash or
        // quote inside, so C:\Games is stored as "C:\\Games". No newline follows the value.
        std::ostringstream quoted;
        quoted << std::quoted(PathText(installDir));
        return std::string("[general]") + TextModeNewline + "installDirectory = " + quoted.str();
    }

    // Declared first: removed last, after the working directory has left it.
    TempTree tree;
    FakePlatform platform;
    LogCapture capture;
    // Not const, so that a test can point the run at another directory. The constructor has
    // already filled the original one by then.
    fs::path installDir = tree / "The Sims 4";
    fs::path documentsDir = tree / "Electronic Arts" / "The Sims 4";
    // As the working directory reports itself, so that the lines name it the same way.
    const fs::path packageDir = fs::canonical(tree.MakeDir("package"));
    // Built from packageDir, so it has to be declared after it. Entering the folder here is what
    // lets the procedure find the package, since Install passes no path for it.
    ScopedCurrentDir workingDir{packageDir};
};

TEST_F(InstallModTest, RealRunMovesThePackageIntoTheGameAndLogsEveryStep)
{
    PlaceEarlierInstallation();
    const fs::path gameBin = installDir / "Game" / "Bin";
    const fs::path veltDir = documentsDir / "VELT";
    const fs::path modFolder = documentsDir / "Mods" / "VELT Mod";
    const fs::path newShaders = packageDir / "VELT Mod" / "Shaders";

    Install(ModifyGameOptions);

    // The order counts as much as the text: the load tests come before the first change, and
    // Settings.ini is backed up before the move that replaces it. A "Created directory" line names
    // the missing parent of a move's target. Deleting the old mod took modFolder away, so moving
    // Shaders creates it again and moving velt.package creates Shaders. Game/Bin and the VELT
    // folder exist already and get no such line.
    const Lines expected = Concat({
        Opening(),
        RequisiteCheck(),
        PackageLibraryLoads(),
        {InfoLine("Backing up Settings.ini file if it exists..."),
         BackingUp(veltDir / "Settings.ini", veltDir / "Settings.ini.backup")},
        {InfoLine("Installing DLL and related files..."),
         Moving(packageDir / "d3d11.dll", gameBin / "d3d11.dll"),
         InfoLine("VELT DLL is not blocked")},
        {InfoLine("Installing VELT documents files..."),
         Moving(packageDir / "VELT", veltDir),
         RenamingDir(packageDir / "VELT"),
         Moving(packageDir / "VELT" / "Settings.ini", veltDir / "Settings.ini"),
         Replacing(veltDir / "Settings.ini"),
         InfoLine("Writing VELT Corvane settings file...")},
        {InfoLine("Installing Sims 4 mod files..."),
         InfoLine("Removing old VELT mod..."),
         DeletingDir(modFolder),
         Deleting(modFolder / "old.package"),
         InfoLine("Installing new VELT mod..."),
         Moving(packageDir / "VELT Mod", modFolder),
         RenamingDir(packageDir / "VELT Mod"),
         Moving(newShaders, modFolder / "Shaders"),
         CreatedDir(modFolder),
         RenamingDir(newShaders),
         Moving(newShaders / "velt.package", modFolder / "Shaders" / "velt.package"),
         CreatedDir(modFolder / "Shaders")},
        {InfoLine("Modifying Sims 4 Options.ini file..."),
         BackingUp(documentsDir / "Options.ini", documentsDir / "Options.ini.backup"),
         InfoLine("Configuration modified sucessfully.")},
        {InfoLine("Mod installed successfully."),
         InfoLine("Installation complete. Looks like everything worked ok.")},
    });
    EXPECT_EQ(WithBuildDateChecked(capture.Lines()), expected);

    // The package's folders stay behind, emptied of files.
    EXPECT_EQ(SnapshotTree(packageDir),
              (Snapshot{{"VELT", "<dir>"}, {"VELT Mod", "<dir>"}, {"VELT Mod/Shaders", "<dir>"}}));
    EXPECT_EQ(SnapshotTree(gameBin),
              (Snapshot{{"TS4_x64.exe", "game executable"}, {"d3d11.dll", "VELT proxy library"}}));
    // Both .backup files hold the content from before the run, old.package is gone, and the other
    // mod is untouched.
    EXPECT_EQ(SnapshotTree(documentsDir),
              (Snapshot{
                  {"Mods", "<dir>"},
                  {"Mods/Other Mod", "<dir>"},
                  {"Mods/Other Mod/other.package", "another mod"},
                  {"Mods/VELT Mod", "<dir>"},
                  {"Mods/VELT Mod/Shaders", "<dir>"},
                  {"Mods/VELT Mod/Shaders/velt.package", "new mod"},
                  {"Options.ini", "[options]\nforcedx9 = 0\nfullscreen = 1\n"},
                  {"Options.ini.backup", OriginalOptions},
                  {"VELT", "<dir>"},
                  {"VELT/Corvane.ini", CorvaneSettings()},
                  // What tells the d3d11.dll this installation put in place from another's.
                  {"VELT/Installed.velt-manifest",
                   "d3d11.dll sha256 "
                   "80e1b6e657429c25e087e3f705188c32999dd836063d94bf39c814d552b1ddf0\n"},
                  {"VELT/Settings.ini", "new settings"},
                  {"VELT/Settings.ini.backup", "earlier settings"},
              }));
}

TEST_F(InstallModTest, SimulatedRunLogsTheSameStepsAndChangesNothing)
{
    PlaceEarlierInstallation();
    const fs::path gameBin = installDir / "Game" / "Bin";
    const fs::path veltDir = documentsDir / "VELT";
    const fs::path modFolder = documentsDir / "Mods" / "VELT Mod";
    const fs::path newShaders = packageDir / "VELT Mod" / "Shaders";
    // Covers the whole tree, with the package and the system folder, and is taken once the earlier
    // installation is in place. A file added, removed or rewritten by the simulated run would show
    // up as a difference.
    const Snapshot before = SnapshotTree(tree.Root());

    Install(Simulate | ModifyGameOptions);

    // Differs from the real run in more than the added notes. A create is noted for each move
    // whether or not the folder exists, so Game/Bin gets one here. The two removes in a row stand
    // for old.package and then for its folder. The options edit is reduced to one note, without a
    // backup line.
    const Lines expected = Concat({
        Opening(),
        RequisiteCheck(),
        PackageLibraryLoads(),
        {InfoLine("Backing up Settings.ini file if it exists..."),
         BackingUp(veltDir / "Settings.ini", veltDir / "Settings.ini.backup"),
         SimulatedCopy},
        {InfoLine("Installing DLL and related files..."),
         Moving(packageDir / "d3d11.dll", gameBin / "d3d11.dll"),
         SimulatedCreate,
         SimulatedRename,
         InfoLine("VELT DLL is not blocked")},
        {InfoLine("Installing VELT documents files..."),
         Moving(packageDir / "VELT", veltDir),
         SimulatedCreate,
         RenamingDir(packageDir / "VELT"),
         Moving(packageDir / "VELT" / "Settings.ini", veltDir / "Settings.ini"),
         SimulatedCreate,
         Replacing(veltDir / "Settings.ini"),
         SimulatedRemove,
         SimulatedRename,
         InfoLine("Writing VELT Corvane settings file..."),
         NoteLine("Simulate: Write inital settings file for Corvane")},
        {InfoLine("Installing Sims 4 mod files..."),
         InfoLine("Removing old VELT mod..."),
         DeletingDir(modFolder),
         Deleting(modFolder / "old.package"),
         SimulatedRemove,
         SimulatedRemove,
         InfoLine("Installing new VELT mod..."),
         Moving(packageDir / "VELT Mod", modFolder),
         SimulatedCreate,
         RenamingDir(packageDir / "VELT Mod"),
         Moving(newShaders, modFolder / "Shaders"),
         SimulatedCreate,
         RenamingDir(newShaders),
         Moving(newShaders / "velt.package", modFolder / "Shaders" / "velt.package"),
         SimulatedCreate,
         SimulatedRename},
        {InfoLine("Modifying Sims 4 Options.ini file..."),
         NoteLine("Simulate: Modify Sims 4 configuration file " +
                  Quoted(documentsDir / "Options.ini"))},
        {InfoLine("Mod installed successfully."),
         InfoLine("Installation complete. Looks like everything worked ok."),
         NoteLine("Simulate: This is the end of the simulated installation. Absolutely nothing "
                  "was changed.")},
    });
    EXPECT_EQ(WithBuildDateChecked(capture.Lines()), expected);
    EXPECT_EQ(SnapshotTree(tree.Root()), before);
}

TEST_F(InstallModTest, InvalidDirectoriesAreWarnedAboutAndTheRunGoesOn)
{
    // Both directories exist but are empty, so their validity tests give a plain negative answer
    // and not a file system error.
    installDir = tree.MakeDir("Not The Sims 4");
    documentsDir = tree.MakeDir("Not Documents");
    const fs::path veltDir = documentsDir / "VELT";
    const fs::path modsDir = documentsDir / "Mods";
    const fs::path newShaders = packageDir / "VELT Mod" / "Shaders";

    // Options edit not allowed: its heading is followed by nothing.
    Install(0);

    // After the two warnings the run creates the folders it needs. As nothing was installed there
    // before, the settings backup ends in a warning, no file is replaced, and no deletion follows
    // the heading about the old mod.
    const Lines expected = Concat({
        Opening(),
        {WarningLine("Specified Sims 4 installation directory does not appear to be valid"),
         WarningLine("Specified Sims 4 documents directory does not appear to be valid.")},
        RequisiteCheck(),
        PackageLibraryLoads(),
        {InfoLine("Backing up Settings.ini file if it exists..."),
         BackingUp(veltDir / "Settings.ini", veltDir / "Settings.ini.backup"),
         WarningLine("Backup failed. Source file doesn't exist.")},
        {InfoLine("Installing DLL and related files..."),
         Moving(packageDir / "d3d11.dll", installDir / "Game" / "Bin" / "d3d11.dll"),
         CreatedDir(installDir / "Game" / "Bin"),
         InfoLine("VELT DLL is not blocked")},
        {InfoLine("Installing VELT documents files..."),
         Moving(packageDir / "VELT", veltDir),
         RenamingDir(packageDir / "VELT"),
         Moving(packageDir / "VELT" / "Settings.ini", veltDir / "Settings.ini"),
         CreatedDir(veltDir),
         InfoLine("Writing VELT Corvane settings file...")},
        {InfoLine("Installing Sims 4 mod files..."),
         InfoLine("Removing old VELT mod..."),
         InfoLine("Installing new VELT mod..."),
         Moving(packageDir / "VELT Mod", modsDir / "VELT Mod"),
         CreatedDir(modsDir),
         RenamingDir(packageDir / "VELT Mod"),
         Moving(newShaders, modsDir / "VELT Mod" / "Shaders"),
         CreatedDir(modsDir / "VELT Mod"),
         RenamingDir(newShaders),
         Moving(newShaders / "velt.package", modsDir / "VELT Mod" / "Shaders" / "velt.package"),
         CreatedDir(modsDir / "VELT Mod" / "Shaders")},
        {InfoLine("Modifying Sims 4 Options.ini file..."),
         InfoLine("Mod installed successfully."),
         InfoLine("Installation complete. Looks like everything worked ok.")},
    });
    EXPECT_EQ(WithBuildDateChecked(capture.Lines()), expected);
    EXPECT_EQ(ReadFileBytes(installDir / "Game" / "Bin" / "d3d11.dll"), "VELT proxy library");
    EXPECT_EQ(ReadFileBytes(veltDir / "Corvane.ini"), CorvaneSettings());
    // Without ModifyGameOptions the run must not bring an options file into being either.
    EXPECT_FALSE(fs::exists(documentsDir / "Options.ini"));
}

TEST_F(InstallModTest, SecondRealRunFromTheEmptiedPackageFailsAtTheLoadTest)
{
    Install(ModifyGameOptions);
    // If the first run had not finished, the package might still hold its library and the second
    // run would test something else, so the test ends here in that case.
    ASSERT_EQ(capture.Lines().back(),
              InfoLine("Installation complete. Looks like everything worked ok."));
    const Snapshot afterFirstRun = SnapshotTree(tree.Root());

    // A capture of its own keeps the first run's lines out of the comparison.
    LogCapture secondCapture;
    InstallMod(installDir, documentsDir, ModifyGameOptions, secondCapture.Log());

    EXPECT_EQ(WithBuildDateChecked(secondCapture.Lines()),
              Concat({Opening(), RequisiteCheck(), PackageLibraryFailsToLoad()}));
    // The load test fails before any backup, move or deletion, so the finished installation stays
    // as the first run left it.
    EXPECT_EQ(SnapshotTree(tree.Root()), afterFirstRun);
}

TEST_F(InstallModTest, FailedSimulationEndsWithTheFailureReportAndNoClosingNote)
{
    // The load test is real under simulation too.
    fs::remove(packageDir / "d3d11.dll");

    Install(Simulate | ModifyGameOptions);

    // The log stops at the validity report. The note that nothing was changed belongs to
    // simulations that reach their end.
    EXPECT_EQ(WithBuildDateChecked(capture.Lines()),
              Concat({Opening(), RequisiteCheck(), PackageLibraryFailsToLoad()}));
}

TEST_F(InstallModTest, FileSystemErrorIsReportedWithTheValidityKnownSoFar)
{
    // The installation directory is tested and valid; the documents directory's test fails.
    documentsDir = tree / std::string(300, 'x') / "Documents";
    // A name of 300 characters exceeds the limit of 255 found on common file systems, so the query
    // gives an error and not a simple "not found". Where the system answers it anyway, the failure
    // cannot be produced and the test is skipped.
    if (!StatusQueryIsRefused(documentsDir / "Mods"))
        GTEST_SKIP() << "this system answers a status query on an overlong name";
    // The wording of what() differs between standard libraries, so the expected text is taken from
    // a direct call of the same check.
    std::string message;
    try
    {
        (void)IsValidGameDocumentsDir(documentsDir);
        // Reached when the call does not throw. FAIL also returns from the test, so the install is
        // not run with an empty expected message.
        FAIL() << "the documents directory test did not fail";
    }
    catch (const fs::filesystem_error& error)
    {
        message = error.what();
    }
    const Snapshot before = SnapshotTree(tree.Root());

    Install(ModifyGameOptions);

    // The install directory was tested first and keeps its Yes. The documents directory counts as
    // No because its test did not complete. The error ends the run before the library check, so
    // none of those lines appear.
    EXPECT_EQ(WithBuildDateChecked(capture.Lines()),
              Concat({Opening(),
                      {ErrorLine("Installer failed!: " + message),
                       InfoLine("Further Information: Install Dir Valid? Yes. Docs Dir Valid? No.")}}));
    EXPECT_EQ(SnapshotTree(tree.Root()), before);
}

TEST_F(InstallModTest, TrailingSeparatorOnTheInstallDirectoryGivesTheSameLibraryPath)
{
    const LogLine libraryMove =
        Moving(packageDir / "d3d11.dll", installDir / "Game" / "Bin" / "d3d11.dll");
    // Appending an empty path adds a separator, so the second value ends in "The Sims 4/". The
    // runs are simulated, which leaves the package in place for the second pass.
    for (const fs::path& given : {installDir, installDir / ""})
    {
        SCOPED_TRACE(PathText(given));
        LogCapture run;
        InstallMod(given, documentsDir, Simulate, run.Log());
        const Lines lines = run.Lines();
        // Searches for this one line and does not compare the whole log, because the opening lines
        // may show the directory as it was given.
        EXPECT_NE(std::find(lines.begin(), lines.end(), libraryMove), lines.end());
        EXPECT_EQ(lines.back().text,
                  "Simulate: This is the end of the simulated installation. Absolutely nothing "
                  "was changed.");
    }
}

// A requisite library that cannot be used stops the run before anything on disk changes.
struct BrokenRequisite
{
    const char* label;
    std::size_t position; // in the table, from 0
    bool missing;         // else present but not loadable
};

// GoogleTest finds this overload through argument-dependent lookup when it prints a parameter.
// Without it, the raw bytes of the struct would be printed, pointer value included.
void PrintTo(const BrokenRequisite& broken, std::ostream* out) { *out << broken.label; }

// Adds the parameter to the fixture. GoogleTest creates a new object for each value, so one case
// cannot leave a broken library behind for the next.
class InstallModRequisiteTest : public InstallModTest,
                                public ::testing::WithParamInterface<BrokenRequisite>
{
};

TEST_P(InstallModRequisiteTest, StopsBeforeAnyChange)
{
    const BrokenRequisite broken = GetParam();
    const std::string name = RequisiteLibraries[broken.position];
    const fs::path library = tree / "system32" / name;
    Lines failure;
    if (broken.missing)
    {
        // With the file gone, the search itself fails, so there are no lines about finding or
        // loading this library.
        fs::remove(library);
        failure = {ErrorLine("No local DLL found. No system DLL found. We can't find library \"" +
                             name + "\", which VELT needs in order to function.")};
    }
    else
    {
        // The file stays in place, so the library is still found and it is the load that fails,
        // with the code set here. The entry is keyed by the library's full path.
        platform.checks.failingLoads[library] = 193;
        failure = {InfoLine("System DLL found. Using " + Quoted(library) + " for library \"" +
                            name + "\""),
                   InfoLine("Testing loading library " + Quoted(library) + "..."),
                   ErrorLine("Unable to load library " + Quoted(library) + ". Error code: 193"),
                   ErrorLine("Requsite library found, but loading it failed")};
    }
    // Gives the run something to back up, replace and delete, so that a change made too early
    // would show in the snapshot.
    PlaceEarlierInstallation();
    const Snapshot before = SnapshotTree(tree.Root());

    Install(ModifyGameOptions);

    // Libraries before the broken one are logged as usual, 15 lines for position 5 and 21 for
    // position 7, and those after it do not appear. Both cases end with the same "Requisite
    // library missing" error, even when the file was found.
    EXPECT_EQ(WithBuildDateChecked(capture.Lines()),
              Concat({Opening(),
                      {InfoLine("Checking system for requisite libraries...")},
                      RequisiteLibrariesUpTo(broken.position),
                      failure,
                      {ErrorLine("Installer failed!: Requisite library missing"),
                       InfoLine("Further Information: Install Dir Valid? Yes. Docs Dir Valid? Yes.")}}));
    EXPECT_EQ(SnapshotTree(tree.Root()), before);
}

// Positions 5 and 7 are ws2_32.dll and gdi32.dll, names that occur once in the table. Breaking
// dbghelp.dll at position 8 would already stop the run at position 0, and the expected lines would
// not match. The label becomes part of the test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(, InstallModRequisiteTest,
                         ::testing::Values(BrokenRequisite{"Missing", 5, true},
                                           BrokenRequisite{"NotLoadable", 7, false}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
