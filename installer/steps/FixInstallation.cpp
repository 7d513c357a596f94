// The fix of what the check of an installation finds: the game's settings that keep VELT from
// working, and a Corvane.ini that does not name the game's directory. Every change is one the
// installation makes too, through the same steps (a backup of Options.ini first); the check
// then runs again into the same log.

#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/EntryKinds.h"
#include "steps/ModFolderContents.h"
#include "steps/OptionsValues.h"
#include "steps/SettingsFindings.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;
using velt::detail::SettingsFinding;

namespace
{

const fs::path OptionsFileName = "Options.ini";
const fs::path CorvaneSettingsName = "Corvane.ini";
constexpr std::string_view CorvaneDirectoryKey = "installDirectory";

bool Simulating(InstallFlags flags) { return (flags & Simulate) != 0; }

struct OptionsEdit
{
    std::string_view key;
    char value;
};

// The edit that puts a setting right, by the finding it mends.
std::optional<OptionsEdit> EditFor(SettingsFinding::Setting setting)
{
    switch (setting)
    {
    case SettingsFinding::Setting::DirectX9: return OptionsEdit{velt::detail::ForcedDx9Key, '0'};
    case SettingsFinding::Setting::Mods: return OptionsEdit{velt::detail::ModsDisabledKey, '0'};
    case SettingsFinding::Setting::ScriptMods:
        return OptionsEdit{velt::detail::ScriptModsEnabledKey, '1'};
    case SettingsFinding::Setting::File: return std::nullopt;
    }
    return std::nullopt;
}

bool HoldsScriptMod(const fs::path& documentsDir)
{
    const fs::path modFolder = documentsDir / "Mods" / ModFolderName;
    try
    {
        return velt::detail::KindOf(modFolder) == velt::detail::EntryKind::Directory &&
               velt::detail::ScanModFolder(modFolder).holdsScriptMod;
    }
    catch (const std::exception&)
    {
        // A folder that cannot be read is the check's to report; its script mods are unknown.
        return false;
    }
}

// The edits the game's settings need, as the check finds them.
std::vector<OptionsEdit> SettingsEdits(const fs::path& documentsDir)
{
    std::vector<OptionsEdit> edits;
    for (const SettingsFinding& finding : velt::detail::GameSettingsFindings(
             documentsDir / OptionsFileName, HoldsScriptMod(documentsDir)))
    {
        if (finding.verdict != SettingsFinding::Verdict::Problem)
            continue;
        if (const auto edit = EditFor(finding.setting))
            edits.push_back(*edit);
    }
    return edits;
}

// The directory Corvane.ini names, read as the check reads it: a quoted value whose backslashes
// and double quotes are escaped with a backslash.
std::optional<fs::path> CorvaneDirectory(const std::string& content)
{
    const auto quoted = velt::detail::OptionsValue(content, CorvaneDirectoryKey);
    if (!quoted || quoted->size() < 2 || quoted->front() != '"' || quoted->back() != '"')
        return std::nullopt;
    std::string text;
    for (std::size_t at = 1; at + 1 < quoted->size(); ++at)
    {
        if ((*quoted)[at] == '\\' && at + 2 < quoted->size())
            ++at;
        text += (*quoted)[at];
    }
    return PathFromUserText(text);
}

bool SameDirectory(const fs::path& first, const fs::path& second)
{
    std::error_code error;
    if (fs::equivalent(first, second, error))
        return true;
    const auto whole = [](fs::path path) {
        path = path.lexically_normal();
        return !path.has_filename() && path.has_relative_path() ? path.parent_path() : path;
    };
    return whole(first) == whole(second);
}

// Corvane.ini needs writing when VELT's documents folder is there and the file in it does not
// name the game's directory (missing ones included). An unreadable file is left to the check.
bool CorvaneNeedsWriting(const fs::path& installDir, const fs::path& documentsDir)
{
    const fs::path veltFolder = documentsDir / DocumentsFolderName;
    if (velt::detail::KindOf(veltFolder) != velt::detail::EntryKind::Directory)
        return false;
    const velt::detail::OptionsText settings =
        velt::detail::ReadSettingsText(veltFolder / CorvaneSettingsName);
    if (settings.state == velt::detail::OptionsText::State::Missing)
        return true;
    if (settings.state == velt::detail::OptionsText::State::Unreadable)
        return false;
    const auto named = CorvaneDirectory(settings.content);
    return !named || !SameDirectory(*named, installDir);
}

// Sets each key's value on the line that begins with "key = ", keeping every other byte. The
// new content is written beside the file and renamed over it, so a failed write leaves it whole.
void EditOptions(const fs::path& optionsFile, const std::vector<OptionsEdit>& edits,
                 InstallFlags flags, InstallLog& log)
{
    BackupFile(optionsFile, flags, log);
    velt::detail::OptionsText text = velt::detail::ReadSettingsText(optionsFile);
    for (const OptionsEdit& edit : edits)
    {
        log.Info("Setting ", edit.key, " = ", std::string(1, edit.value), " in \"",
                 LogPath(optionsFile), "\"");
        const std::string lead = std::string(edit.key) + " = ";
        for (std::size_t line = 0; line < text.content.size();)
        {
            std::size_t end = text.content.find_first_of("\r\n", line);
            if (end == std::string::npos)
                end = text.content.size();
            if (std::string_view(text.content).substr(line, end - line).starts_with(lead))
            {
                const std::size_t valueAt = line + lead.size();
                text.content.replace(valueAt, end - valueAt, 1, edit.value);
                break;
            }
            line = end + 1;
        }
    }
    if (Simulating(flags))
    {
        log.Note("Simulate: Modify Sims 4 configuration file \"", LogPath(optionsFile), "\"");
        return;
    }
    const fs::path target = fs::is_symlink(optionsFile) ? fs::canonical(optionsFile) : optionsFile;
    fs::path fresh = target;
    fresh += ".velt-fix";
    {
        std::ofstream out;
        out.exceptions(std::ios::failbit | std::ios::badbit);
        out.open(fresh, std::ios::binary | std::ios::trunc);
        out.write(text.content.data(), static_cast<std::streamsize>(text.content.size()));
    }
    fs::permissions(fresh, fs::status(target).permissions());
    fs::rename(fresh, target);
    log.Info("Configuration modified sucessfully.");
}

} // namespace

