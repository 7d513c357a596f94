// What the system checks need from the system: the Direct3D 11 probe, the library load test
// and the system directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "PlatformOverride.h"

namespace velt::platform
{

// The game's program file, whose process is the running game.
inline constexpr char GameProgramName[] = "TS4_x64.exe";

// How Wine is told to load a library: an entry of a DllOverrides key in the registry.
struct DllLoadOrder
{
    // The key that holds the entry, as the registry names it; empty when no key names the
    // library and Wine's default applies.
    std::string key;
    // The entry's value, such as "native,builtin" or "builtin".
    std::string value;
};

class ChecksPlatform
{
public:
    virtual ~ChecksPlatform() = default;

    // True when a Direct3D 11 hardware device with feature level 11.0 can be created.
    virtual bool ProbeD3D11Device() = 0;
    // Tests that the file is a loadable 64-bit library without running any of its code.
    // Returns 0 when it is, else a Windows error code (126 missing, 193 not a valid image, or
    // the loader's own code).
    virtual std::uint32_t TestLoadLibrary(const std::filesystem::path& library) = 0;
    // The Windows system directory, or nothing when the system cannot say.
    virtual std::optional<std::filesystem::path> SystemDirectory() = 0;
    // The entry named `name` in `directory` as Windows would find it (names compare without
    // regard to case there), or nothing when there is none. Status queries that fail for a
    // reason other than "not found" throw std::filesystem::filesystem_error.
    virtual std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& directory,
                                                           const std::string& name) = 0;
    // True while The Sims 4 runs: on Windows a process whose image is TS4_x64.exe, on Linux a
    // process whose command line names TS4_x64.exe (the game under Wine or Proton).
    virtual bool IsGameRunning() = 0;
    // Where Windows is Wine: how the game is told to load `library` ("d3d11"), as the
    // registry of the machine holds it: the game's own AppDefaults entry first, then the
    // machine's DllOverrides. This process's WINEDLLOVERRIDES is its own, not the game's, and
    // is never read. Nothing where the machine is not Wine.
    virtual std::optional<DllLoadOrder> WineDllLoadOrder(const std::string& /*library*/)
    {
        return std::nullopt;
    }
};

ChecksPlatform& NativeChecksPlatform();

inline ChecksPlatform& Checks()
{
    ChecksPlatform* replacement = OverrideSlot<ChecksPlatform>();
    return replacement ? *replacement : NativeChecksPlatform();
}

} // namespace velt::platform
