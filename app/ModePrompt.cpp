/*
 * Asks with a modal box, without a parent window, whose Yes and No buttons are relabelled; the
 * switch therefore tests wxID_YES and wxID_NO.
 */
#include "ModePrompt.h"

#include <wx/msgdlg.h>

RunMode AskForMode()
{
    wxMessageDialog prompt(nullptr, "Welcome to the VELT installation tool. What are we doing today?",
                           "What's Up?", wxYES_NO | wxCANCEL | wxCENTRE);
    prompt.SetYesNoCancelLabels("Install", "Uninstall", "Cancel");
    switch (prompt.ShowModal())
    {
    case wxID_YES:
        return RunMode::Install;
    case wxID_NO:
        return RunMode::Uninstall;
    default:
        return RunMode::None;
    }
}
