// Both wizards ask the player to close the game before a run that changes files, and to wait
// for another run of the installer on the same folders before any run: after the
// confirmation, a box offers Retry and Cancel.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "WizardFixture.h"
#include "support/ProcessRunLock.h"
#include "support/TempTree.h"

namespace
{

// The box about the running game, answered with Retry (wxID_OK) or Cancel. When `closeGame` is
// given, the player closes the game while the box is open.
class ExpectGameRunning : public wxExpectModalBase<wxMessageDialog, ExpectGameRunning>
{
public:
    ExpectGameRunning(const wxWindow* wizard, int answer, FakeChecks* closeGame = nullptr)
        : m_wizard(wizard), m_answer(answer), m_closeGame(closeGame)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* box) const override
    {
        EXPECT_EQ(box->GetCaption().utf8_string(), GameRunningBox.caption);
        EXPECT_EQ(box->GetMessage().utf8_string(), GameRunningBox.message);
        EXPECT_EQ(box->GetMessageDialogStyle(), GameRunningBox.style);
        EXPECT_EQ(box->GetParent(), m_wizard);
        EXPECT_EQ(box->GetOKLabel(), "Retry");
        EXPECT_EQ(box->GetCancelLabel(), "Cancel");
        if (m_closeGame != nullptr)
            m_closeGame->gameRunning = false;
        return m_answer;
    }

    wxString GetDefaultDescription() const override
    {
        return "box \"" + GameRunningBox.caption + "\"";
    }

private:
    const wxWindow* m_wizard;
    int m_answer;
    FakeChecks* m_closeGame;
};

// The box about another run, answered with Retry (wxID_OK) or Cancel; `meanwhile` runs while it
// is open.
class ExpectAnotherRun : public wxExpectModalBase<wxMessageDialog, ExpectAnotherRun>
{
public:
    ExpectAnotherRun(const wxWindow* wizard, int answer, std::function<void()> meanwhile = {})
        : m_wizard(wizard), m_answer(answer), m_meanwhile(std::move(meanwhile))
    {
    }

protected:
    int OnInvoked(wxMessageDialog* box) const override
    {
        EXPECT_EQ(box->GetCaption().utf8_string(), AnotherRunBox.caption);
        EXPECT_EQ(box->GetMessage().utf8_string(), AnotherRunBox.message);
        EXPECT_EQ(box->GetMessageDialogStyle(), AnotherRunBox.style);
        EXPECT_EQ(box->GetParent(), m_wizard);
        EXPECT_EQ(box->GetOKLabel(), "Retry");
        EXPECT_EQ(box->GetCancelLabel(), "Cancel");
        if (m_meanwhile)
            m_meanwhile();
        return m_answer;
    }

    wxString GetDefaultDescription() const override
    {
        return "box \"" + AnotherRunBox.caption + "\"";
    }

private:
    const wxWindow* m_wizard;
    int m_answer;
    std::function<void()> m_meanwhile;
};

template <typename Side>
class WizardGameRunning : public WizardTest<Side>
{
protected:
    ExpectGameRunning Retry(bool closeGameMeanwhile = false)
    {
        return ExpectGameRunning(this->wizard.get(), wxID_OK,
                                 closeGameMeanwhile ? &this->machine.Checks() : nullptr);
    }
    ExpectGameRunning Cancel() { return ExpectGameRunning(this->wizard.get(), wxID_CANCEL); }

    std::string ViewSource() const { return PageSource(*this->wizard->m_logView); }
};

} // namespace

TYPED_TEST_SUITE(WizardGameRunning, BothWizards, SideNames);

TYPED_TEST(WizardGameRunning, CancelKeepsThePageTheFieldsAndTheLog)
{
    this->machine.Checks().gameRunning = true;
    this->Open();
    this->ArriveAtDirectoriesPage();

    wxTEST_DIALOG(ClickNext(*this->wizard),
                  this->Question(this->Boxes().confirmation, wxID_YES), this->Cancel());

    EXPECT_EQ(this->wizard->GetCurrentPage(), this->DirectoriesPage());
    EXPECT_EQ(this->InstallField(), PathText(this->machine.InstallDir()));
    EXPECT_EQ(this->DocsField(), PathText(this->machine.DocumentsDir()));
    EXPECT_EQ(this->ViewSource(), this->viewBefore);
}

TYPED_TEST(WizardGameRunning, RetryAsksAgainWhileTheGameRunsAndGoesOnOnceItIsClosed)
{
    this->GiveTheRunItsWork();
    this->machine.Checks().gameRunning = true;
    this->Open();
    this->ArriveAtDirectoriesPage();

    // The game still runs at the first Retry; it is closed before the second.
    wxTEST_DIALOG(ClickNext(*this->wizard),
                  this->Question(this->Boxes().confirmation, wxID_YES), this->Retry(),
                  this->Retry(true));

    EXPECT_EQ(this->wizard->GetCurrentPage(), this->LogPage());
    EXPECT_EQ(LogDocumentsAfter(*this->wizard->m_logView, this->viewBefore), 1);
    EXPECT_FALSE(this->LogLines().empty());
}

