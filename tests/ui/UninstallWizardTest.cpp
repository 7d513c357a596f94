// What only the uninstall wizard does or looks like: its three pages, no graphics check, the
// uninstallation run, and a failing run reported in the log and in a box.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/settings.h>

#include "WizardFixture.h"

namespace fs = std::filesystem;

namespace
{

// Tests on a freshly built wizard, with no GameMachine behind it and no page turned. They cover
// only what the constructor sets up; anything that needs detection or a run belongs in the other
// fixture.
class UninstallWizardPages : public testing::Test
{
protected:
    std::unique_ptr<UninstallWizardUnderTest> wizard =
        std::make_unique<UninstallWizardUnderTest>(0);
};

// Tests that drive the wizard on a GameMachine. The wizard pointer stays null until a test calls
// Open, which leaves room to prepare the machine first.
class UninstallWizardRun : public WizardTest<UninstallSide>
{
protected:
    // The paths are worked out from the machine, not from the wizard's fields, so they still point
    // at the real entries when a test types another directory.
    fs::path ProxyLibrary() const { return machine.InstallDir() / "Game" / "Bin" / "d3d11.dll"; }
    fs::path ModFolder() const { return machine.DocumentsDir() / "Mods" / "VELT Mod"; }
    fs::path VeltFolder() const { return machine.DocumentsDir() / "VELT"; }
};

} // namespace

TEST_F(UninstallWizardPages, ThreePagesChainedBothWaysFromWelcomeToLog)
{
    const auto& pages = wizard->m_wizardPages;
    // Fatal on purpose: the lines below index up to pages[2], which would be out of range in a
    // shorter list.
    ASSERT_EQ(pages.size(), 3u);
    // One known control per page identifies it by its parent, so these three checks fix the page
    // order before the links are compared.
    EXPECT_EQ(wizard->m_welcomeTitle->GetParent(), pages[0]);
    EXPECT_EQ(wizard->m_installDirText->GetParent(), pages[1]);
    EXPECT_EQ(wizard->m_logView->GetParent(), pages[2]);
    EXPECT_EQ(pages[0]->GetPrev(), nullptr);
    EXPECT_EQ(pages[0]->GetNext(), pages[1]);
    EXPECT_EQ(pages[1]->GetPrev(), pages[0]);
    EXPECT_EQ(pages[1]->GetNext(), pages[2]);
    EXPECT_EQ(pages[2]->GetPrev(), pages[1]);
    EXPECT_EQ(pages[2]->GetNext(), nullptr);

    StartWizard(*wizard, pages.front());
    EXPECT_EQ(wizard->GetCurrentPage(), pages[0]);
    EXPECT_FALSE(BackButtonEnabled(*wizard));
    EXPECT_EQ(wizard->FindWindow(wxID_HELP), nullptr);
}

TEST_F(UninstallWizardPages, WindowIsAnOwnerlessWizardWithItsTitle)
{
    EXPECT_EQ(wizard->GetTitle(), "Uninstall Wizard");
    EXPECT_EQ(wizard->GetParent(), nullptr);
    // The mask keeps both flags but the expected value has just one, so the default style bits
    // must all be set and wxDIALOG_NO_PARENT must be clear.
    EXPECT_EQ(wizard->GetWindowStyle() & (wxDEFAULT_DIALOG_STYLE | wxDIALOG_NO_PARENT),
              wxDEFAULT_DIALOG_STYLE);

    const wxSize pageSize = wizard->GetPageSize();
    // 760 by 205 is a floor, not the exact size. If the directories page had a best width of 800,
    // the page size would have to be at least 800 as well.
    EXPECT_GE(pageSize.x, 760);
    EXPECT_GE(pageSize.y, 205);
    EXPECT_GE(pageSize.x, wizard->m_wizardPages[1]->GetBestSize().x);
    EXPECT_GE(pageSize.y, wizard->m_wizardPages[1]->GetBestSize().y);
    for (wxWizardPageSimple* page : wizard->m_wizardPages)
    {
        EXPECT_GE(pageSize.x, page->GetMinSize().x);
        EXPECT_GE(pageSize.y, page->GetMinSize().y);
    }
}

