// The log page while the engine runs and after: the wizard keeps handling events, shows the
// run's progress and current step, holds its buttons until the run is over, reports a failing
// run, and saves the log as the document the view received.
#include <cerrno>
#include <fstream>
#include <system_error>
#include <atomic>
#include <chrono>
#include <optional>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "LogPageRun.h"
#include "platform/testing/ChangeGate.h"
#include "PageLayout.h"
#include "SaveChooser.h"
#include "WizardFixture.h"

namespace fs = std::filesystem;

namespace
{

struct ButtonStates
{
    bool back;
    bool next;
    bool cancel;
};

ButtonStates Buttons(wxWizard& wizard)
{
    return {WizardButton(wizard, wxID_BACKWARD).IsEnabled(),
            WizardButton(wizard, wxID_FORWARD).IsEnabled(),
            WizardButton(wizard, wxID_CANCEL).IsEnabled()};
}


template <typename Side>
class WizardLogPage : public WizardTest<Side>
{
protected:
    static constexpr bool Installing = std::is_same_v<Side, InstallSide>;
    static std::string LogFileName()
    {
        return Installing ? "VELT-install-log.html" : "VELT-uninstall-log.html";
    }
    // A run of the wizard that goes to its end and changes the machine, unless simulated.
    void RunToTheEnd(InstallFlags flags)
    {
        if (!Installing)
            this->machine.InstallVelt();
        this->Open(flags);
        this->ArriveAtDirectoriesPage();
        this->RunWith(this->machine.InstallDir(), this->machine.DocumentsDir());
    }
    ExpectSaveChooser SaveChooser(std::optional<fs::path> choice) const
    {
        return ExpectSaveChooser(this->wizard.get(), LogFileName(), this->machine.PackageDir(),
                                 std::move(choice));
    }
};

} // namespace

TYPED_TEST_SUITE(WizardLogPage, BothWizards, SideNames);

TYPED_TEST(WizardLogPage, SavedLogIsTheDocumentTheViewReceivedForARealAndASimulatedRun)
{
    for (const InstallFlags flags : {Simulate, InstallFlags{0}})
    {
        SCOPED_TRACE(flags == Simulate ? "simulated" : "real");
        this->RunToTheEnd(flags);
        const LogView& view = *this->wizard->m_logView;
        const std::string received(view.LastDocument());
        ASSERT_EQ(received, view.Source()) << "one run, one document";
        ASSERT_EQ(ParseLogSource(received), this->LogLines());

        const fs::path saved = this->machine.Tree() / (flags == Simulate ? "simulated.html" : "real.html");
        wxTEST_DIALOG(Click(*this->wizard->m_saveLogButton), this->SaveChooser(saved));
        EXPECT_EQ(ReadFileBytes(saved), received);

        // Saving again over the same file replaces it (the chooser asked about that).
        WriteFileBytes(saved, std::string(received.size() * 2, 'x'));
        wxTEST_DIALOG(Click(*this->wizard->m_saveLogButton), this->SaveChooser(saved));
        EXPECT_EQ(ReadFileBytes(saved), received);
    }
}

TYPED_TEST(WizardLogPage, SaveIsOfferedOnlyAfterARunAndACancelledChooserWritesNothing)
{
    this->GiveTheRunItsWork();
    this->Open(Simulate);
    EXPECT_FALSE(this->wizard->m_saveLogButton->IsEnabled());
    this->ArriveAtDirectoriesPage();
    this->RunWith(this->machine.InstallDir(), this->machine.DocumentsDir());
    ASSERT_TRUE(this->wizard->m_saveLogButton->IsEnabled());

    const auto before = SnapshotTree(this->machine.Tree().Root());
    wxTEST_DIALOG(Click(*this->wizard->m_saveLogButton), this->SaveChooser(std::nullopt));
    EXPECT_EQ(SnapshotTree(this->machine.Tree().Root()), before);
}

