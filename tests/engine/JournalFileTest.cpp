// The journal's file: what a run writes is what the next run reads, whatever the names hold;
// a line cut short, zeros left by a power cut or a garbled line end what is read, and the file
// is cut back to its last whole line before it is continued; a heading that cannot be read, or
// a whole line that makes no sense, is told apart.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "journal/JournalFile.h"
#include "support/TempTree.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;
using velt::detail::Change;
using velt::detail::JournalContent;
using velt::detail::JournalFile;
using velt::detail::Procedure;
using velt::detail::RunPlaces;
using velt::detail::UnreadableJournal;

namespace
{

RunPlaces Places(const TempTree& tree)
{
    return {Procedure::Installation, tree / "package", tree / "game", tree / "documents"};
}

// A line as a journal holds it, with the checksum of its own text: only its sense is wrong.
std::string Checksummed(const std::string& text) { return velt::detail::JournalLine(text); }

// What a run's journal holds after `changes`: the heading and the lines, as the file has them.
std::string Written(const TempTree& tree, const std::vector<Change>& changes)
{
    const fs::path file = tree / "written";
    {
        JournalFile journal(file, Places(tree));
        for (const Change& change : changes)
            journal.AppendChange(change);
    }
    return ReadFileBytes(file);
}

TEST(JournalFile, WhatIsWrittenIsReadBackWhateverTheNamesHold)
{
    TempTree tree;
    const fs::path root = tree.Root();
    // The separators of the journal's lines, its escape character, and text beyond ASCII.
    const fs::path awkward = root / PathFromText("tab\there, line\nbreak, cr\r, back\\slash");
    const fs::path foreign = root / PathFromText("Die Sims 4 \xE2\x80\x93 Gr\xC3\xB6\xC3\x9F" "e");
    const std::vector<Change> changes{
        {Change::Kind::Moved, foreign / "d3d11.dll", awkward / "d3d11.dll"},
        {Change::Kind::SetAside, awkward, fs::path(awkward) += ".velt-aside-0"},
        {Change::Kind::CreatedFolder, foreign, {}},
        {Change::Kind::CreatedFile, awkward / "Corvane.ini", {}},
        {Change::Kind::Copied, foreign / "Settings.ini", foreign / "Settings.ini.backup"},
        {Change::Kind::Edited, foreign / "Options.ini", foreign / "Options.ini.backup"},
        {Change::Kind::Saved, awkward / "Options.ini", awkward / "Options.ini.velt-aside-0"},
        {Change::Kind::Filled, foreign / "VELT Mod", awkward / "VELT Mod"},
        {Change::Kind::Leftover, awkward / "VELT Mod.velt-aside-3", {}},
    };
    const RunPlaces places{Procedure::Uninstallation, {}, awkward, foreign};

    JournalFile journal(tree / "journal", places);
    for (const Change& change : changes)
        journal.AppendChange(change);
    journal.AppendUndone(6);
    journal.AppendUndone(2);
    const JournalContent unsettled = JournalFile::Read(journal.Path());
    journal.AppendSettling();
    const JournalContent settled = JournalFile::Read(journal.Path());

    ASSERT_TRUE(unsettled.places);
    EXPECT_EQ(unsettled.places->procedure, Procedure::Uninstallation);
    EXPECT_EQ(unsettled.places->packageDir, fs::path());
    EXPECT_EQ(unsettled.places->gameDir, awkward);
    EXPECT_EQ(unsettled.places->documentsDir, foreign);
    EXPECT_EQ(unsettled.changes, changes);
    EXPECT_EQ(unsettled.undone, (std::set<std::size_t>{2, 6}));
    EXPECT_FALSE(unsettled.settling);
    EXPECT_EQ(settled.changes, changes);
    EXPECT_TRUE(settled.settling);
}

TEST(JournalFile, ANewRunStartsTheFileAfreshAndAContinuedOneAppends)
{
    TempTree tree;
    const Change first{Change::Kind::CreatedFolder, tree / "first", {}};
    const Change second{Change::Kind::CreatedFolder, tree / "second", {}};
    tree.Write("journal", Written(tree, {{Change::Kind::CreatedFolder, "/left/by/another/run", {}}}));

    {
        // The run that wrote it is over before another continues it.
        JournalFile fresh(tree / "journal", Places(tree));
        fresh.AppendChange(first);
        EXPECT_EQ(JournalFile::Read(tree / "journal").changes, (std::vector<Change>{first}));
    }

    JournalFile continued =
        JournalFile::Continue(tree / "journal", JournalFile::Read(tree / "journal"));
    continued.AppendChange(second);
    EXPECT_EQ(JournalFile::Read(tree / "journal").changes, (std::vector<Change>{first, second}));

    continued.Remove();
    EXPECT_FALSE(fs::exists(tree / "journal"));
    // Gone already: nothing to do.
    EXPECT_NO_THROW(continued.Remove());
}

// The process or the machine may stop in the middle of a line: that line's change was never
// begun, and the next run's lines follow the last whole one.
TEST(JournalFile, WhatFollowsTheLastWholeLineIsNotReadAndIsCutAwayBeforeMore)
{
    TempTree tree;
    const Change folder{Change::Kind::CreatedFolder, tree / "documents" / "Mods", {}};
    const Change moved{Change::Kind::Moved, tree / "package" / "d3d11.dll",
                       tree / "game" / "Game" / "Bin" / "d3d11.dll"};
    const std::string whole = Written(tree, {folder, moved});
    const std::string wholeOne = Written(tree, {folder});
    const std::string lastLine = whole.substr(wholeOne.size());

    struct Case
    {
        const char* label;
        std::string content;
    };
    std::string garbled = lastLine;
    garbled[2] = 'X';
    const std::vector<Case> cases{
        {"a line cut short", wholeOne + lastLine.substr(0, lastLine.size() / 2)},
        {"a line cut short before its line break", wholeOne + lastLine.substr(0, lastLine.size() - 1)},
        {"zeros where a line was", wholeOne + std::string(lastLine.size(), '\0')},
        {"zeros, then a line break", wholeOne + std::string(40, '\0') + "\n"},
        {"a line whose checksum does not match", wholeOne + garbled},
        {"a garbled line, then a whole one", wholeOne + garbled + lastLine},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        tree.Write("journal", c.content);
        const JournalContent content = JournalFile::Read(tree / "journal");
        EXPECT_EQ(content.changes, (std::vector<Change>{folder}));
        EXPECT_EQ(content.wholeLength, wholeOne.size());

        // Marked undone by the next run, it reads as one change, taken back: no phantom
        // change of what was left and the mark.
        {
            JournalFile continued = JournalFile::Continue(tree / "journal", content);
            continued.AppendUndone(0);
        }
        const JournalContent after = JournalFile::Read(tree / "journal");
        EXPECT_EQ(after.changes, (std::vector<Change>{folder}));
        EXPECT_EQ(after.undone, (std::set<std::size_t>{0}));
    }
}

// A journal of the first version: lines without checksums, a heading without directories.
TEST(JournalFile, AJournalOfTheFirstVersionIsStillReadAndContinuedWithoutAPhantom)
{
    TempTree tree;
    // What a run killed in its third line left (37 bytes).
    tree.Write("journal", "VELT change journal 1\nfolder\t/\nmoved\t");
    const JournalContent content = JournalFile::Read(tree / "journal");
    EXPECT_FALSE(content.places);
    EXPECT_FALSE(content.checksummed);
    EXPECT_EQ(content.changes, (std::vector<Change>{{Change::Kind::CreatedFolder, "/", {}}}));
    {
        JournalFile continued = JournalFile::Continue(tree / "journal", content);
        continued.AppendUndone(0);
    }
    EXPECT_EQ(ReadFileBytes(tree / "journal"), "VELT change journal 1\nfolder\t/\nundone\t0\n");
}

TEST(JournalFile, AHeadingThatCannotBeReadOrAWholeLineWithoutSenseIsRefused)
{
    TempTree tree;
    // A heading as a new run writes it.
    JournalContent heading;
    heading.places = Places(tree);
    const std::string whole = JournalFile::Text(heading);
    const std::vector<std::pair<const char*, std::string>> cases{
        {"empty", ""},
        {"heading cut short", whole.substr(0, 10)},
        {"heading without its directories", whole.substr(0, whole.find('\n') + 1)},
        {"heading's directories cut short", whole.substr(0, whole.size() - 5)},
        {"another journal's heading", "VELT change journal 3\n"},
        {"a heading line garbled", [&] {
             std::string text = whole;
             text[text.find("game") + 1] = 'x';
             return text;
         }()},
        {"a whole line of an unknown kind", whole + Checksummed("renamed\t/a\t/b")},
        {"a whole move without its target", whole + Checksummed("moved\t/a")},
        {"a whole undone mark beyond the changes", whole + Checksummed("undone\t0")},
        {"first version: unknown kind", "VELT change journal 1\nrenamed\t/a\t/b\n"},
        {"first version: move without its target", "VELT change journal 1\nmoved\t/a\n"},
        {"first version: folder with a second path", "VELT change journal 1\nfolder\t/a\t/b\n"},
        {"first version: empty path", "VELT change journal 1\ncreated\t\n"},
        {"first version: unknown escape", "VELT change journal 1\nfolder\t/a\\x\n"},
        {"first version: undone beyond the changes", "VELT change journal 1\nfolder\t/a\nundone\t1\n"},
        {"first version: undone without a number", "VELT change journal 1\nfolder\t/a\nundone\tfirst\n"},
    };
    for (const auto& [label, content] : cases)
    {
        SCOPED_TRACE(label);
        tree.Write("journal", content);
        EXPECT_THROW(JournalFile::Read(tree / "journal"), UnreadableJournal);
    }
}

} // namespace
