#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileSystemAbilities.h"
#include "support/FakePlatforms.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace
{

using Snapshot = std::map<std::string, std::string>;

const std::string LineNotFound = "Unable to modify configuration file. Line not found.";
const std::string Modified = "Configuration modified sucessfully.";

LogLine BackupLine(const fs::path& file)
{
    fs::path backup = file;
    backup += ".backup";
    return InfoLine("Backing up file " + Quoted(file) + " to " + Quoted(backup) + "...");
}

// ---------------------------------------------------------------------------------------------
// The options file edit.

struct OptionsCase
{
    const char* name;
    std::string before;
    // The file afterwards; nothing when the setting is not found and the file stays as it was.
    std::optional<std::string> after;
};

const std::string LongLine(300, 'x');

// A literal's bytes, null characters included.
template <std::size_t Size>
std::string Bytes(const char (&literal)[Size])
{
    return std::string(literal, Size - 1);
}

const OptionsCase OptionsCases[] = {
    {"value 1", "[options]\nforcedx9 = 1\nfullscreen = 1\n",
     "[options]\nforcedx9 = 0\nfullscreen = 1\n"},
    {"carriage returns kept", "[options]\r\nforcedx9 = 1\r\nfullscreen = 1\r\n",
     "[options]\r\nforcedx9 = 0\r\nfullscreen = 1\r\n"},
    {"already 0", "forcedx9 = 0\n", "forcedx9 = 0\n"},
    {"the whole value of 10", "forcedx9 = 10\n", "forcedx9 = 0\n"},
    {"only the first of two", "forcedx9 = 1\nforcedx9 = 1\n", "forcedx9 = 0\nforcedx9 = 1\n"},
    // Only the line the game reads, the key at its start, is the setting.
    {"a lookalike key before it", "sforcedx9 = 1\r\nforcedx9 = 1\r\n",
     "sforcedx9 = 1\r\nforcedx9 = 0\r\n"},
    {"a comment before it", "# forcedx9 = 1\n; forcedx9 = 1\nforcedx9 = 1\n",
     "# forcedx9 = 1\n; forcedx9 = 1\nforcedx9 = 0\n"},
    {"last line without a break", "a = 1\nforcedx9 = 1", "a = 1\nforcedx9 = 0"},
    {"other bytes kept", Bytes("\xef\xbb\xbf\0\xff\r\nforcedx9 = 1\r\n\0"),
     Bytes("\xef\xbb\xbf\0\xff\r\nforcedx9 = 0\r\n\0")},
    {"line longer than 254 characters before", LongLine + "\nforcedx9 = 1\n",
     LongLine + "\nforcedx9 = 0\n"},
    // Nothing but the line break after the setting: the value goes in before it.
    {"empty value before a line feed", "forcedx9 = \nfullscreen = 1\n",
     "forcedx9 = 0\nfullscreen = 1\n"},
    {"empty value before a carriage return", "forcedx9 = \r\nfullscreen = 1\r\n",
     "forcedx9 = 0\r\nfullscreen = 1\r\n"},
    {"empty value at the end of the file", "a = 1\nforcedx9 = ", "a = 1\nforcedx9 = 0"},
    // A carriage return alone ends a line too: overwriting it would join the next line onto
    // the setting.
    {"empty value before a lone carriage return", "forcedx9 = \rfullscreen = 1\r",
     "forcedx9 = 0\rfullscreen = 1\r"},
    {"value before a lone carriage return", "forcedx9 = 1\rfullscreen = 1\r",
     "forcedx9 = 0\rfullscreen = 1\r"},
    {"empty value before a carriage return at the end", "forcedx9 = \r", "forcedx9 = 0\r"},
    {"empty value, other bytes kept", Bytes("\0\xff\nforcedx9 = \n\xfe\0"),
     Bytes("\0\xff\nforcedx9 = 0\n\xfe\0")},
    // Not the game's line.
    {"within a line", "a forcedx9 = 7 b\n", std::nullopt},
    {"at the end of a 300-character line", LongLine + "forcedx9 = 1\n", std::nullopt},
    {"lookalike key alone", "sforcedx9 = 1\n", std::nullopt},
    {"comment alone", "# forcedx9 = 1\r\n", std::nullopt},
    {"other letter case", "ForcedDX9 = 1\n", std::nullopt},
    {"no blanks", "forcedx9=1\n", std::nullopt},
    {"two blanks", "forcedx9  = 1\n", std::nullopt},
    {"split over two lines", "forcedx9\n = 1\n", std::nullopt},
    {"empty file", "", std::nullopt},
};

TEST(EditGameOptionsFile, ChangesOnlyTheValueOfTheLineTheGameReads)
{
    for (const OptionsCase& c : OptionsCases)
    {
        SCOPED_TRACE(c.name);
        TempTree tree;
        LogCapture capture;
        const fs::path options = tree.Write("Options.ini", c.before);

        const bool changed = EditGameOptionsFile(options, ModifyGameOptions, capture.Log());

        EXPECT_EQ(changed, c.after.has_value());
        EXPECT_EQ(capture.Lines(),
                  (std::vector<LogLine>{BackupLine(options),
                                        c.after ? InfoLine(Modified) : WarningLine(LineNotFound)}));
        // The whole folder: the edited file, its backup of the old bytes, and nothing else.
        EXPECT_EQ(SnapshotTree(tree.Root()),
                  (Snapshot{{"Options.ini", c.after.value_or(c.before)},
                            {"Options.ini.backup", c.before}}));
    }
}

TEST(EditGameOptionsFile, DoesNothingUnlessAllowed)
{
    for (const InstallFlags flags : {InstallFlags{0}, Simulate})
    {
        SCOPED_TRACE(flags);
        TempTree tree;
        LogCapture capture;
        const fs::path options = tree.Write("Options.ini", "forcedx9 = 1\n");

        EXPECT_FALSE(EditGameOptionsFile(options, flags, capture.Log()));

        EXPECT_TRUE(capture.Lines().empty());
        EXPECT_EQ(SnapshotTree(tree.Root()), (Snapshot{{"Options.ini", "forcedx9 = 1\n"}}));
    }
}

TEST(EditGameOptionsFile, SimulationOnlyNamesTheFile)
{
    TempTree tree;
    LogCapture capture;
    const fs::path options = tree.Write("The Sims 4/Options.ini", "forcedx9 = 1\n");
    const Snapshot before = SnapshotTree(tree.Root());

    EXPECT_FALSE(EditGameOptionsFile(options, ModifyGameOptions | Simulate, capture.Log()));

    EXPECT_EQ(capture.Lines(),
              std::vector<LogLine>{
                  NoteLine("Simulate: Modify Sims 4 configuration file " + Quoted(options))});
    EXPECT_EQ(SnapshotTree(tree.Root()), before);
}

TEST(EditGameOptionsFile, MissingFileWarnsTwiceAndCreatesNothing)
{
    TempTree tree;
    LogCapture capture;
    const fs::path options = tree / "Options.ini";

    EXPECT_FALSE(EditGameOptionsFile(options, ModifyGameOptions, capture.Log()));

    EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{
                                   BackupLine(options),
                                   WarningLine("Backup failed. Source file doesn't exist."),
                                   WarningLine(LineNotFound),
                               }));
    EXPECT_TRUE(fs::is_empty(tree.Root()));
}