TYPED_TEST(WizardLogPage, AFileThatCannotBeWrittenIsReportedAndTheLogStays)
{
    this->GiveTheRunItsWork();
    this->Open(Simulate);
    this->ArriveAtDirectoriesPage();
    this->RunWith(this->machine.InstallDir(), this->machine.DocumentsDir());
    const std::string source = this->wizard->m_logView->Source();

    // A folder where the file would go.
    const fs::path unwritable = this->machine.Tree().MakeDir("taken.html");
    // The reason is the system's own: "Is a directory" on Linux, "Permission denied" on Windows.
    errno = 0;
    EXPECT_FALSE(std::ofstream(unwritable, std::ios::binary).is_open());
    const std::string reason = std::generic_category().message(errno);
    wxTEST_DIALOG(Click(*this->wizard->m_saveLogButton), this->SaveChooser(unwritable),
                  ExpectBox("Save Log",
                            "The log could not be saved to \"" + PathText(unwritable) +
                                "\".\n\n" + reason,
                            wxOK | wxICON_ERROR, wxID_OK));
    EXPECT_TRUE(fs::is_empty(unwritable));
    EXPECT_EQ(this->wizard->m_logView->Source(), source);
    EXPECT_TRUE(this->wizard->m_saveLogButton->IsEnabled());
}

class InstallLogPage : public WizardTest<InstallSide>
{
};

// Holds the engine's thread at one change of the file system until the wizard's thread has
// handled an event that was posted after the run began: the run can only go on once the wizard
// answered in the middle of it. How quickly it answers is for the benchmarks to measure.
class MidRunGate : public velt::platform::ChangeGate
{
public:
    explicit MidRunGate(std::size_t holdAt) : m_holdAt(holdAt) {}

    // Called on the wizard's thread by the event the test posted.
    void WizardAnswered() { m_answered.set_value(); }
    bool Held() const { return m_held; }
    bool AnswerCame() const { return m_answerCame; }

    void BeforeChange(velt::platform::ChangeKind, const fs::path&, const fs::path&) override
    {
        if (++m_changes != m_holdAt)
            return;
        m_held = true;
        // Not a measure of speed: only a guard against a wizard that never answers, so the
        // test fails instead of hanging.
        m_answerCame = m_answer.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
    }

private:
    std::size_t m_holdAt;
    std::size_t m_changes = 0;
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_answerCame{false};
    std::promise<void> m_answered;
    std::future<void> m_answer = m_answered.get_future();
    velt::platform::ScopedOverride<velt::platform::ChangeGate> m_override{*this};
};

TEST_F(InstallLogPage, ALargeRunLeavesTheWizardResponsiveAndGivesItsButtonsBackAtTheEnd)
{
    constexpr int Files = 5000;
    machine.AddModFiles(Files);
    Open();
    ArriveAtDirectoriesPage();

    // Held halfway through the files' moves.
    MidRunGate gate(Files / 2);
    std::optional<ButtonStates> duringRun;
    bool closeRefused = false;

    // The click returns as soon as the log page shows; the run goes on behind it.
    wxTEST_DIALOG(Click(WizardButton(*wizard, wxID_FORWARD)),
                  Question(Boxes().confirmation, wxID_YES));
    ASSERT_EQ(wizard->GetCurrentPage(), LogPage());
    ASSERT_FALSE(WizardButton(*wizard, wxID_CANCEL).IsEnabled()) << "the run is over already";
    wizard->CallAfter([&] {
        duringRun = Buttons(*wizard);
        // Closing the window while the run goes is refused.
        wizard->Close();
        closeRefused = wizard->IsShown();
        gate.WizardAnswered();
    });
    WaitForRunEnd(*wizard);

    ASSERT_TRUE(gate.Held()) << "the run never reached the change it is held at";
    ASSERT_TRUE(gate.AnswerCame()) << "the wizard handled no event while the run went on";
    ASSERT_TRUE(duringRun);
    EXPECT_TRUE(closeRefused);
    EXPECT_FALSE(duringRun->back || duringRun->next || duringRun->cancel)
        << "the three buttons go away together while the run goes";

    const ButtonStates after = Buttons(*wizard);
    EXPECT_TRUE(after.back && after.next && after.cancel);
    EXPECT_EQ(NextButtonLabel(*wizard), "&Finish");
    EXPECT_EQ(wizard->GetDefaultItem(), &WizardButton(*wizard, wxID_FORWARD));
    EXPECT_EQ(wizard->m_logProgress->GetValue(), wizard->m_logProgress->GetRange());

    const std::vector<LogLine> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), InfoLine("Installation complete. Looks like everything worked ok."));
    EXPECT_EQ(wizard->m_logView->GetItemCount(), lines.size());
    EXPECT_TRUE(wizard->m_logView->IsRowVisible(lines.size() - 1));
    EXPECT_EQ(wizard->m_logStep->GetLabelText().utf8_string(), lines.back().text);
    EXPECT_TRUE(fs::exists(machine.DocumentsDir() / "Mods" / "VELT Mod" / "part49" / "file4999.package"));
}

