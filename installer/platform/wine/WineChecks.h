// System checks against a Wine prefix: its system32 stands for the Windows system directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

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

// The text of a prefix's user.reg with the game's own entry that makes Wine load `library`
// ("d3d11") from the game's folder first: "*d3d11"="native,builtin" in the game's AppDefaults
// key, the entry Wine reads before any other (DecideDllLoadOrder). Everything else stays as it
// was; `unixTime` dates a key that has to be added. Wine rewrites user.reg while a program of
// the prefix runs: the text is to be written back only while none does.
std::string UserRegistryLoadingGamesLibrary(std::string_view userRegistry,
                                            std::string_view library, std::int64_t unixTime);

} // namespace velt::platform::wine
