// System checks against a Wine prefix: its system32 stands for the Windows system directory.
#pragma once

#include <filesystem>

#include "platform/ChecksPlatform.h"

namespace velt::platform::wine
{

class WineChecks : public ChecksPlatform
{
public:
    // `procRoot` is where the system shows its processes.
    explicit WineChecks(std::filesystem::path prefix, std::filesystem::path procRoot = "/proc");

    // Wine offers Direct3D 11 through the d3d11.dll in the prefix's system32 (its own, or one
    // a translation layer put there); no device is created, so the answer is only as good as
    // that library's presence and format.
    bool ProbeD3D11Device() override;
    std::uint32_t TestLoadLibrary(const std::filesystem::path& library) override;
    std::optional<std::filesystem::path> SystemDirectory() override;
    std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& directory,
                                                   const std::string& name) override;
    // The game runs under Wine or Proton, each of which shows it as a Linux process whose
    // arguments name its program, whatever prefix it runs in.
    bool IsGameRunning() override;
    // From the prefix's user.reg, which holds HKEY_CURRENT_USER; a missing file or key is no
    // entry.
    std::optional<DllLoadOrder> WineDllLoadOrder(const std::string& library) override;

private:
    std::filesystem::path m_prefix;
    std::filesystem::path m_procRoot;
};

} // namespace velt::platform::wine
