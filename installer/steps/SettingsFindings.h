// What the game's own settings mean for VELT: its DirectX 9 mode, custom content switched off,
// script mods switched off. The check of an installation reports every finding; an
// installation warns about the problems before it says it is complete.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "velt/Installer.h"

namespace velt::detail
{

struct SettingsFinding
{
    enum class Setting
    {
        // The options file as a whole: missing or unreadable.
        File,
        DirectX9,
        Mods,
        ScriptMods,
    };
    enum class Verdict
    {
        // Suits VELT.
        Fine,
        // The file does not say; the game's default applies.
        Unknown,
        // Keeps VELT from working; the text says what to do.
        Problem,
    };
    Setting setting;
    Verdict verdict;
    std::string text;
};

// The findings of the options file `optionsFile`, in the order DirectX 9 mode, mods, script
// mods. `holdsScriptMod` says whether VELT's mod folder holds a .ts4script file: only then do
// script mods matter. A file that is missing or cannot be read gives one finding of its own.
std::vector<SettingsFinding> GameSettingsFindings(const std::filesystem::path& optionsFile,
                                                  bool holdsScriptMod);

// For the end of an installation: a Warning with its fix for each setting that keeps VELT from
// working, as the game will find them when it starts. A simulated run looks at the package's
// mod folder, which it would have installed, and leaves out the DirectX 9 mode when it would
// have switched it off. Writes nothing when every setting suits VELT; never throws.
void WarnAboutGameSettings(const std::filesystem::path& documentsDir, InstallFlags flags,
                           InstallLog& log);

} // namespace velt::detail
