/*
 * Turns the text of the game's options file into verdicts on three settings, each with a message
 * ready for the log. GameSettingsFindings reads the file once and hands the value of each key, or
 * nothing when the key is absent, to one helper per setting; a file that is missing or unreadable
 * ends there with a single finding. WarnAboutGameSettings picks the folders of a real or simulated
 * installation, asks for the findings and logs the problems alone. Values are compared as text, so
 * anything but a plain 0 or 1 ends as unknown, except where script mods do not matter.
 */
#include "steps/SettingsFindings.h"

#include <exception>
#include <optional>
#include <string_view>

#include "log/Utf8Text.h"
#include "platform/FileSystemPlatform.h"
#include "steps/ModFolderContents.h"
#include "steps/OptionsValues.h"

namespace fs = std::filesystem;

namespace velt::detail
{

namespace
{

using Setting = SettingsFinding::Setting;
using Verdict = SettingsFinding::Verdict;

// Longer values are cut for the log: the game writes one or two characters.
constexpr std::size_t ShownValueLength = 32;

// A value from the file as a log line may hold it: cut short, valid UTF-8, no markup.
std::string Shown(std::string_view value)
{
    // The cut counts bytes and may split a character, so ValidUtf8 runs after it. Escaping comes
    // last, as a cut through escaped text could leave half an entity. A value of 40 plain letters
    // shows as its first 32 and three dots.
    std::string shown = ValidUtf8(value.substr(0, ShownValueLength));
    if (value.size() > ShownValueLength)
        shown += "...";
    return EscapeHtml(shown);
}

// The file name goes into the text as it is, because GameSettingsFindings has already put it
// through LogPath; the value comes raw from the file and needs Shown.
SettingsFinding DirectX9Finding(const std::optional<std::string>& value, const std::string& file)
{
    if (!value)
        return {Setting::DirectX9, Verdict::Unknown,
                "Whether the game runs in its DirectX 9 mode is unknown: Options.ini holds no "
                "forcedx9 line, so the game's default applies."};
    if (*value == "0")
        return {Setting::DirectX9, Verdict::Fine,
                "The game runs in its DirectX 11 mode (forcedx9 = 0), which VELT needs."};
    if (*value == "1")
        return {Setting::DirectX9, Verdict::Problem,
                "The game runs in its DirectX 9 mode (forcedx9 = 1 in \"" + file +
                    "\"), in which VELT does nothing. With the game closed, set forcedx9 = 0 in "
                    "that file, or install VELT again with \"Modify Sims 4 Configuration?\" "
                    "ticked."};
    return {Setting::DirectX9, Verdict::Unknown,
            "Whether the game runs in its DirectX 9 mode is unknown: forcedx9 is \"" +
                Shown(*value) + "\" in Options.ini, a value the game does not write."};
}

// The key says disabled, so 0 is the good value here, the reverse of scriptmodsenabled below.
SettingsFinding ModsFinding(const std::optional<std::string>& value)
{
    if (!value)
        return {Setting::Mods, Verdict::Unknown,
                "Whether the game loads mods is unknown: Options.ini holds no modsdisabled "
                "line, so the game's default applies. VELT needs \"Enable Custom Content and "
                "Mods\" ticked in Game Options, Other."};
    if (*value == "0")
        return {Setting::Mods, Verdict::Fine,
                "The game loads custom content and mods (modsdisabled = 0)."};
    if (*value == "1")
        return {Setting::Mods, Verdict::Problem,
                "The game has custom content and mods switched off (modsdisabled = 1 in "
                "Options.ini), so it loads nothing from Mods, VELT Mod included; the game does "
                "this on its own after an update. In the game, tick \"Enable Custom Content and "
                "Mods\" in Game Options, Other, then restart the game."};
    return {Setting::Mods, Verdict::Unknown,
            "Whether the game loads mods is unknown: modsdisabled is \"" + Shown(*value) +
                "\" in Options.ini, a value the game does not write."};
}

// The order of the tests carries the logic. A value of 1 is fine whatever the folder holds; after
// that, a folder without a script mod makes any other value fine, a missing line included. From
// there on a script mod is known to be present. So a 0 gives Fine when holdsScriptMod is false and
// Problem when it is true.
SettingsFinding ScriptModsFinding(const std::optional<std::string>& value, bool holdsScriptMod)
{
    if (value && *value == "1")
        return {Setting::ScriptMods, Verdict::Fine,
                "The game runs script mods (scriptmodsenabled = 1)."};
    if (!holdsScriptMod)
        return {Setting::ScriptMods, Verdict::Fine,
                "VELT Mod holds no script mod, so whether the game runs script mods does not "
                "matter."};
    if (!value)
        return {Setting::ScriptMods, Verdict::Unknown,
                "Whether the game runs script mods is unknown: Options.ini holds no "
                "scriptmodsenabled line, so the game's default applies. VELT Mod holds a script "
                "mod, which needs \"Script Mods Allowed\" ticked in Game Options, Other."};
    if (*value == "0")
        return {Setting::ScriptMods, Verdict::Problem,
                "The game has script mods switched off (scriptmodsenabled = 0 in Options.ini), "
                "and VELT Mod holds a script mod, which the game then never runs. In the game, "
                "tick \"Script Mods Allowed\" in Game Options, Other, then restart the game."};
    return {Setting::ScriptMods, Verdict::Unknown,
            "Whether the game runs script mods is unknown: scriptmodsenabled is \"" +
                Shown(*value) + "\" in Options.ini, a value the game does not write."};
}

// Whether the mod folder holds a script mod; a folder that cannot be walked holds none that
// the game could run either.
bool HoldsScriptMod(const fs::path& modFolder)
{
    try
    {
        // The kind is asked first, so a folder that is missing, or a file under its name, answers
        // false without a scan.
        return velt::platform::FileSystem().KindOf(modFolder) == velt::platform::EntryKind::Directory &&
               ScanModFolder(modFolder).holdsScriptMod;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace

std::vector<SettingsFinding> GameSettingsFindings(const fs::path& optionsFile, bool holdsScriptMod)
{
    const std::string file = LogPath(optionsFile);
    const OptionsText options = ReadSettingsText(optionsFile);
    // Keys are looked up in the Read state alone. The other two return first, so a missing file is
    // not reported as three missing lines.
    switch (options.state)
    {
    case OptionsText::State::Missing:
        return {{Setting::File, Verdict::Unknown,
                 "The game's settings are unknown: \"" + file +
                     "\" does not exist. The game writes it when it starts; until then its "
                     "defaults apply."}};
    case OptionsText::State::Unreadable:
        return {{Setting::File, Verdict::Unknown,
                 "The game's settings are unknown: \"" + file + "\" cannot be read (" +
                     EscapeHtml(ValidUtf8(options.reason)) + ")."}};
    case OptionsText::State::Read:
        break;
    }
    return {
        DirectX9Finding(OptionsValue(options.content, ForcedDx9Key), file),
        ModsFinding(OptionsValue(options.content, ModsDisabledKey)),
        ScriptModsFinding(OptionsValue(options.content, ScriptModsEnabledKey), holdsScriptMod),
    };
}

// In a real run this reads the files as they stand, so it belongs after the new ones are in place:
// any earlier, it would warn of a mode the edit is about to switch off.
void WarnAboutGameSettings(const fs::path& documentsDir, InstallFlags flags, InstallLog& log)
{
    const bool simulating = (flags & Simulate) != 0;
    const bool editsOptions = (flags & ModifyGameOptions) != 0;
    try
    {
        // A simulation has moved nothing: what the game would find is the package's folder.
        const fs::path modFolder = simulating ? PackageDir() / ModFolderName
                                              : documentsDir / "Mods" / ModFolderName;
        const fs::path optionsFile = documentsDir / "Options.ini";
        for (const SettingsFinding& finding :
             GameSettingsFindings(optionsFile, HoldsScriptMod(modFolder)))
        {
            // Unknown is dropped along with Fine, so a game that has not yet written its
            // Options.ini causes no warning.
            if (finding.verdict != Verdict::Problem)
                continue;
            // A forcedx9 of 1 has three outcomes. With the box unticked, the warning says the mode
            // was kept. Ticked in a real run, the value is still 1 although an edit was asked for,
            // so the finding's own advice is logged. Ticked in a simulation, nothing is.
            if (finding.setting != Setting::DirectX9)
                log.Warning(finding.text);
            else if (!editsOptions)
                log.Warning("The game's DirectX 9 mode was kept (forcedx9 = 1 in \"",
                            LogPath(optionsFile),
                            "\"), as the installer was told to leave Options.ini alone "
                            "(\"Modify Sims 4 Configuration?\" unticked, or --keep-options); "
                            "VELT does nothing in that mode. With the game closed, set "
                            "forcedx9 = 0 in that file, or install again with the box ticked.");
            // A simulated run with the box ticked would have switched the mode off.
            else if (!simulating)
                log.Warning(finding.text);
        }
    }
    catch (const std::exception&)
    {
        // Only advice: the installation itself has succeeded, and says so next.
    }
}

} // namespace velt::detail
