// The journal's file: what a run writes is what the next run reads, whatever the names hold,
// and a file cut short or not a journal at all is told apart.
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

namespace
{

const std::string Heading = "VELT change journal 1\n";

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
    };

    JournalFile journal(tree / "journal");
    for (const Change& change : changes)
        journal.AppendChange(change);
    journal.AppendUndone(6);
    journal.AppendUndone(2);
    const JournalContent unsettled = JournalFile::Read(journal.Path());
    journal.AppendSettling();
    const JournalContent settled = JournalFile::Read(journal.Path());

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
    tree.Write("journal", Heading + "folder\t/left/by/another/run\n");

    {
        // The run that wrote it is over before another continues it.
        JournalFile fresh(tree / "journal");
        fresh.AppendChange(first);
        EXPECT_EQ(JournalFile::Read(tree / "journal").changes, (std::vector<Change>{first}));
    }

    JournalFile continued = JournalFile::Continue(tree / "journal");
    continued.AppendChange(second);
    EXPECT_EQ(JournalFile::Read(tree / "journal").changes, (std::vector<Change>{first, second}));

    continued.Remove();
    EXPECT_FALSE(fs::exists(tree / "journal"));
    // Gone already: nothing to do.
    EXPECT_NO_THROW(continued.Remove());
}

// The process may end in the middle of a line: that line's change was never begun.
TEST(JournalFile, ALineCutShortIsNotRead)
{
    struct Case
    {
        const char* label;
        std::string content;
        std::size_t changes;
        bool settling;
    };
    const std::vector<Case> cases{
        {"empty", "", 0, false},
        {"heading cut short", "VELT change", 0, false},
        {"change cut short", Heading + "folder\t/a\nmoved\t/b\t/c", 1, false},
        {"settling mark cut short", Heading + "folder\t/a\nsettl", 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        TempTree tree;
        tree.Write("journal", c.content);
        const JournalContent content = JournalFile::Read(tree / "journal");
        EXPECT_EQ(content.changes.size(), c.changes);
        EXPECT_EQ(content.settling, c.settling);
    }
}

TEST(JournalFile, AFileThatIsNotAJournalIsRefused)
{
    const std::vector<std::pair<const char*, std::string>> cases{
        {"another heading", "VELT change journal 2\nfolder\t/a\n"},
        {"unknown kind", Heading + "renamed\t/a\t/b\n"},
        {"move without its target", Heading + "moved\t/a\n"},
        {"folder with a second path", Heading + "folder\t/a\t/b\n"},
        {"empty path", Heading + "created\t\n"},
        {"unknown escape", Heading + "folder\t/a\\x\n"},
        {"undone beyond the changes", Heading + "folder\t/a\nundone\t1\n"},
        {"undone without a number", Heading + "folder\t/a\nundone\tfirst\n"},
    };
    for (const auto& [label, content] : cases)
    {
        SCOPED_TRACE(label);
        TempTree tree;
        tree.Write("journal", content);
        EXPECT_THROW(JournalFile::Read(tree / "journal"), InstallError);
    }
}

} // namespace
