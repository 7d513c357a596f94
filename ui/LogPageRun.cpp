#include "LogPageRun.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/wizard.h>

#include "HandlerFailure.h"
#include "HtmlText.h"
#include "LogView.h"
#include "SaveLog.h"
#include "ThreadPriority.h"

namespace velt::wizard
{

namespace
{

// How often the page takes in what the run wrote: often enough to look alive, seldom enough
// that showing the lines costs the run nothing to speak of, however fast they come.
constexpr int ShowIntervalMs = 100;
// The next slice of lines that arrived together.
constexpr int NextSliceMs = 1;
// While the run writes many lines (a batch of FastRunLines or more), the page takes them in
// more often, so that they wait in the relay's memory for less time.
constexpr int FastRunIntervalMs = 10;
constexpr std::size_t FastRunLines = 1024;

// The gauge counts in int.
int GaugeUnits(std::size_t units)
{
    constexpr std::size_t most = static_cast<std::size_t>(std::numeric_limits<int>::max());
    return static_cast<int>(std::min(units, most));
}

} // namespace

LogPageRun::LogPageRun(wxWizard& wizard, LogPageControls controls, std::string logFileName)
    : m_wizard(wizard), m_controls(controls), m_logFileName(std::move(logFileName)), m_timer(this)
{
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowProgress(); });
    m_wizard.Bind(wxEVT_WIZARD_CANCEL, &LogPageRun::OnCancel, this);
    m_wizard.Bind(wxEVT_CLOSE_WINDOW, &LogPageRun::OnClose, this);
    m_controls.saveButton.Bind(wxEVT_BUTTON, &LogPageRun::OnSave, this);
    // Nothing to save before the first run.
    m_controls.saveButton.Disable();
}

LogPageRun::~LogPageRun()
{
    if (m_worker.joinable())
        m_worker.join();
    m_wizard.Unbind(wxEVT_WIZARD_CANCEL, &LogPageRun::OnCancel, this);
    m_wizard.Unbind(wxEVT_CLOSE_WINDOW, &LogPageRun::OnClose, this);
    m_controls.saveButton.Unbind(wxEVT_BUTTON, &LogPageRun::OnSave, this);
}

void LogPageRun::Start(Work work, std::function<void()> finished, LogDocument document)
{
    if (m_running)
        return;
    m_running = true;
    m_finished = std::move(finished);
    m_progressKnown = false;
    EnableWizard(false);
    m_controls.saveButton.Disable();
    m_controls.step.SetLabelText(wxString());
    m_controls.progress.SetRange(1);
    m_controls.progress.SetValue(0);
    m_timer.StartOnce(ShowIntervalMs);

    m_worker = std::thread([this, work = std::move(work), document] {
        std::exception_ptr failure;
        LowerThisThreadsPriority();
        {
            InstallLog log(m_relay, document);
            try
            {
                work(log);
            }
            catch (...)
            {
                failure = std::current_exception();
            }
            // The log closes here, so the document is whole before the failure is shown.
        }
        CallAfter([this, failure] { Finish(failure); });
    });
}

void LogPageRun::ShowProgress()
{
    const bool wholeBatchTaken = ShowSlice();
    if (m_ending && wholeBatchTaken)
    {
        EndRun();
        return;
    }
    if (!m_running)
        return;
    int interval = ShowIntervalMs;
    if (m_batchInHand || m_ending)
        interval = NextSliceMs;
    else if (m_lastBatchLines >= FastRunLines)
        interval = FastRunIntervalMs;
    m_timer.StartOnce(interval);
    if (!m_progressKnown)
        m_controls.progress.Pulse();
}

