// What the benchmark programs share: the toolkit started without its main loop, dialogs
// answered at once, and waiting for the program's events.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/wizard.h>

namespace bench
{

// Answers every modal dialog at once: a wizard's own loop is declined (the benchmark drives the
// wizard shown modeless), a question is answered Yes.
class AnswerEveryDialog : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        if (wxDynamicCast(dialog, wxWizard) != nullptr)
            return wxID_CANCEL;
        if (wxDynamicCast(dialog, wxMessageDialog) != nullptr)
            return wxID_YES;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// Handles the program's events, as its event loop would, until `reached` holds.
inline void DispatchUntil(const std::function<bool()>& reached)
{
    std::unique_ptr<wxEventLoopBase> ownLoop;
    std::optional<wxEventLoopActivator> activation;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop == nullptr)
    {
        ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        activation.emplace(ownLoop.get());
        loop = ownLoop.get();
    }
    while (!reached())
    {
        loop->DispatchTimeout(10);
        wxTheApp->ProcessPendingEvents();
    }
}

// The wizard's run is over when its Cancel button is back.
inline void WaitForRunEnd(wxWizard& wizard)
{
    const wxWindow* cancel = wizard.FindWindow(wxID_CANCEL);
    DispatchUntil([&] { return cancel->IsEnabled(); });
}

inline void Click(wxWindow& button)
{
    wxCommandEvent click(wxEVT_BUTTON, button.GetId());
    click.SetEventObject(&button);
    button.GetEventHandler()->ProcessEvent(click);
}

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

} // namespace bench
