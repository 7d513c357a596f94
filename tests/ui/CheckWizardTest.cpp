// The check wizard, run as the application runs it for "--mode check": the directories page
// filled by detection, the report in the log view, "Save Log..." proposing the check's own
// file, and nothing changed on the machine.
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

namespace fs = std::filesystem;

namespace
{

class CheckWizardUnderTest : public CheckWizard
{
public:
    using CheckWizard::CheckWizard;

    using UI_CheckWizard::m_docsDirText;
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
