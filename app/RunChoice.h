// What a run of the tool does, as the command line or the user settles it.
#pragma once

#include <velt/Installer.h>

enum class RunMode
{
    None,
    Install,
    Uninstall,
    // A look at an installation that changes nothing.
    Check,
};

struct RunChoice
{
    RunMode mode = RunMode::None;
    InstallFlags flags = 0;

    bool operator==(const RunChoice&) const = default;
};
