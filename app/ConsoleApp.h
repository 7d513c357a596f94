// The application object of a run without any window: "--version" and "--headless". It is a
// console application, so the toolkit starts without a display; the run happens in OnRun and
// its exit status is the process's.
#pragma once

#include <optional>

#include <wx/app.h>

#include "HeadlessRun.h"

class ConsoleApp : public wxAppConsole
{
public:
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    // Help and errors end the run with their own status instead of failing start-up, which
    // would always end with the toolkit's 255.
    bool OnCmdLineHelp(wxCmdLineParser& parser) override;
    bool OnCmdLineError(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    int OnRun() override;

    // The process's exit status as settled so far.
    int Status() const { return m_status; }

private:
    // A command line that the parser accepted but that asks for something impossible.
    void RejectCommandLine(wxCmdLineParser& parser, const wxString& message,
                           int status = HeadlessCommandLineError);
    bool Headless() const;

    int m_status = 0;
    std::optional<HeadlessRequest> m_request;
};

// Makes the toolkit's start-up create a ConsoleApp instead of the windowed application.
void UseConsoleApp();