// The page's run driven by a stand-in for the engine, in a wizard of its own.
class LogPageRunTest : public testing::Test
{
protected:
    LogPageRunTest()
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        velt::wizard::AddLogControls(page, sizer, view, step, progress, save);
        velt::wizard::FinishPage(page, sizer);
        run = std::make_unique<velt::wizard::LogPageRun>(
            *wizard, velt::wizard::LogPageControls{*view, *step, *progress, *save}, "run.html");
        wxTEST_DIALOG(wizard->RunWizard(page), ExpectWizardLoop());
        wizard->Show();
    }
    ~LogPageRunTest() override
    {
        run.reset();
        wizard->Destroy();
    }

    // The wizard's modal loop, answered at once so that the test can drive it.
    class ExpectWizardLoop : public wxExpectModalBase<wxWizard, ExpectWizardLoop>
    {
    protected:
        int OnInvoked(wxWizard*) const override { return wxID_CANCEL; }
    };

    wxWizard* wizard = new wxWizard(nullptr, wxID_ANY, "run");
    wxWizardPageSimple* page = new wxWizardPageSimple(wizard);
    LogView* view = nullptr;
    wxStaticText* step = nullptr;
    wxGauge* progress = nullptr;
    wxButton* save = nullptr;
    std::unique_ptr<velt::wizard::LogPageRun> run;
};

TEST_F(LogPageRunTest, ShowsTheStepAndProgressWhileTheRunGoesAndFillsTheBarWhenItEnds)
{
    std::promise<void> goOn;
    std::shared_future<void> mayGoOn = goOn.get_future().share();
    std::string document;
    run->Start([&, mayGoOn](InstallLog& log) {
        log.SetProgressTotal(4);
        log.Info("Moving &quot;a&amp;b&quot;...");
        log.Warning("not a step");
        log.AdvanceProgress();
        mayGoOn.wait();
        log.Info("Done.");
        document = log.Document();
    });

    DispatchUntil([&] { return progress->GetValue() == 1; });
    EXPECT_EQ(progress->GetRange(), 4);
    EXPECT_EQ(step->GetLabelText().utf8_string(), "Moving \"a&b\"...");
    EXPECT_EQ(view->GetItemCount(), 2u);
    EXPECT_TRUE(run->IsRunning());
    EXPECT_FALSE(save->IsEnabled());
    const ButtonStates during = Buttons(*wizard);
    EXPECT_FALSE(during.back || during.next || during.cancel);

    goOn.set_value();
    WaitForRunEnd(*wizard);
    EXPECT_FALSE(run->IsRunning());
    // Only one of four units was reported done: the bar is full because the run is over.
    EXPECT_EQ(progress->GetValue(), 4);
    EXPECT_EQ(step->GetLabelText().utf8_string(), "Done.");
    EXPECT_TRUE(save->IsEnabled());
    // The view received the document the log wrote, closed.
    EXPECT_EQ(view->LastDocument(), document + "</body></html>\n");
    EXPECT_EQ(ParseLogSource(document + "</body></html>\n"),
              (std::vector<LogLine>{InfoLine("Moving &quot;a&amp;b&quot;..."),
                                    WarningLine("not a step"), InfoLine("Done.")}));
}