TYPED_TEST(WizardGameRunning, AGameClosedBeforeCancelDoesNotCountUntilTheNextTry)
{
    this->GiveTheRunItsWork();
    // Cancel stays on the page even when the game went meanwhile; the next Next looks again
    // and goes on without a box.
    this->machine.Checks().gameRunning = true;
    this->Open();
    this->ArriveAtDirectoriesPage();
    wxTEST_DIALOG(ClickNext(*this->wizard),
                  this->Question(this->Boxes().confirmation, wxID_YES),
                  ExpectGameRunning(this->wizard.get(), wxID_CANCEL, &this->machine.Checks()));
    EXPECT_EQ(this->wizard->GetCurrentPage(), this->DirectoriesPage());

    wxTEST_DIALOG(ClickNext(*this->wizard),
                  this->Question(this->Boxes().confirmation, wxID_YES));
    EXPECT_EQ(this->wizard->GetCurrentPage(), this->LogPage());
}

TYPED_TEST(WizardGameRunning, OnlyAConfirmedRunThatChangesFilesAsksAboutTheGame)
{
    this->GiveTheRunItsWork();
    this->machine.Checks().gameRunning = true;
    this->Open();
    this->ArriveAtDirectoriesPage();

    // Going back, an incomplete form and a declined confirmation never get as far as the game.
    ClickBack(*this->wizard);
    EXPECT_NE(this->wizard->GetCurrentPage(), this->DirectoriesPage());
    ClickNext(*this->wizard);
    ASSERT_EQ(this->wizard->GetCurrentPage(), this->DirectoriesPage());

    const wxString docs = this->wizard->m_docsDirText->GetValue();
    this->wizard->m_docsDirText->SetValue("");
    wxTEST_DIALOG(ClickNext(*this->wizard), this->Notice(this->Boxes().formIncomplete));
    this->wizard->m_docsDirText->SetValue(docs);

    wxTEST_DIALOG(ClickNext(*this->wizard), this->Question(this->Boxes().confirmation, wxID_NO));
    EXPECT_EQ(this->wizard->GetCurrentPage(), this->DirectoriesPage());

    // A simulated run changes nothing; it goes on while the game runs.
    this->Open(Simulate);
    this->ArriveAtDirectoriesPage();
    wxTEST_DIALOG(ClickNext(*this->wizard),
                  this->Question(this->Boxes().confirmation, wxID_YES));
    EXPECT_EQ(this->wizard->GetCurrentPage(), this->LogPage());
}

// Another run holds the machine's run lock: a real or simulated run waits for it with Retry and
// Cancel, and goes on once it is let go.
TYPED_TEST(WizardGameRunning, AnotherRunOnTheseFoldersIsWaitedFor)
{
    this->GiveTheRunItsWork();
    // The simulation first: the real run changes what a later one finds.
    for (const InstallFlags flags : {Simulate, InstallFlags{0}})
    {
        SCOPED_TRACE(flags == Simulate ? "simulated" : "real");
        this->Open(flags);
        this->ArriveAtDirectoriesPage();
        TempTree lockTree;
        ProcessRunLock runLock(lockTree / "run.lock");
        velt::platform::ScopedOverride<velt::platform::RunLockPlatform> lockOverride(runLock);
        std::unique_ptr<velt::platform::MachineLock> otherRun = runLock.TryLock();
        ASSERT_NE(otherRun, nullptr);

        wxTEST_DIALOG(ClickNext(*this->wizard),
                      this->Question(this->Boxes().confirmation, wxID_YES),
                      ExpectAnotherRun(this->wizard.get(), wxID_CANCEL));
        EXPECT_EQ(this->wizard->GetCurrentPage(), this->DirectoriesPage());
        EXPECT_EQ(this->ViewSource(), this->viewBefore);

        // Still busy at the first Retry; it ends before the second.
        wxTEST_DIALOG(ClickNext(*this->wizard),
                      this->Question(this->Boxes().confirmation, wxID_YES),
                      ExpectAnotherRun(this->wizard.get(), wxID_OK),
                      ExpectAnotherRun(this->wizard.get(), wxID_OK, [&] { otherRun.reset(); }));
        EXPECT_EQ(this->wizard->GetCurrentPage(), this->LogPage());
        WaitForRunEnd(*this->wizard);
        EXPECT_FALSE(this->LogLines().empty());
    }
}