TEST(EditGameOptionsFile, ValueWrittenInPlaceReachesEveryNameOfTheFile)
{
    TempTree tree;
    LogCapture capture;
    const fs::path options = tree.Write("Options.ini", "forcedx9 = 1\n");
    const fs::path otherName = tree / "hard link";
    fs::create_hard_link(options, otherName);

    EXPECT_TRUE(EditGameOptionsFile(options, ModifyGameOptions, capture.Log()));

    EXPECT_EQ(ReadFileBytes(otherName), "forcedx9 = 0\n");
}

TEST(EditGameOptionsFile, InsertedValueKeepsThePermissions)
{
    TempTree tree;
    LogCapture capture;
    const fs::path options = tree.Write("Options.ini", "forcedx9 = \n");
    // Where the system keeps no such bits, whatever it reports must stay.
    fs::permissions(options,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::perms permissions = fs::status(options).permissions();

    EXPECT_TRUE(EditGameOptionsFile(options, ModifyGameOptions, capture.Log()));

    EXPECT_EQ(ReadFileBytes(options), "forcedx9 = 0\n");
    EXPECT_EQ(fs::status(options).permissions(), permissions);
}

TEST(EditGameOptionsFile, InsertedValueGoesIntoTheFileALinkNames)
{
    TempTree tree;
    LogCapture capture;
    const fs::path real = tree.Write("elsewhere/Options.ini", "forcedx9 = \n");
    const fs::path options = tree.MakeDir("The Sims 4") / "Options.ini";
    if (!TryCreateSymlink(real, options))
        GTEST_SKIP() << "no symbolic links here";

    EXPECT_TRUE(EditGameOptionsFile(options, ModifyGameOptions, capture.Log()));

    EXPECT_TRUE(fs::is_symlink(options));
    EXPECT_EQ(ReadFileBytes(tree / "The Sims 4/Options.ini.backup"), "forcedx9 = \n");
    // No file of the way there is left beside the options file.
    EXPECT_EQ(SnapshotTree(tree / "elsewhere"), (Snapshot{{"Options.ini", "forcedx9 = 0\n"}}));
}

TEST(EditGameOptionsFile, FailedWriteLeavesTheFileWhole)
{
    TempTree tree;
    TmpfsMount mount(tree / "full", 64 * 1024);
    if (!mount.Mounted())
        GTEST_SKIP() << "mounting a file system is not allowed here";
    // The options file lies on a full file system; its backup, beside the link, does not.
    const std::string content = "[options]\nforcedx9 = \n" + std::string(8000, ';') + "\n";
    const fs::path real = tree.Write("full/Options.ini", content);
    {
        std::ofstream filler(tree / "full/filler", std::ios::binary);
        const std::string block(4096, '#');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            ;
    }
    const fs::path options = tree / "Options.ini";
    ASSERT_TRUE(TryCreateSymlink(real, options));
    LogCapture capture;

    EXPECT_THROW(EditGameOptionsFile(options, ModifyGameOptions, capture.Log()),
                 std::ios_base::failure);

    EXPECT_EQ(ReadFileBytes(real), content);
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(tree / "full"))
        names.push_back(PathText(entry.path().filename()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Options.ini", "filler"}));
    EXPECT_EQ(capture.Lines(), std::vector<LogLine>{BackupLine(options)});
}

// An options file that is there but cannot be changed is named in the warning, not reported as
// a missing line, and is left as it was. On a read-only file system it is reached through the
// player's own link, so that its backup beside the link is made as usual and only the edit meets
// the locked file.
TEST(EditGameOptionsFile, FileThatCannotBeOpenedIsSaidSo)
{
    struct Case
    {
        const char* name;
        bool throughLink;
        // Locks the file out of writing; false when this system cannot.
        bool (*lockOut)(const fs::path& real, TmpfsMount& mount);
    };
    const Case cases[] = {
        {"read-only file", false,
         [](const fs::path& real, TmpfsMount&) {
             fs::permissions(real, fs::perms::owner_read | fs::perms::group_read |
                                       fs::perms::others_read);
             // The super-user writes to read-only files all the same.
             return !std::fstream(real, std::ios::in | std::ios::out).is_open();
         }},
        {"file on a read-only file system", true,
         [](const fs::path&, TmpfsMount& mount) { return mount.MakeReadOnly(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempTree tree;
        TmpfsMount mount(tree / "elsewhere", 64 * 1024);
        const fs::path real = tree.Write("elsewhere/Options.ini", "forcedx9 = 1\n");
        fs::path options = real;
        if (c.throughLink)
        {
            options = tree.MakeDir("The Sims 4") / "Options.ini";
            if (!TryCreateSymlink(real, options))
            {
                std::cout << "[ SKIPPED  ] " << c.name << ": no symbolic links here\n";
                continue;
            }
        }
        if (!c.lockOut(real, mount))
        {
            std::cout << "[ SKIPPED  ] " << c.name << ": cannot be made here\n";
            continue;
        }
        const Snapshot before = SnapshotTree(tree / "elsewhere");
        LogCapture capture;

        EXPECT_FALSE(EditGameOptionsFile(options, ModifyGameOptions, capture.Log()));

        EXPECT_EQ(capture.Lines(),
                  (std::vector<LogLine>{
                      BackupLine(options),
                      WarningLine("Unable to modify configuration file. " + Quoted(options) +
                                  " cannot be opened for reading and writing. Make sure it is "
                                  "not read-only and that the game is not running."),
                  }));
        fs::path backup = options;
        backup += ".backup";
        EXPECT_EQ(ReadFileBytes(backup), "forcedx9 = 1\n");
        EXPECT_EQ(ReadFileBytes(real), "forcedx9 = 1\n");
        if (c.throughLink)
        {
            EXPECT_EQ(SnapshotTree(tree / "elsewhere"), before);
        }
        else
        {
            // The backup copies the read-only bit; Windows removes neither while it is set.
            fs::permissions(real, fs::perms::owner_write, fs::perm_options::add);
            fs::permissions(backup, fs::perms::owner_write, fs::perm_options::add);
        }
    }
}

// A named pipe under the options file's name is never opened for the edit: with nobody on its
// other end, reading it would wait for ever. Whatever the backup step makes of it, the edit
// ends at once and the pipe stays.
TEST(EditGameOptionsFile, NamedPipeIsNotRead)
{
    TempTree tree;
    const fs::path options = tree / "Options.ini";
    if (!TryCreateNamedPipe(options))
        GTEST_SKIP() << "this system makes no named pipes";
    LogCapture capture;

    bool changed = true;
    try
    {
        changed = EditGameOptionsFile(options, ModifyGameOptions, capture.Log());
        const std::vector<LogLine> lines = capture.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), WarningLine("Unable to modify configuration file. " +
                                            Quoted(options) + " is not a regular file."));
    }
    catch (const fs::filesystem_error&)
    {
        // The backup refused to copy it: the run ends there, with nothing read either.
        changed = false;
    }
    EXPECT_FALSE(changed);
    EXPECT_EQ(fs::symlink_status(options).type(), fs::file_type::fifo);
}

// ---------------------------------------------------------------------------------------------
// Corvane's settings file.

// The line break as a file opened in text mode stores it.
#ifdef _WIN32
const std::string TextBreak = "\r\n";
#else
const std::string TextBreak = "\n";
#endif

const LogLine WritingLine = InfoLine("Writing VELT Corvane settings file...");

TEST(WriteCorvaneSettings, WritesTheInstallDirectoryQuoted)
{
    // Paths stay as they are, as on Windows.
    FakePlatform platform;
    struct Case
    {
        const char* installDir;
        const char* quoted;
    };
    const Case cases[] = {
        {"/games/The Sims 4", R"("/games/The Sims 4")"},
        {R"(C:\Program Files\EA Games\The Sims 4)", R"("C:\\Program Files\\EA Games\\The Sims 4")"},
        {R"(/games/"Sins 4"\edition)", R"("/games/\"Sins 4\"\\edition")"},
        {"/spiele/Die Sims 4 \xc3\xbc", "\"/spiele/Die Sims 4 \xc3\xbc\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.installDir);
        TempTree tree;
        LogCapture capture;
        const fs::path velt = tree.MakeDir("VELT");

        WriteCorvaneSettings(velt, PathFromText(c.installDir), 0, capture.Log());

        EXPECT_EQ(capture.Lines(), std::vector<LogLine>{WritingLine});
        EXPECT_EQ(SnapshotTree(velt),
                  (Snapshot{{"Corvane.ini",
                             "[general]" + TextBreak + "installDirectory = " + c.quoted}}));
    }
}

TEST(WriteCorvaneSettings, SecondRunReplacesTheFirst)
{
    FakePlatform platform;
    TempTree tree;
    LogCapture capture;
    const fs::path velt = tree.MakeDir("VELT");

    WriteCorvaneSettings(velt, "/a/much/longer/first/installation/directory", 0, capture.Log());
    WriteCorvaneSettings(velt, "/b", 0, capture.Log());

    EXPECT_EQ(ReadFileBytes(velt / "Corvane.ini"),
              "[general]" + TextBreak + "installDirectory = \"/b\"");
}

// Whatever stands under the name is replaced by the new file, never written through: a link to
// a file or to a folder outside VELT's folder leaves its target as it was.
TEST(WriteCorvaneSettings, ReplacesALinkInsteadOfWritingThroughIt)
{
    struct Case
    {
        const char* name;
        bool toFolder;
    };
    for (const Case c : {Case{"link to an outside file", false}, Case{"link to an outside folder", true}})
    {
        SCOPED_TRACE(c.name);
        TempTree tree;
        LogCapture capture;
        const fs::path outside = c.toFolder ? tree.MakeDir("outside/folder")
                                            : tree.Write("outside/precious.txt", "the player's");
        const fs::path velt = tree.MakeDir("VELT");
        if (!TryCreateSymlink(outside, velt / "Corvane.ini", c.toFolder))
            GTEST_SKIP() << "no symbolic links here";
        const Snapshot outsideBefore = SnapshotTree(tree / "outside");

        WriteCorvaneSettings(velt, "/games/The Sims 4", 0, capture.Log());

        EXPECT_EQ(SnapshotTree(tree / "outside"), outsideBefore);
        EXPECT_EQ(fs::symlink_status(velt / "Corvane.ini").type(), fs::file_type::regular);
        EXPECT_EQ(SnapshotTree(velt),
                  (Snapshot{{"Corvane.ini", "[general]" + TextBreak +
                                                "installDirectory = \"/games/The Sims 4\""}}));
    }
}

// A write that fails on a full disk leaves the earlier settings file whole and nothing beside it.
TEST(WriteCorvaneSettings, FailedWriteLeavesTheEarlierFileWhole)
{
    TempTree tree;
    TmpfsMount mount(tree / "VELT", 16 * 1024);
    if (!mount.Mounted())
        GTEST_SKIP() << "mounting a file system is not allowed here";
    const fs::path velt = tree / "VELT";
    const std::string earlier = "[general]\ninstallDirectory = \"/earlier\"";
    tree.Write("VELT/Corvane.ini", earlier);
    {
        std::ofstream filler(velt / "filler", std::ios::binary);
        const std::string block(1024, '#');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            ;
    }
    const Snapshot before = SnapshotTree(velt);
    // Longer than the room that is left, so the new file cannot be written whole.
    const fs::path installDir = "/games/" + std::string(8000, 'x');
    LogCapture capture;

    EXPECT_THROW(WriteCorvaneSettings(velt, installDir, 0, capture.Log()), std::ios_base::failure);

    EXPECT_EQ(SnapshotTree(velt), before);
}

TEST(WriteCorvaneSettings, SimulationTouchesNothing)
{
    FakePlatform platform;
    TempTree tree;
    LogCapture capture;
    const fs::path velt = tree.MakeDir("VELT");
    tree.Write("VELT/Corvane.ini", "from before");
    const Snapshot before = SnapshotTree(tree.Root());

    WriteCorvaneSettings(velt, "/games/The Sims 4", Simulate, capture.Log());
    WriteCorvaneSettings(tree / "missing", "/games/The Sims 4", Simulate, capture.Log());

    const LogLine note = NoteLine("Simulate: Write inital settings file for Corvane");
    EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{WritingLine, note, WritingLine, note}));
    EXPECT_EQ(SnapshotTree(tree.Root()), before);
}

TEST(WriteCorvaneSettings, UnwritableFolderRaisesTheStreamError)
{
    FakePlatform platform;
    TempTree tree;
    tree.Write("a file", "not a folder");
    for (const char* folder : {"missing", "a file"})
    {
        SCOPED_TRACE(folder);
        LogCapture capture;
        const Snapshot before = SnapshotTree(tree.Root());

        EXPECT_THROW(WriteCorvaneSettings(tree / folder, "/games/The Sims 4", 0, capture.Log()),
                     std::ios_base::failure);

        EXPECT_EQ(capture.Lines(), std::vector<LogLine>{WritingLine});
        EXPECT_EQ(SnapshotTree(tree.Root()), before);
    }
}

} // namespace