TEST_F(UninstallWizardPages, OnlyTheTitleAndTheFieldLabelsAreBold)
{
    // One row per control; the name appears only in the trace, so a failure in the shared loop
    // tells which control it came from.
    struct Expected
    {
        const char* name;
        wxControl* control;
        std::string label;
        wxFontWeight weight;
    };
    const Expected texts[] = {
        {"welcome title", wizard->m_welcomeTitle, "VELT Uninstallation Wizard", wxFONTWEIGHT_BOLD},
        {"welcome text", wizard->m_welcomeText,
         "This wizard will uninstall VELT from your computer.\n\nThis requires that you have "
         "installed VELT before, obviously, so completing this wizard is only necessary if you "
         "have installed VELT and would like to remove it.\n\nVELT and it's files will be removed "
         "from your Sims 4 installation and mods folder.",
         wxFONTWEIGHT_NORMAL},
        {"directories intro", wizard->m_directoriesIntro,
         "Choose the directories to uninstall VELT from. Don't change unless you know better.",
         wxFONTWEIGHT_NORMAL},
        {"install directory label", wizard->m_installDirLabel, "Sims 4 Installation Directory:",
         wxFONTWEIGHT_BOLD},
        {"documents directory label", wizard->m_docsDirLabel, "Sims 4 Documents Directory:",
         wxFONTWEIGHT_BOLD},
        {"install directory button", wizard->m_installDirButton, "Choose...", wxFONTWEIGHT_NORMAL},
        {"documents directory button", wizard->m_docsDirButton, "Choose...", wxFONTWEIGHT_NORMAL},
        {"log label", wizard->m_logLabel, "Uninstalling:", wxFONTWEIGHT_NORMAL},
    };
    for (const Expected& text : texts)
    {
        SCOPED_TRACE(text.name);
        EXPECT_EQ(text.control->GetLabel().utf8_string(), text.label);
        EXPECT_EQ(text.control->GetFont().GetWeight(), text.weight);
        // Bold is the only emphasis allowed: even the welcome title must keep the point size of
        // the normal font.
        EXPECT_EQ(text.control->GetFont().GetPointSize(), wxNORMAL_FONT->GetPointSize());
    }
    // The wizard has not been started here, so the empty fields show that construction alone fills
    // in no directories.
    EXPECT_TRUE(wizard->m_installDirText->IsEmpty());
    EXPECT_TRUE(wizard->m_docsDirText->IsEmpty());
}

TEST_F(UninstallWizardRun, NoGraphicsCheckBeforeDetection)
{
    // Set before Open, so a check made at any point from construction on would meet an unsupported
    // system. Counting the probes also catches one that shows no box.
    machine.Checks().d3d11Supported = false;
    Open();
    ArriveAtDirectoriesPage();
    EXPECT_EQ(machine.Checks().d3d11Probes, 0);
    // The filled field proves that detection took place, so the zero above does not merely come
    // from a page that was never reached.
    EXPECT_EQ(InstallField(), PathText(machine.InstallDir()));
}

TEST_F(UninstallWizardRun, ARealRunRemovesTheThreeEntriesIntoTheLog)
{
    machine.InstallVelt();
    Open(0);
    ArriveAtDirectoriesPage();
    // No field is typed in, so the run works on the detected directories. ClickNext returns only
    // once Cancel is enabled again, so the log can be read right after it.
    wxTEST_DIALOG(ClickNext(*wizard), Question(Boxes().confirmation, wxID_YES));

    const std::vector<LogLine> lines = LogLines();
    // Fatal, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), InfoLine("Uninstalling VELT..."));
    EXPECT_EQ(lines.back(), InfoLine("Uninstallation complete. Thanks for trying VELT."));
    EXPECT_FALSE(fs::exists(ProxyLibrary()));
    EXPECT_FALSE(fs::exists(ModFolder()));
    EXPECT_FALSE(fs::exists(VeltFolder()));
    // Guards against removing too much: the options file must outlive the three entries.
    EXPECT_TRUE(fs::exists(machine.OptionsFile()));
}

