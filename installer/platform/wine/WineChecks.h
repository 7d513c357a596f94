// System checks against a Wine prefix: its system32 stands for the Windows system directory.
#pragma once

#include <filesystem>

#include "platform/ChecksPlatform.h"

namespace velt::platform::wine
{

class WineChecks : public ChecksPlatform
{
public:
    explicit WineChecks(std::filesystem::path prefix);

    // Wine offers Direct3D 11 through the d3d11.dll in the prefix's system32 (its own, or one
    // a translation layer put there); no device is created, so the answer is only as good as
    // that library's presence and format.
    bool ProbeD3D11Device() override;
    std::uint32_t TestLoadLibrary(const std::filesystem::path& library) override;
    std::optional<std::filesystem::path> SystemDirectory() override;
    std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& directory,
                                                   const std::string& name) override;

private:
    std::filesystem::path m_prefix;
    // Not answered yet: a stand-in that says the game is not running.
    bool IsGameRunning() override { return false; }
};

} // namespace velt::platform::wine
