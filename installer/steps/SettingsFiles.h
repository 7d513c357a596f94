// What the settings-file steps share with the staged installation: the text of Corvane's
// settings file.
#pragma once

#include <filesystem>
#include <string>

#include "velt/Installer.h"

namespace velt::detail
{

// Corvane's settings file as it names the game's directory.
std::string CorvaneSettingsText(const std::filesystem::path& installDir, InstallLog& log);

} // namespace velt::detail
