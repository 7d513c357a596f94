// What the command line hands both wizards besides the flags: directories that take the place
// of detection, and a file that receives the log.
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "WizardFixture.h"

namespace fs = std::filesystem;

namespace
{

template <typename Side>
class WizardCommandLine : public WizardTest<Side>
{
protected:
    // Detection would find neither directory and say so in two boxes.
    void LoseTheGame()
    {
        this->machine.ForgetInstallDir();
        this->machine.LoseDocumentsDir();
    }

    const fs::path givenGame = this->machine.Tree() / "given" / "The Sims 4";
    const fs::path givenDocuments = this->machine.Tree() / "given" / "Documents";
};

} // namespace

TYPED_TEST_SUITE(WizardCommandLine, BothWizards, SideNames);

TYPED_TEST(WizardCommandLine, PresetDirectoriesFillTheFieldsOnEveryArrivalWithoutABox)
{
    this->LoseTheGame();
    this->Open();
    this->wizard->SetPresetDirectories({this->givenGame, this->givenDocuments});
    {
        // Any box would be a failure: nothing is detected, so nothing is missed.
        GTestModalHook noBoxes(__FILE__, __LINE__, "arrival");
        this->ArriveAtDirectoriesPage();
        EXPECT_EQ(this->InstallField(), PathText(this->givenGame));
        EXPECT_EQ(this->DocsField(), PathText(this->givenDocuments));

        // Like a detected directory, the preset replaces what the user typed meanwhile.
        this->wizard->m_installDirText->SetValue("typed");
        ClickBack(*this->wizard);
        ClickNext(*this->wizard);
        EXPECT_EQ(this->InstallField(), PathText(this->givenGame));
        noBoxes.CheckUnmetExpectations();
    }
}

TYPED_TEST(WizardCommandLine, APresetForOneFieldLeavesTheOtherToDetection)
{
    this->Open();
    this->wizard->SetPresetDirectories({std::nullopt, this->givenDocuments});
    this->ArriveAtDirectoriesPage();
    EXPECT_EQ(this->InstallField(), PathText(this->machine.InstallDir()));
    EXPECT_EQ(this->DocsField(), PathText(this->givenDocuments));
}

TYPED_TEST(WizardCommandLine, TheLogFileGetsTheDocumentTheLogPageShows)
{
    this->GiveTheRunItsWork();
    const fs::path logFile = this->machine.Tree() / "run.html";
    WriteFileBytes(logFile, "an earlier run's log");
    this->Open(Simulate);
    this->wizard->SetLogFile(logFile);
    this->ArriveAtDirectoriesPage();
    this->RunWith(this->machine.InstallDir(), this->machine.DocumentsDir());

    const std::string shown = PageSource(*this->wizard->m_logView).substr(this->viewBefore.size());
    EXPECT_EQ(ReadFileBytes(logFile), shown);
    EXPECT_TRUE(shown.starts_with("<html><body>\n")) << shown;
    EXPECT_TRUE(shown.ends_with("</body></html>\n")) << shown;
    EXPECT_NE(shown.find("Simulate: This is the end of the simulated"), std::string::npos);
}

TYPED_TEST(WizardCommandLine, ALogFileThatCannotBeWrittenAfterTheRunIsShownInABox)
{
    // The folder is gone by the time the run ends.
    const fs::path logFile = this->machine.Tree() / "gone" / "run.html";
    this->Open(Simulate);
    this->wizard->SetLogFile(logFile);
    this->ArriveAtDirectoriesPage();
    this->wizard->m_installDirText->SetValue(wxString::FromUTF8(PathText(this->machine.InstallDir())));
    this->wizard->m_docsDirText->SetValue(wxString::FromUTF8(PathText(this->machine.DocumentsDir())));
    wxTEST_DIALOG(ClickNext(*this->wizard),
                  this->Question(this->Boxes().confirmation, wxID_YES),
                  this->ErrorBox("Unable to write the log to \"" + PathText(logFile) +
                                 "\": No such file or directory"));
    EXPECT_EQ(this->wizard->GetCurrentPage(), this->LogPage());
    EXPECT_FALSE(fs::exists(logFile));
}