TEST_F(LogPageRunTest, AFailureIsShownAfterTheLogClosedAndTheWizardComesBack)
{
    auto failingRun = [&] {
        run->Start([](InstallLog& log) {
            log.Info("Working...");
            throw InstallError("Unable to remove file: file doesn't exist");
        });
        WaitForRunEnd(*wizard);
    };
    // Shown while the run's end is handled: the document is closed by then.
    wxTEST_DIALOG(failingRun(),
        ExpectBox("Error", "Unable to remove file: file doesn't exist", wxOK | wxICON_ERROR,
                  wxID_OK));
    EXPECT_EQ(view->LastDocument(), "<html><body>\n"
                                    "<font face=\"Courier New\">Working...</font><br />\n"
                                    "</body></html>\n");
    const ButtonStates after = Buttons(*wizard);
    EXPECT_TRUE(after.back == false && after.next && after.cancel)
        << "Back stays off on a wizard's only page";
}

TEST_F(LogPageRunTest, ARunWithoutATotalShowsActivityAndEndsFull)
{
    run->Start([](InstallLog& log) { log.Info("One step."); });
    WaitForRunEnd(*wizard);
    EXPECT_EQ(progress->GetValue(), progress->GetRange());
    EXPECT_EQ(step->GetLabelText().utf8_string(), "One step.");
    EXPECT_EQ(view->GetItemCount(), 1u);
}

// Lines that arrive faster than the page takes them in are taken in a slice at a time, with
// the wizard's events handled between slices, and every line arrives in its order.
TEST_F(LogPageRunTest, TakesLinesInSlicesOfAtMostItsLimitsAndLosesNone)
{
    struct Case
    {
        std::size_t lineLength;
        std::size_t lineLimit;
        std::size_t byteLimit;
        // Lines in each slice until the last.
        std::size_t perSlice;
    };
    const Case cases[] = {
        {10, 100, 1 << 20, 100},   // the line limit
        {1000, 1000, 2500, 3},     // the byte limit: the line that reaches it is the last
        {10000, 1000, 2500, 1},    // a line longer than the byte limit still goes in whole
        {300000, 1000, 1 << 20, 4}, // a batch kept in several blocks of the view
    };
    std::vector<std::string> expected;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lineLength);
        run->SetSliceLimits({std::chrono::hours(1), c.lineLimit, c.byteLimit});
        const std::size_t before = view->LineCount();
        const std::size_t lines = 3 * c.perSlice + 1;
        std::promise<void> written;
        std::promise<void> goOn;
        std::shared_future<void> mayGoOn = goOn.get_future().share();
        std::vector<std::string> texts;
        for (std::size_t line = 0; line < lines; ++line)
            texts.push_back(std::to_string(line) + std::string(c.lineLength, 'x'));
        run->Start([&, texts, mayGoOn](InstallLog& log) {
            for (const std::string& text : texts)
                log.Info(text);
            written.set_value();
            mayGoOn.wait();
        });
        // Everything is in the relay before the page first looks: it arrives as one batch.
        written.get_future().wait();
        for (std::size_t slice = 1; slice <= 3; ++slice)
        {
            DispatchUntil([&] { return view->LineCount() > before + (slice - 1) * c.perSlice; });
            EXPECT_EQ(view->LineCount(), before + slice * c.perSlice) << "slice " << slice;
        }
        goOn.set_value();
        WaitForRunEnd(*wizard);
        EXPECT_EQ(view->LineCount(), before + lines);
        expected.insert(expected.end(), texts.begin(), texts.end());
    }
    std::vector<std::string> shown;
    for (const LogLine& line : ParseLogSource(view->Source()))
        shown.push_back(line.text);
    EXPECT_EQ(shown, expected);
}
