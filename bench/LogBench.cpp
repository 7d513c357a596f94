// How long an installation log of many lines takes, from opening to closing, in a real view:
// the HTML window that lays out its whole page, and the log page's view that lays out only
// the lines on screen, fed from a run on the engine's thread as the wizards do.
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/html/htmlwin.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/wizard.h>

#include <velt/Installer.h>

#include "BenchSupport.h"
#include "HtmlViewSink.h"
#include "LogPageRun.h"
#include "LogView.h"
#include "PageLayout.h"

namespace
{

// A mix of styles and lengths as an installation of a package writes them.
void WriteLines(InstallLog& log, int count)
{
    for (int line = 0; line < count; ++line)
    {
        switch (line % 4)
        {
        case 0:
            log.Info("Moving \"/games/package/VELT Mod/file", line, ".package\" to \"/docs/Mods/VELT Mod/file",
                     line, ".package\"");
            break;
        case 1: log.Info("Created directory \"/docs/Mods/VELT Mod\""); break;
        case 2: log.Warning("Replacing file \"/docs/VELT/file", line, ".ini\"..."); break;
        default: log.Note("Simulate: std::filesystem::rename"); break;
        }
    }
}

void BM_LogIntoView(benchmark::State& state)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    wxHtmlWindow* view = new wxHtmlWindow(frame, wxID_ANY);
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        view->SetPage(wxString());
        state.ResumeTiming();
        {
            HtmlViewSink sink(*view);
            InstallLog log(sink);
            WriteLines(log, lines);
        }
    }
    state.SetComplexityN(lines);
    frame->Destroy();
}

// A log page as the wizards have it, in a wizard of its own, shown.
class LogPageUnderBench
{
public:
    LogPageUnderBench()
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        velt::wizard::AddLogControls(m_page, sizer, view, m_step, m_progress, m_save);
        velt::wizard::FinishPage(m_page, sizer);
        m_wizard->SetPageSize(wxSize(760, 400));
        run = std::make_unique<velt::wizard::LogPageRun>(
            *m_wizard, velt::wizard::LogPageControls{*view, *m_step, *m_progress, *m_save},
            "bench.html");
        m_wizard->RunWizard(m_page);
        m_wizard->Show();
        m_wizard->Update();
    }
    ~LogPageUnderBench()
    {
        run.reset();
        m_wizard->Destroy();
    }

    // A run that writes `lines` lines, until its end is shown.
    void Run(int lines)
    {
        // As a wizard starts a run that writes no log file: the view keeps the only document.
        run->Start([lines](InstallLog& log) { WriteLines(log, lines); }, {}, LogDocument::NotKept);
        bench::WaitForRunEnd(*m_wizard);
        m_wizard->Update();
    }

    LogView* view = nullptr;
    std::unique_ptr<velt::wizard::LogPageRun> run;

private:
    wxWizard* m_wizard = new wxWizard(nullptr, wxID_ANY, "bench");
    wxWizardPageSimple* m_page = new wxWizardPageSimple(m_wizard);
    wxStaticText* m_step = nullptr;
    wxGauge* m_progress = nullptr;
    wxButton* m_save = nullptr;
};

void BM_LogIntoLogPage(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        // A fresh page each time: the view is never cleared.
        auto page = std::make_unique<LogPageUnderBench>();
        state.ResumeTiming();
        page->Run(lines);
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(lines);
}

// Scrolling a long log by a page and painting what comes into sight.
void BM_RepaintAfterScroll(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    LogPageUnderBench page;
    page.Run(lines);
    LogView& view = *page.view;
    const std::size_t pageRows = view.GetVisibleRowsEnd() - view.GetVisibleRowsBegin();
    std::size_t row = 0;
    for (auto _ : state)
    {
        row = (row + 7 * pageRows) % (view.GetItemCount() - pageRows);
        view.ScrollToRow(row);
        view.Update();
    }
}

// How long the wizard's thread goes without handling an event while a run writes its lines:
// a timer ticks every 10 ms on that thread, and the longest gap between two ticks (or between
// the run's start or end and the nearest tick) is reported. A responsive page keeps it near
// the timer's period.
void BM_LongestPauseOfTheWizardDuringARun(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int lines = static_cast<int>(state.range(0));
    double longestMs = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto page = std::make_unique<LogPageUnderBench>();
        std::vector<Clock::time_point> ticks;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ticks.push_back(Clock::now()); });
        timer.Start(10);
        state.ResumeTiming();
        ticks.push_back(Clock::now());
        page->Run(lines);
        ticks.push_back(Clock::now());
        state.PauseTiming();
        timer.Stop();
        for (std::size_t tick = 1; tick < ticks.size(); ++tick)
            longestMs = std::max(
                longestMs, std::chrono::duration<double, std::milli>(ticks[tick] - ticks[tick - 1])
                               .count());
        page.reset();
        state.ResumeTiming();
    }
    state.counters["longest_pause_ms"] = longestMs;
}

} // namespace

BENCHMARK(BM_LogIntoView)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_LogIntoLogPage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_LongestPauseOfTheWizardDuringARun)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintAfterScroll)->Arg(100000)->Unit(benchmark::kMillisecond);

wxIMPLEMENT_APP_NO_MAIN(bench::BenchApp);

int main(int argc, char** argv)
{
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 2;
    bench::AnswerEveryDialog answers;
    answers.Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    answers.Unregister();
    wxEntryCleanup();
    return 0;
}
