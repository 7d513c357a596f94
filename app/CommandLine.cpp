#include "CommandLine.h"

#include <wx/cmdline.h>

void AddInstallerOptions(wxCmdLineParser& parser)
{
    parser.AddOption("m", "mode", "Choose the mode the installer runs in.",
                     wxCMD_LINE_VAL_STRING, 0);
    parser.AddSwitch("s", "simulate", "Do a simulated run of the (un)installation.", 0);
}

RunChoice ReadCommandLine(const wxCmdLineParser& parser)
{
    RunChoice choice;
    wxString mode;
    if (parser.Found("mode", &mode))
    {
        if (mode == "install")
            choice.mode = RunMode::Install;
        else if (mode == "uninstall")
            choice.mode = RunMode::Uninstall;
    }
    if (parser.Found("simulate"))
        choice.flags = Simulate;
    return choice;
}
