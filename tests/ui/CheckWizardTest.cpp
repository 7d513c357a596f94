// The check wizard, run as the application runs it for "--mode check": the directories page
// filled by detection, the report in the log view, "Save Log..." proposing the check's own
// file, and nothing changed on the machine.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include "CheckWizard.h"
#include "GameMachine.h"
#include "LogView.h"
#include "SaveChooser.h"
#include "WizardDriver.h"
#include "WizardTexts.h"
#include "support/PeImageBytes.h"

namespace fs = std::filesystem;

namespace
{

class CheckWizardUnderTest : public CheckWizard
{
public:
    using CheckWizard::CheckWizard;

    using UI_CheckWizard::m_docsDirText;
    using UI_CheckWizard::m_fixButton;
    using UI_CheckWizard::m_installDirText;
    using UI_CheckWizard::m_logView;
    using UI_CheckWizard::m_saveLogButton;
};

class CheckWizardRun : public testing::Test
{
protected:
    void Open()
    {
        wizard = std::make_unique<CheckWizardUnderTest>(0);
        viewBefore = PageSource(*wizard->m_logView);
        StartWizard(*wizard, wizard->m_wizardPages.front());
    }

    // Detection runs once the wizard is on screen.
    void WaitForDetection()
    {
        DispatchUntil([this] {
            return !wizard->m_installDirText->IsEmpty() && !wizard->m_docsDirText->IsEmpty();
        });
    }

    // VELT installed whole, but the game in its DirectX 9 mode with mods switched off, and no
    // Corvane.ini: everything the report finds, "Fix" can fix.
    void InstallVeltWithFixableFindings()
    {
        machine.InstallVelt();
        const std::string library = PeImageBytes(Amd64Dll());
        machine.Tree().Write(machine.InstallDir() / "Game" / "Bin" / "d3d11.dll", library);
        machine.Tree().Write(machine.PackageDir() / "d3d11.dll", library);
        machine.Tree().Write(machine.OptionsFile(), OptionsBeforeFix);
    }

    // From the detected directories to the first report.
    void ShowReport()
    {
        Open();
        WaitForDetection();
        ClickNext(*wizard);
        ASSERT_EQ(wizard->GetCurrentPage(), wizard->m_wizardPages[1]);
    }

    ExpectBox FixQuestion(int answer) const
    {
        return ExpectBox("Fix the Installation?",
                         "Ready to fix what the check found. The installer will change the "
                         "game's Options.ini (a backup is made first) and Corvane's settings file "
                         "where the report says so, then check the installation again.\n\nClick "
                         "\"yes\" to proceed.",
                         wxYES_NO, answer, wizard.get());
    }

    static constexpr const char* OptionsBeforeFix =
        "[options]\r\nforcedx9 = 1\r\nfullscreen = 0\r\nmodsdisabled = 1\r\n";

    GameMachine machine;
    ScopedCurrentDir workingDir{machine.PackageDir()};
    std::unique_ptr<CheckWizardUnderTest> wizard;
    std::string viewBefore;
};

} // namespace

TEST_F(CheckWizardRun, WalksFromTheDetectedDirectoriesToTheReportAndSavesIt)
{
    // VELT as a broken installation leaves it: a library that is no library, no Corvane.ini,
    // and the game in its DirectX 9 mode.
    machine.InstallVelt();
    const auto before = SnapshotTree(machine.Tree().Root());

    Open();
    ASSERT_EQ(wizard->GetCurrentPage(), wizard->m_wizardPages[0]);
    WaitForDetection();
    EXPECT_EQ(wizard->m_installDirText->GetValue().utf8_string(), PathText(machine.InstallDir()));
    EXPECT_EQ(wizard->m_docsDirText->GetValue().utf8_string(), PathText(machine.DocumentsDir()));
    EXPECT_FALSE(wizard->m_saveLogButton->IsEnabled());

    // The check changes nothing, so no question stands before it.
    ClickNext(*wizard);
    ASSERT_EQ(wizard->GetCurrentPage(), wizard->m_wizardPages[1]);
    EXPECT_EQ(NextButtonLabel(*wizard), "&Finish");
    const std::vector<LogLine> lines = LogLinesAfter(*wizard->m_logView, viewBefore);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), InfoLine("Checking the VELT installation. Nothing is changed."));
    EXPECT_EQ(lines.back(), WarningLine("3 problems found: VELT will not work as it should "
                                        "until they are fixed, as said above."));
    const fs::path library = machine.InstallDir() / "Game" / "Bin" / "d3d11.dll";
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        WarningLine("VELT's library " + Quoted(library) +
                                    " is damaged: it is not a valid 64-bit Windows library "
                                    "(error 193). Install VELT again to repair the "
                                    "installation.")),
              lines.end());
    EXPECT_EQ(SnapshotTree(machine.Tree().Root()), before);

    const fs::path saved = machine.Tree() / "check.html";
    wxTEST_DIALOG(Click(*wizard->m_saveLogButton),
                  ExpectSaveChooser(wizard.get(), "VELT-check-log.html", machine.PackageDir(),
                                    saved));
    EXPECT_EQ(ReadFileBytes(saved), std::string(wizard->m_logView->LastDocument()));
    EXPECT_EQ(ParseLogSource(ReadFileBytes(saved)), lines);
}

