// A run of the engine behind a wizard's log page. The engine works on a thread of its own while
// the page shows its lines as they come, the current step and a progress bar; the wizard's
// buttons wait until the run is over. Afterwards the page offers the log for saving.
#pragma once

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

    // Shows what arrived from the run so far; called on a timer while it runs.
    void ShowProgress();

private:
    void Finish(std::exception_ptr failure);
    void EnableWizard(bool enable);
    void OnCancel(wxWizardEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSave(wxCommandEvent& event);

    wxWizard& m_wizard;
    LogPageControls m_controls;
    std::string m_logFileName;
    LogRelay m_relay;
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