TEST_F(UninstallWizardRun, ASimulatedRunChangesNothing)
{
    machine.InstallVelt();
    // Taken after VELT is installed but before the wizard exists, so a change made by opening,
    // detection or the run itself would show up in the comparison at the end.
    const auto before = SnapshotTree(machine.Tree().Root());
    Open(Simulate);
    ArriveAtDirectoriesPage();
    wxTEST_DIALOG(ClickNext(*wizard), Question(Boxes().confirmation, wxID_YES));

    const std::vector<LogLine> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), NoteLine("Simulate: This is the end of the simulated uninstallation. "
                                     "Absolutely nothing was changed."));
    EXPECT_EQ(SnapshotTree(machine.Tree().Root()), before);
}

TEST_F(UninstallWizardRun, AFailingRunEndsItsLogWithTheFailureAndShowsIt)
{
    machine.InstallVelt();
    // A link loop in the installation directory: removing anything below it fails.
    const fs::path loop = machine.Tree() / "loop";
    // The overload with an error code does not throw when the system refuses the link, which lets
    // the test be skipped instead of failing.
    std::error_code linkFailure;
    fs::create_directory_symlink(loop, loop, linkFailure);
    if (linkFailure)
        GTEST_SKIP() << "this system cannot make a link loop: " << linkFailure.message();
    // The engine is first run directly to learn the text of its failure, which depends on the
    // system. The wizard must then report the same text for the same directories.
    std::string message;
    {
        LogCapture oracle;
        try
        {
            UninstallMod(loop, machine.DocumentsDir(), 0, oracle.Log());
        }
        catch (const std::exception& failure)
        {
            message = failure.what();
        }
    }
    // An empty message would mean that the direct run went through, leaving nothing to compare the
    // wizard's report with.
    ASSERT_FALSE(message.empty()) << "uninstalling through a link loop must fail";

    Open(0);
    ArriveAtDirectoriesPage();
    // Typed after arrival, since detection fills the field there. The documents directory stays as
    // detected, so only the installation side is broken.
    wizard->m_installDirText->SetValue(wxString::FromUTF8(PathText(loop)));
    // The expectations are met in order: first the question, then the error box. The box must open
    // before ClickNext returns, because the expectations last no longer than this statement.
    wxTEST_DIALOG(ClickNext(*wizard), Question(Boxes().confirmation, wxID_YES),
                  ErrorBox(message));

    EXPECT_TRUE(wizard->IsShown());
    EXPECT_EQ(wizard->GetCurrentPage(), LogPage());
    // The document is closed after the failure line: the lines parse as whole documents.
    EXPECT_EQ(LogDocumentsAfter(*wizard->m_logView, viewBefore), 1);
    const std::vector<LogLine> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), InfoLine("Uninstalling VELT..."));
    // The box shows the bare message, while the log puts "Uninstaller failed!: " in front of it.
    EXPECT_EQ(lines.back(), ErrorLine("Uninstaller failed!: " + message));
    // Neither the direct run nor the wizard's got as far as removing this folder, so the second
    // run below still has work to do.
    EXPECT_TRUE(fs::exists(VeltFolder()));

    // The user can go back, correct the directory, and run again.
    ClickBack(*wizard);
    wxTEST_DIALOG(ClickNext(*wizard), Question(Boxes().confirmation, wxID_YES));
    // LogLines counts from Open, not from the last click, so only the last line is sure to speak
    // for the second run.
    EXPECT_EQ(LogLines().back(), InfoLine("Uninstallation complete. Thanks for trying VELT."));
    EXPECT_FALSE(fs::exists(VeltFolder()));
}