TEST_F(CheckWizardRun, AnEmptyFieldKeepsTheUserOnTheDirectoriesPage)
{
    Open();
    WaitForDetection();
    wizard->m_docsDirText->Clear();
    wxTEST_DIALOG(ClickNext(*wizard),
                  ExpectBox("Form Incomplete",
                            "Please choose your Sims 4 installation directory and Sims 4 "
                            "documents directories before continuing.",
                            wxOK | wxICON_ERROR, wxID_OK));
    EXPECT_EQ(wizard->GetCurrentPage(), wizard->m_wizardPages[0]);
    EXPECT_EQ(PageSource(*wizard->m_logView), viewBefore);
}

TEST_F(CheckWizardRun, FixMendsWhatTheReportFoundAndTheNewReportShowsNoProblem)
{
    InstallVeltWithFixableFindings();
    ShowReport();
    ASSERT_TRUE(wizard->m_fixButton->IsShown());
    const std::string firstReport = PageSource(*wizard->m_logView);
    EXPECT_EQ(LogLinesAfter(*wizard->m_logView, viewBefore).back(),
              WarningLine("3 problems found: VELT will not work as it should until they are "
                          "fixed, as said above."));

    wxTEST_DIALOG(Click(*wizard->m_fixButton), FixQuestion(wxID_YES));
    WaitForRunEnd(*wizard);

    // The fix and the new report follow the first report, which stays above them.
    EXPECT_EQ(LogDocumentsAfter(*wizard->m_logView, firstReport), 1);
    const std::vector<LogLine> after = LogLinesAfter(*wizard->m_logView, firstReport);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), InfoLine("VELT is installed and ready."));
    EXPECT_EQ(std::count_if(after.begin(), after.end(),
                            [](const LogLine& line) { return line.style == LogStyle::Warning; }),
              0)
        << testing::PrintToString(after);
    EXPECT_FALSE(wizard->m_fixButton->IsShown());

    // Only the two keys changed, line ends kept; the file as it was is the backup.
    EXPECT_EQ(ReadFileBytes(machine.OptionsFile()),
              "[options]\r\nforcedx9 = 0\r\nfullscreen = 0\r\nmodsdisabled = 0\r\n");
    EXPECT_EQ(ReadFileBytes(machine.DocumentsDir() / "Options.ini.backup"), OptionsBeforeFix);
    EXPECT_TRUE(fs::is_regular_file(machine.DocumentsDir() / "VELT" / "Corvane.ini"));
}

TEST_F(CheckWizardRun, FixChangesNothingWhenDeclinedOrWhileTheGameRuns)
{
    InstallVeltWithFixableFindings();
    const auto before = SnapshotTree(machine.Tree().Root());
    ShowReport();
    const std::string firstReport = PageSource(*wizard->m_logView);

    wxTEST_DIALOG(Click(*wizard->m_fixButton), FixQuestion(wxID_NO));
    machine.Checks().gameRunning = true;
    wxTEST_DIALOG(Click(*wizard->m_fixButton), FixQuestion(wxID_YES),
                  ExpectBox(GameRunningBox.caption, GameRunningBox.message, GameRunningBox.style,
                            wxID_CANCEL, wizard.get()));

    EXPECT_EQ(PageSource(*wizard->m_logView), firstReport);
    EXPECT_TRUE(wizard->m_fixButton->IsShown());
    EXPECT_EQ(SnapshotTree(machine.Tree().Root()), before);
}

TEST_F(CheckWizardRun, NoFixIsOfferedWhenNothingCanBeFixed)
{
    // VELT missing, the game's settings fine: install again, which no fix does.
    machine.Tree().Write(machine.OptionsFile(), "[options]\nforcedx9 = 0\n");
    ShowReport();
    EXPECT_FALSE(wizard->m_fixButton->IsShown());
}
