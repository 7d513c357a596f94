// The option table in the toolkit's own parser, which the wizard program's application uses.
#pragma once

#include "OptionParser.h"

class wxCmdLineParser;

// Adds the tool's entries after the toolkit's standard ones.
void AddInstallerOptions(wxCmdLineParser& parser);

// The entries of the table that the parser found, with their values.
FoundOptions FoundBy(const wxCmdLineParser& parser);
