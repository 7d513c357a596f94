// The fix of what the check of an installation finds: the game's settings that keep VELT from
// working, a Corvane.ini that does not name the game's directory, and a run of the installer
// that did not finish. It changes the disk as an installation does, all or nothing: the new
// Options.ini (after its backup) and VELT's folder are staged beside the old and swapped in;
// the check then runs again into the same log.

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/RunRefusals.h"
#include "checks/RunRefused.h"
#include "files/EntryKinds.h"
#include "files/ToolNames.h"
#include "staging/RunSession.h"
#include "staging/StagedTree.h"
#include "steps/StagedSteps.h"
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
    std::string_view value;
};

// The edit that puts a setting right, by the finding it mends.
std::optional<OptionsEdit> EditFor(SettingsFinding::Setting setting)
{
    switch (setting)
    {
    case SettingsFinding::Setting::DirectX9: return OptionsEdit{velt::detail::ForcedDx9Key, "0"};
    case SettingsFinding::Setting::Mods: return OptionsEdit{velt::detail::ModsDisabledKey, "0"};
    case SettingsFinding::Setting::ScriptMods:
        return OptionsEdit{velt::detail::ScriptModsEnabledKey, "1"};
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

// An interrupted run of the installer, as the check reports it.
bool LeftUnfinished(const fs::path& installDir, const fs::path& documentsDir)
{
    try
    {
        velt::detail::RunFolders folders(installDir, documentsDir);
        folders.Open(false);
        return velt::detail::FindInterrupted(folders).has_value();
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void DescribeEdits(const std::vector<OptionsEdit>& edits, const fs::path& optionsFile,
                   InstallLog& log)
{
    for (const OptionsEdit& edit : edits)
        log.Info("Setting ", edit.key, " = ", edit.value, " in \"", LogPath(optionsFile), "\"");
}

void FixSteps(velt::detail::RunSession& session, const fs::path& installDir,
              const fs::path& documentsDir, InstallFlags flags, bool interrupted,
              InstallLog& log)
{
    const std::vector<OptionsEdit> edits = SettingsEdits(documentsDir);
    const bool corvane = CorvaneNeedsWriting(installDir, documentsDir);
    if (edits.empty() && !corvane)
    {
        if (!interrupted)
            log.Info("Nothing the installer can fix was found.");
        return;
    }
    DescribeEdits(edits, documentsDir / OptionsFileName, log);
    if (Simulating(flags))
    {
        if (!edits.empty())
            log.Note("Simulate: Modify Sims 4 configuration file \"",
                     LogPath(documentsDir / OptionsFileName), "\"");
        if (corvane)
            log.Note("Simulate: Write inital settings file for Corvane");
        return;
    }

    velt::detail::RunFolders& folders = session.Folders();
    session.StartStaging();
    if (!edits.empty())
    {
        velt::detail::OptionsSettings settings;
        for (const OptionsEdit& edit : edits)
            settings.emplace_back(std::string(edit.key), std::string(edit.value));
        velt::detail::StageOptionsEdit(folders, settings, true, log);
    }
    velt::detail::StagedTree tree(folders, log);
    if (corvane)
    {
        tree.CopyFolder(folders.Require(velt::detail::Place::Documents), DocumentsFolderName,
                        velt::detail::WithSuffix(DocumentsFolderName, velt::detail::NewSuffix));
        velt::detail::StageCorvaneSettings(folders, installDir, log);
    }
    tree.Flush();
    session.SwapIn(velt::detail::RestageOptions, log);
    session.Finish();
}

} // namespace

std::size_t CountFixableFindings(const fs::path& installDir, const fs::path& documentsDir)
{
    return SettingsEdits(documentsDir).size() +
           (CorvaneNeedsWriting(installDir, documentsDir) ? 1 : 0) +
           (LeftUnfinished(installDir, documentsDir) ? 1 : 0);
}

FixResult FixInstallation(const fs::path& installDir, const fs::path& documentsDir,
                          InstallFlags flags, InstallLog& log)
{
    log.Info("Fixing the VELT installation.");
    FixResult result;
    {
        // The run's lock is let go before the check that follows, which would take this very
        // run for another one at work.
        velt::detail::RunSession session(installDir, documentsDir, flags,
                                         velt::detail::FixProcedure);
        try
        {
            velt::detail::RefuseWhileGameRuns(flags, log);
            const bool interrupted = session.Begin(log, velt::detail::RestageOptions).has_value();
            FixSteps(session, installDir, documentsDir, flags, interrupted, log);
        }
        catch (const velt::detail::RunRefused& refusal)
        {
            log.Error("Fixing failed!: ", LogText(refusal.what()));
            result.outcome =
                session.RecoveryChangedDisk() ? RunOutcome::Failed : RunOutcome::Refused;
            return result;
        }
        catch (const std::exception& failure)
        {
            log.Error("Fixing failed!: ", LogText(failure.what()));
            session.TakeBack(log);
            result.outcome = RunOutcome::Failed;
        }
    }
    result.problemsLeft = CheckInstallation(installDir, documentsDir, log);
    return result;
}
