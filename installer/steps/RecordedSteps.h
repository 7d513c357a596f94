// The settings-file and unblocking steps as a real run makes them, recording every change into
// the run's recorder before it is made. Without a recorder (or when simulating) they work as
// the public steps of the same names.
#pragma once

#include <filesystem>
#include <string>

#include "files/ChangeRecorder.h"
#include "velt/Installer.h"

namespace velt::detail
{

void WriteCorvaneSettings(const std::filesystem::path& documentsFolder,
                          const std::filesystem::path& installDir, InstallFlags flags,
                          InstallLog& log, ChangeRecorder* recorder);
bool EditGameOptionsFile(const std::filesystem::path& optionsFile, InstallFlags flags,
                         InstallLog& log, ChangeRecorder* recorder);
// Corvane's settings file as it names the game's directory.
std::string CorvaneSettingsText(const std::filesystem::path& installDir, InstallLog& log);
bool UnblockFile(const std::filesystem::path& file, InstallFlags flags, InstallLog& log,
                 ChangeRecorder* recorder);

} // namespace velt::detail