std::size_t CountFixableFindings(const fs::path& installDir, const fs::path& documentsDir)
{
    return SettingsEdits(documentsDir).size() +
           (CorvaneNeedsWriting(installDir, documentsDir) ? 1 : 0);
}

FixResult FixInstallation(const fs::path& installDir, const fs::path& documentsDir,
                          InstallFlags flags, InstallLog& log)
{
    log.Info("Fixing the VELT installation.");
    if (!Simulating(flags) && IsGameRunning())
    {
        log.Error("The Sims 4 is running. Close the game, then fix the installation again. "
                  "Nothing was changed.");
        return {RunOutcome::Refused, 0};
    }
    if (IsAnotherRunWorking(installDir, documentsDir))
    {
        log.Error("Another run of the installer is working on these folders. Wait until it has "
                  "finished, then fix the installation again. Nothing was changed.");
        return {RunOutcome::Refused, 0};
    }

    FixResult result;
    try
    {
        const std::vector<OptionsEdit> edits = SettingsEdits(documentsDir);
        const bool corvane = CorvaneNeedsWriting(installDir, documentsDir);
        if (edits.empty() && !corvane)
            log.Info("Nothing the installer can fix was found.");
        if (!edits.empty())
            EditOptions(documentsDir / OptionsFileName, edits, flags, log);
        if (corvane)
            WriteCorvaneSettings(documentsDir / DocumentsFolderName, installDir, flags, log);
    }
    catch (const std::exception& failure)
    {
        log.Error("Fixing failed!: ", LogText(failure.what()));
        result.outcome = RunOutcome::Failed;
    }
    result.problemsLeft = CheckInstallation(installDir, documentsDir, log);
    return result;
}
