// What the system checks need from the system: the Direct3D 11 probe, the library load test
// and the system directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "DllLoadOrder.h"
#include "PlatformOverride.h"

namespace velt::platform
{

// The game's program file, whose process is the running game.
inline constexpr char GameProgramName[] = "TS4_x64.exe";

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
    // Where Windows is Wine: the entry of the prefix's registry that decides how the game
    // loads `library` ("d3d11") from its own folder (DecideDllLoadOrder), and whether the
    // prefix is one Steam keeps for Proton. This process's WINEDLLOVERRIDES is its own, not
    // the game's, and is never read. Nothing where the machine is not Wine.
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
