// A run of the engine behind a wizard's log page. The engine works on a thread of its own while
// the page shows its lines as they come, the current step and a progress bar; the wizard's
// buttons wait until the run is over. Afterwards the page offers the log for saving.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <thread>

#include <wx/event.h>
#include <wx/timer.h>

#include <velt/Installer.h>

#include "LogRelay.h"

class LogView;
class wxButton;
class wxCloseEvent;
class wxGauge;
class wxStaticText;
class wxWizard;
class wxWizardEvent;

namespace velt::wizard
{

// The log page's controls.
struct LogPageControls
{
    LogView& view;
    wxStaticText& step;
    wxGauge& progress;
    wxButton& saveButton;
};

class LogPageRun : public wxEvtHandler
{
public:
    // `logFileName` is what "Save Log..." proposes, in the working directory.
    LogPageRun(wxWizard& wizard, LogPageControls controls, std::string logFileName);
    // Waits for a run that is still going.
    ~LogPageRun() override;

    LogPageRun(const LogPageRun&) = delete;
    LogPageRun& operator=(const LogPageRun&) = delete;

    // What the run does, on the engine's thread. It must not touch any window: everything it
    // reports goes into the log it is given.
    using Work = std::function<void(InstallLog& log)>;

    // Starts the work into a new log document in the view. An exception that leaves the work
    // is shown on this thread once the log is closed, as a handler's failure is. `finished`
    // runs on this thread when the run is over and the wizard's buttons are back, before any
    // failure is shown. The view keeps the document; the log the work gets keeps a copy of its
    // own only when the work reads it back (a log file).
    void Start(Work work, std::function<void()> finished = {},
               LogDocument document = LogDocument::Kept);
    bool IsRunning() const { return m_running; }

    // Shows what arrived from the run so far, one slice at a time; called on a timer while it
    // runs. A slice that leaves lines over asks for the next one at once, after the events
    // that wait (a timer, not a queued call: the toolkit handles every queued call before it
    // looks at anything else).
    void ShowProgress();

    // How much one slice takes into the view: lines for about `time`, and never more than
    // `lines` lines or `bytes` bytes of markup (but always one line). A run that writes lines
    // faster than the page takes them in so holds the wizard up for no longer than a slice,
    // whatever the lines' lengths or the machine's speed.
    struct SliceLimits
    {
        std::chrono::milliseconds time{20};
        std::size_t lines = 65536;
        std::size_t bytes = 8 << 20;
    };
    void SetSliceLimits(SliceLimits limits) { m_sliceLimits = limits; }

private:
    // Shows the next slice of the batch in hand, taking a new batch from the relay when that
    // one is done. True when the batch in hand is all shown and was taken in this call.
    bool ShowSlice();
    // The worker is done; the run ends once the page has shown the rest of the log.
    void Finish(std::exception_ptr failure);
    void EndRun();
    void EnableWizard(bool enable);
    void OnCancel(wxWizardEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSave(wxCommandEvent& event);

    wxWizard& m_wizard;
    LogPageControls m_controls;
    std::string m_logFileName;
    LogRelay m_relay;
    // The batch being shown, and the first of its lines not shown yet.
    LogBatch m_batch;
    std::size_t m_nextLine = 0;
    // The number of the batch's first block in the view.
    std::uint32_t m_firstBlock = 0;
    bool m_batchInHand = false;
    std::size_t m_lastBatchLines = 0;
    std::chrono::steady_clock::time_point m_lastShown;
    SliceLimits m_sliceLimits;
    // Set once the worker is done: what comes from the relay then is the rest of the log.
    bool m_ending = false;
    std::exception_ptr m_failure;
    wxTimer m_timer;
    bool m_running = false;
    // Whether this run told how much work it has; until it does, the bar only shows activity.
    bool m_progressKnown = false;
    // Back comes back only where the wizard had it.
    bool m_backWasEnabled = true;
    std::function<void()> m_finished;
    std::thread m_worker;
};

} // namespace velt::wizard
