// The log page while the engine runs and after: the wizard keeps handling events, shows the
// run's progress and current step, holds its buttons until the run is over, reports a failing
// run, and saves the log as the document the view received.
#include <cerrno>
#include <fstream>
#include <system_error>
#include <algorithm>
#include <chrono>
#include <iterator>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "LogPageRun.h"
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

using Clock = std::chrono::steady_clock;

Clock::duration LongestGap(const std::vector<Clock::time_point>& ticks)
{
    Clock::duration longest{};
    for (std::size_t tick = 1; tick < ticks.size(); ++tick)
        longest = std::max(longest, ticks[tick] - ticks[tick - 1]);
    return longest;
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

TEST_F(InstallLogPage, ALargeRunLeavesTheWizardResponsiveAndGivesItsButtonsBackAtTheEnd)
{
    constexpr int Files = 5000;
    machine.AddModFiles(Files);
    Open();
    ArriveAtDirectoriesPage();

    std::vector<Clock::time_point> ticks;
    std::vector<ButtonStates> buttons;
    bool closeTried = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ticks.push_back(Clock::now());
        buttons.push_back(Buttons(*wizard));
        // Closing the window while the run goes is refused.
        if (!closeTried && !buttons.back().cancel)
        {
            closeTried = true;
            wizard->Close();
        }
    });
    timer.Start(10);

    // What the machine itself allows: the longest gap between ticks of the idle wizard. On a
    // quiet machine that is about the timer's period; on one shared by much other work, the
    // run cannot be asked to do better than the idle wizard.
    DispatchUntil([&] { return ticks.size() >= 30; });
    const Clock::duration idleGap = LongestGap(ticks);
    ticks.clear();
    buttons.clear();

    // The click returns as soon as the log page shows; the run goes on behind it.
    wxTEST_DIALOG(Click(WizardButton(*wizard, wxID_FORWARD)),
                  Question(Boxes().confirmation, wxID_YES));
    ASSERT_EQ(wizard->GetCurrentPage(), LogPage());
    ASSERT_FALSE(WizardButton(*wizard, wxID_CANCEL).IsEnabled()) << "the run is over already";
    const Clock::time_point started = Clock::now();
    WaitForRunEnd(*wizard);
    const Clock::time_point ended = Clock::now();
    timer.Stop();

    ASSERT_TRUE(closeTried) << "no event was handled while the run went on";
    EXPECT_TRUE(wizard->IsShown());
    std::vector<Clock::time_point> during{started};
    std::copy_if(ticks.begin(), ticks.end(), std::back_inserter(during),
                 [&](Clock::time_point tick) { return tick >= started; });
    during.push_back(ended);
    const Clock::duration allowed =
        std::max<Clock::duration>(std::chrono::milliseconds(100), 2 * idleGap);
    EXPECT_LE(LongestGap(during), allowed)
        << ticks.size() << " ticks in "
        << std::chrono::duration_cast<std::chrono::milliseconds>(ended - started).count()
        << " ms; idle, the longest gap was "
        << std::chrono::duration_cast<std::chrono::milliseconds>(idleGap).count() << " ms";

    // The three buttons go away and come back together.
    for (const ButtonStates& seen : buttons)
    {
        EXPECT_EQ(seen.back, seen.cancel);
        EXPECT_EQ(seen.next, seen.cancel);
    }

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
