// The tool's own command-line entries and how a parsed command line settles a run.
#pragma once

#include "RunChoice.h"

class wxCmdLineParser;

// Adds the "mode" option and the "simulate" switch after the toolkit's standard entries.
void AddInstallerOptions(wxCmdLineParser& parser);

// The mode named by the "mode" option ("install" or "uninstall", whole and case-sensitive;
// anything else or nothing selects no mode) and Simulate when the "simulate" switch is there.
RunChoice ReadCommandLine(const wxCmdLineParser& parser);
