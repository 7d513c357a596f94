// The "What's Up?" question asked when the command line names no mode.
#pragma once

#include "RunChoice.h"

// Shows the prompt modally: "Install" selects install, "Uninstall" uninstall, and "Cancel",
// Esc or closing the box selects nothing.
RunMode AskForMode();