bool LogPageRun::ShowSlice()
{
    LogView& view = m_controls.view;
    bool taken = false;
    if (!m_batchInHand)
    {
        m_batch = m_relay.Take();
        m_nextLine = 0;
        m_batchInHand = true;
        taken = true;
        if (m_batch.opened)
            view.OpenDocument();
        // The view keeps the blocks the lines were written into; the lines join it by slices.
        m_firstBlock = view.AdoptBlocks(std::move(m_batch.fragments));
    }

    const std::size_t lineEnd =
        std::min(m_batch.lines.size(), m_nextLine + std::max<std::size_t>(m_sliceLimits.lines, 1));
    const auto timeEnd = std::chrono::steady_clock::now() + m_sliceLimits.time;
    // At least one line a slice, however long it is; the clock is read every so many lines.
    constexpr std::size_t LinesBetweenClockReads = 256;
    std::size_t bytes = 0;
    for (std::size_t count = 1; m_nextLine < lineEnd; ++count)
    {
        const TextBlocks::Span& line = m_batch.lines[m_nextLine++];
        view.AppendLineAt({m_firstBlock + line.place.block, line.place.offset}, line.length);
        bytes += line.length;
        if (bytes >= m_sliceLimits.bytes ||
            (count % LinesBetweenClockReads == 0 && std::chrono::steady_clock::now() >= timeEnd))
            break;
    }

    if (m_nextLine < m_batch.lines.size())
    {
        // Lines taken in are shown as often as a run's are, not after every slice: showing
        // them lays out and paints the lines in sight.
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastShown >= std::chrono::milliseconds(ShowIntervalMs))
        {
            view.ShowNewLines();
            m_lastShown = now;
        }
        return false;
    }
    // The whole batch is shown: its end, its step and its progress with it.
    if (m_batch.closed)
        view.CloseDocument();
    view.ShowNewLines();
    m_lastShown = std::chrono::steady_clock::now();
    if (m_batch.step)
    {
        const std::string step = PlainTextOfHtml(*m_batch.step);
        m_controls.step.SetLabelText(wxString::FromUTF8(step.data(), step.size()));
    }
    wxGauge& progress = m_controls.progress;
    if (m_batch.progress && m_batch.progress->total != 0)
    {
        m_progressKnown = true;
        const int total = GaugeUnits(m_batch.progress->total);
        if (progress.GetRange() != total)
            progress.SetRange(total);
        progress.SetValue(std::min(GaugeUnits(m_batch.progress->done), total));
    }
    m_lastBatchLines = m_batch.lines.size();
    m_relay.Recycle(std::exchange(m_batch, LogBatch{}));
    m_batchInHand = false;
    return taken;
}

void LogPageRun::Finish(std::exception_ptr failure)
{
    if (m_worker.joinable())
        m_worker.join();
    m_ending = true;
    m_failure = failure;
    m_timer.Stop();
    ShowProgress();
}

void LogPageRun::EndRun()
{
    m_timer.Stop();
    m_ending = false;
    m_running = false;
    const std::exception_ptr failure = std::exchange(m_failure, nullptr);

    // The run is over, whichever way it ended.
    wxGauge& progress = m_controls.progress;
    progress.SetValue(progress.GetRange());
    m_controls.view.ScrollToEnd();
    m_controls.saveButton.Enable();
    EnableWizard(true);
    if (m_finished)
        RunReportingFailure(std::exchange(m_finished, nullptr));

    if (failure)
        RunReportingFailure([&] { std::rethrow_exception(failure); });
}

void LogPageRun::EnableWizard(bool enable)
{
    wxWindow* back = m_wizard.FindWindow(wxID_BACKWARD);
    if (back != nullptr)
    {
        if (!enable)
            m_backWasEnabled = back->IsEnabled();
        back->Enable(enable && m_backWasEnabled);
    }
    for (const wxWindowID id : {wxID_FORWARD, wxID_CANCEL})
    {
        if (wxWindow* button = m_wizard.FindWindow(id))
            button->Enable(enable);
    }
    if (!enable)
        return;
    if (auto* finish = wxDynamicCast(m_wizard.FindWindow(wxID_FORWARD), wxButton))
    {
        finish->SetDefault();
        finish->SetFocus();
    }
}

void LogPageRun::OnCancel(wxWizardEvent& event)
{
    if (m_running)
        event.Veto();
    else
        event.Skip();
}

void LogPageRun::OnClose(wxCloseEvent& event)
{
    if (m_running && event.CanVeto())
        event.Veto();
    else
        event.Skip();
}

void LogPageRun::OnSave(wxCommandEvent&)
{
    if (!m_running)
        SaveLog(m_wizard, m_controls.view.LastDocumentPieces(), m_logFileName);
}

} // namespace velt::wizard
