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
    m_timer.Start(ShowIntervalMs);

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
    LogBatch batch = m_relay.Take();
    LogView& view = m_controls.view;
    if (batch.opened)
        view.OpenDocument();
    // Room for the whole run's lines once its size is known; a batch that brings more than
    // that is the room it needs.
    if (batch.progress && batch.progress->total != 0 && !m_progressKnown &&
        batch.progress->total <= LogReserveLimit / LogBytesPerProgressUnit)
        view.ReserveForLines(
            std::max(batch.progress->total * LogBytesPerProgressUnit, batch.fragments.size()));
    const std::string_view fragments = batch.fragments;
    std::size_t offset = 0;
    for (const std::uint32_t length : batch.lengths)
    {
        view.AppendLine(fragments.substr(offset, length));
        offset += length;
    }
    if (batch.closed)
        view.CloseDocument();
    view.ShowNewLines();

    if (batch.step)
    {
        const std::string step = PlainTextOfHtml(*batch.step);
        m_controls.step.SetLabelText(wxString::FromUTF8(step.data(), step.size()));
    }


    wxGauge& progress = m_controls.progress;
    if (batch.progress && batch.progress->total != 0)
    {
        m_progressKnown = true;
        const int total = GaugeUnits(batch.progress->total);
        if (progress.GetRange() != total)
            progress.SetRange(total);
        progress.SetValue(std::min(GaugeUnits(batch.progress->done), total));
    }
    else if (m_running && !m_progressKnown)
        progress.Pulse();
    m_relay.Recycle(std::move(batch));
}

void LogPageRun::Finish(std::exception_ptr failure)
{
    m_worker.join();
    m_timer.Stop();
    ShowProgress();
    m_running = false;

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
        SaveLog(m_wizard, m_controls.view.LastDocument(), m_logFileName);
}

} // namespace velt::wizard
