// The tool's command-line entries, in the order the usage lists them. The wizard program's
// parser (the toolkit's) and the console program's own parser are both built from this table,
// so the two take the same command lines and print the same usage.
#pragma once

#include <array>
#include <string_view>

enum class OptionKind
{
    // Present or not.
    Switch,
    // Takes a text value, as "--name value", "--name=value" or "-xvalue".
    Option,
    // A line of its own in the usage's list; no name.
    UsageText,
};

struct OptionEntry
{
    OptionKind kind;
    // Either may be empty, not both (except for usage text).
    std::string_view shortName;
    std::string_view longName;
    std::string_view description;
    // Asks for the usage: the parse stops there.
    bool help = false;
};

// The toolkit's own standard entries, which it puts before the application's. The console
// parser has no toolkit to add them, so it adds them itself, with the toolkit's texts.
inline constexpr std::array StandardOptions{
    OptionEntry{OptionKind::Switch, "h", "help", "show this help message", true},
    OptionEntry{OptionKind::Switch, "", "verbose", "generate verbose log messages"},
};

// The tool's own entries: "mode" and "simulate" first, then the entries of scripted runs and
// "version".
inline constexpr std::array InstallerOptions{
    OptionEntry{OptionKind::Option, "m", "mode", "Choose the mode the installer runs in."},
    OptionEntry{OptionKind::UsageText, "", "",
                "        Modes: install, uninstall, or check (a report on the installation that "
                "changes nothing)."},
    OptionEntry{OptionKind::Switch, "s", "simulate", "Do a simulated run of the (un)installation."},
    OptionEntry{OptionKind::Switch, "", "headless",
                "Run without a window: the log goes to the standard output (needs --mode)."},
    OptionEntry{OptionKind::Option, "", "game-dir", "Use this Sims 4 installation directory."},
    OptionEntry{OptionKind::Option, "", "docs-dir", "Use this Sims 4 documents directory."},
    OptionEntry{OptionKind::Option, "", "package-dir",
                "Take the VELT package from this folder (d3d11.dll, VELT, VELT Mod)."},
    OptionEntry{OptionKind::Switch, "", "force",
                "Go on with a directory that does not look right or without Direct3D 11 "
                "(with --headless)."},
    OptionEntry{OptionKind::Switch, "", "keep-options",
                "Leave the game's Options.ini alone (with --headless)."},
    OptionEntry{OptionKind::Switch, "", "fix",
                "Fix what the check finds that can be fixed (with --headless --mode check)."},
    OptionEntry{OptionKind::Option, "", "log", "Also write the log of the run to this file."},
    OptionEntry{OptionKind::Switch, "", "version", "Show the version of the installer."},
};
