// The two text files an installation writes: Corvane's first settings file, and the game's
// options file switched to Direct3D 11.

#include "steps/SettingsFiles.h"

#include <array>
#include <fstream>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "files/FileChanges.h"
#include "files/ReplacementFile.h"
#include "steps/OptionsEditor.h"
#include "steps/OptionsValues.h"
#include "platform/LocationsPlatform.h"
#include "platform/TextLineEnd.h"
#include "velt/Installer.h"

namespace fs = std::filesystem;
using velt::detail::BeforeWriting;
using velt::detail::ForcedDx9Key;
using velt::detail::OptionsChange;
using velt::detail::OptionsEdit;
using velt::detail::OptionsSetting;
using velt::platform::Locations;

namespace
{

const fs::path CorvaneSettingsName = "Corvane.ini";

constexpr std::string_view Direct3D11Value = "0";

bool Simulating(InstallFlags flags) { return (flags & Simulate) != 0; }

// The whole file, or nothing when it cannot be read. A stream in the bad state throws.
std::optional<std::string> ReadWhole(std::istream& stream)
{
    std::string content;
    std::array<char, 4096> chunk;
    while (stream.read(chunk.data(), chunk.size()) || stream.gcount() > 0)
        content.append(chunk.data(), static_cast<std::size_t>(stream.gcount()));
    if (!stream.eof())
        return std::nullopt;
    return content;
}

// Replaces the file's content through a new file beside it, so a failed write leaves the old
// file whole. Options.ini is the player's own file: a link the player made there (to keep the
// options on another drive, say) is followed on purpose, and the file it names is replaced.
// The engine's own files, such as Corvane.ini, are never written through a link.
void ReplaceContent(const fs::path& file, const std::string& content)
{
    const fs::path destination = fs::is_symlink(file) ? fs::canonical(file) : file;
    const fs::perms permissions = fs::status(destination).permissions();
    velt::detail::ReplacementFile replacement(destination, "edit");
    {
        std::ofstream out;
        out.exceptions(std::ios::failbit | std::ios::badbit);
        out.open(replacement.Path(), std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
    }
    fs::permissions(replacement.Path(), permissions);
    replacement.Commit();
}

// The same number of bytes over the old: the file cannot come out shorter, so it is written in
// place and keeps its identity, owner and links.
void OverwriteInPlace(std::fstream& stream, const std::string& content)
{
    stream.clear();
    stream.exceptions(std::ios::failbit | std::ios::badbit);
    stream.seekp(0);
    stream.write(content.data(), static_cast<std::streamsize>(content.size()));
    stream.close();
}

// Corvane runs as a Windows program and reads the directory as Windows names it: under Wine,
// through one of the prefix's drives. Without such a drive it gets the path as it is.
std::string CorvanePath(const fs::path& installDir, InstallLog& log)
{
    if (std::optional<std::string> windows = Locations().WindowsPathText(installDir))
        return std::move(*windows);
    log.Warning("No drive of the Wine prefix reaches \"", LogPath(installDir),
                "\": Corvane may not find the game there.");
    return PathText(installDir);
}

} // namespace

namespace velt::detail
{

std::string CorvaneSettingsText(const fs::path& installDir, InstallLog& log)
{
    std::ostringstream settings;
    settings << "[general]" << velt::platform::TextLineEnd
             << "installDirectory = " << std::quoted(CorvanePath(installDir, log));
    return settings.str();
}

} // namespace velt::detail

void WriteCorvaneSettings(const fs::path& documentsFolder, const fs::path& installDir,
                          InstallFlags flags, InstallLog& log)
{
    log.Info("Writing VELT Corvane settings file...");
    const std::string corvaneInstallDir = CorvanePath(installDir, log);
    if (Simulating(flags))
    {
        log.Note("Simulate: Write inital settings file for Corvane");
        return;
    }

    // Written beside its place and renamed onto it: whatever stands under the name (an old
    // file, or a link to somewhere outside VELT's folder) is replaced, never written through,
    // and a failed write leaves no half-written file.
    const fs::path target = documentsFolder / CorvaneSettingsName;
    BeforeWriting(target);
    velt::detail::ReplacementFile replacement(target, "settings");
    {
        std::ofstream settings;
        // Set before opening, so that a file that cannot be created throws too.
        settings.exceptions(std::ios::failbit | std::ios::badbit);
        settings.open(replacement.Path());
        settings << "[general]\ninstallDirectory = " << std::quoted(corvaneInstallDir);
        settings.close();
    }
    replacement.Commit();
}

bool EditGameOptionsFile(const fs::path& optionsFile, InstallFlags flags, InstallLog& log)
{
    if ((flags & ModifyGameOptions) == 0)
        return false;
    if (Simulating(flags))
    {
        log.Note("Simulate: Modify Sims 4 configuration file \"", LogPath(optionsFile), "\"");
        return false;
    }

    BackupFile(optionsFile, flags, log);

    // A missing file has no line to find. One that is there but is no regular file (a named
    // pipe would block the read for ever), cannot be opened or cannot be read is said so: the
    // player has a file to fix, not a setting to add.
    std::error_code statusError;
    const fs::file_status status = fs::status(optionsFile, statusError);
    const bool exists = status.type() != fs::file_type::not_found;
    if (exists && !statusError && status.type() != fs::file_type::regular)
    {
        log.Warning("Unable to modify configuration file. \"", LogPath(optionsFile),
                    "\" is not a regular file.");
        return false;
    }

    // Opened for writing as well, so a file that cannot be changed is found out before the
    // search, like one that cannot be read.
    std::fstream stream;
    stream.exceptions(std::ios::badbit);
    stream.open(optionsFile, std::ios::in | std::ios::out | std::ios::binary);
    if (!stream.is_open() && exists)
    {
        log.Warning("Unable to modify configuration file. \"", LogPath(optionsFile),
                    "\" cannot be opened for reading and writing. Make sure it is not read-only "
                    "and that the game is not running.");
        return false;
    }
    std::optional<std::string> content;
    if (stream.is_open())
    {
        content = ReadWhole(stream);
        if (!content)
        {
            log.Warning("Unable to modify configuration file. \"", LogPath(optionsFile),
                        "\" could not be read.");
            return false;
        }
    }
    const OptionsSetting direct3D11[] = {{ForcedDx9Key, Direct3D11Value}};
    const std::optional<OptionsEdit> edit =
        content ? std::optional(velt::detail::EditOptionsText(*content, direct3D11))
                : std::nullopt;
    // Only the line the game reads is edited; a file without one is left as it is.
    if (!edit || edit->changes.front().kind == OptionsChange::Kind::Added)
    {
        log.Warning("Unable to modify configuration file. Line not found.");
        return false;
    }

    BeforeWriting(optionsFile);
    if (edit->text.size() == content->size())
    {
        // A value already set is written again all the same, as the log says it is.
        OverwriteInPlace(stream, edit->text);
    }
    else
    {
        stream.close();
        ReplaceContent(optionsFile, edit->text);
    }
    log.Info("Configuration modified sucessfully.");
    return true;
}
