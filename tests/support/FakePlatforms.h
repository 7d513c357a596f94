// Fake backends of the platform interfaces, installed for a test's scope.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "locations/GameLocationsCache.h"
#include "platform/ChecksPlatform.h"
#include "platform/FileSystemPlatform.h"
#include "platform/LocationsPlatform.h"

// Game locations answered from fields that the test sets. Drive roots are folders of the
// test; every query is counted.
class FakeLocations : public velt::platform::LocationsPlatform
{
public:
    std::optional<std::wstring> registryInstallDir;
    // The value in the 32-bit registry view.
    std::optional<std::wstring> registryInstallDir32;
    std::uint32_t driveMask = 0;
    std::map<wchar_t, std::filesystem::path> driveRoots;
    std::optional<std::filesystem::path> documentsFolder;
    std::optional<std::wstring> localeName = L"en-US";
    std::vector<std::filesystem::path> steamLibraries;
    WindowsMachineSearch machine{true, {}};

    int registryQueries = 0;
    int driveMaskQueries = 0;
    std::vector<wchar_t> drivesTouched;
    int documentsQueries = 0;

    std::optional<std::wstring> ReadMachineRegistryString(const std::wstring& subKey,
                                                          const std::wstring& valueName) override
    {
        ++registryQueries;
        lastSubKey = subKey;
        lastValueName = valueName;
        return registryInstallDir;
    }
    std::uint32_t LogicalDrives() override
    {
        ++driveMaskQueries;
        return driveMask;
    }
    std::filesystem::path DriveRoot(wchar_t letter) override
    {
        drivesTouched.push_back(letter);
        const auto root = driveRoots.find(letter);
        return root != driveRoots.end() ? root->second
                                        : std::filesystem::path("/nonexistent-drive-root");
    }
    std::optional<std::filesystem::path> UserDocumentsFolder() override
    {
        ++documentsQueries;
        return documentsFolder;
    }
    std::optional<std::wstring> SystemDefaultLocaleName() override { return localeName; }
    std::optional<std::wstring> ReadMachineRegistryString32(const std::wstring& subKey,
                                                            const std::wstring& valueName) override
    {
        ++registryQueries32;
        lastSubKey32 = subKey;
        lastValueName32 = valueName;
        return registryInstallDir32;
    }
    std::filesystem::path NativePath(const std::wstring& windowsPath) override
    {
        return std::filesystem::path(windowsPath);
    }
    // Paths are Windows paths already, as on Windows.
    std::optional<std::string> WindowsPathText(const std::filesystem::path& native) override
    {
        return PathText(native);
    }
    std::vector<std::filesystem::path> SteamLibraries() override { return steamLibraries; }
    WindowsMachineSearch FindMachine() override { return machine; }

    int registryQueries32 = 0;
    std::wstring lastSubKey32;
    std::wstring lastValueName32;

    std::wstring lastSubKey;
    std::wstring lastValueName;
};

// System checks that pass unless told otherwise. Library files are looked up with the exact
// name; a load "succeeds" for any existing file not listed in failingLoads.
class FakeChecks : public velt::platform::ChecksPlatform
{
public:
    bool d3d11Supported = true;
    bool gameRunning = false;
    std::optional<std::filesystem::path> systemDirectory;
    std::map<std::filesystem::path, std::uint32_t> failingLoads;
    std::vector<std::filesystem::path> loadsTested;
    int d3d11Probes = 0;
    // How Wine is told to load d3d11; nothing: the machine is not Wine.
    std::optional<velt::platform::DllLoadOrder> wineD3D11LoadOrder;

    bool ProbeD3D11Device() override
    {
        ++d3d11Probes;
        return d3d11Supported;
    }
    std::uint32_t TestLoadLibrary(const std::filesystem::path& library) override
    {
        loadsTested.push_back(library);
        const auto failing = failingLoads.find(library);
        if (failing != failingLoads.end())
            return failing->second;
        return std::filesystem::exists(library) ? 0u : 126u;
    }
    std::optional<std::filesystem::path> SystemDirectory() override { return systemDirectory; }
    bool IsGameRunning() override { return gameRunning; }
    std::optional<velt::platform::DllLoadOrder> WineDllLoadOrder(const std::string& library) override
    {
        return library == "d3d11" ? wineD3D11LoadOrder : std::nullopt;
    }
    std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& directory,
                                                   const std::string& name) override
    {
        const std::filesystem::path entry = directory / name;
        if (std::filesystem::exists(std::filesystem::symlink_status(entry)))
            return entry;
        return std::nullopt;
    }
};

// The system's own entry kinds and removals, except where a test says otherwise: entries it
// calls links, links it can neither remove nor move as themselves (as Wine), folders it calls
// read-only.
class FakeFileSystem : public velt::platform::FileSystemPlatform
{
public:
    std::set<std::filesystem::path> reportedAsLinks;
    bool linksRemovable = true;
    std::set<std::filesystem::path> readOnlyFolders;
    // Files and folders that are reparse points all the same (a file kept in the cloud).
    std::set<std::filesystem::path> reparsePoints;
    // As the Windows program under Wine.
    bool hidesLinksToFiles = false;
    std::vector<std::filesystem::path> linksRemoved;

    velt::platform::EntryKind KindOf(const std::filesystem::path& entry) override
    {
        if (reportedAsLinks.count(entry) != 0)
            return velt::platform::EntryKind::Link;
        return velt::platform::NativeFileSystemPlatform().KindOf(entry);
    }
    std::vector<velt::platform::FolderEntry> ListFolder(
        const std::filesystem::path& folder) override
    {
        std::vector<velt::platform::FolderEntry> entries =
            velt::platform::NativeFileSystemPlatform().ListFolder(folder);
        for (velt::platform::FolderEntry& entry : entries)
            if (reportedAsLinks.count(entry.path) != 0)
                entry.kind = velt::platform::EntryKind::Link;
        return entries;
    }
    bool RemoveLink(const std::filesystem::path& link) override
    {
        if (!linksRemovable)
            return false;
        linksRemoved.push_back(link);
        // A folder the test calls a link goes as one piece, as a junction would.
        if (reportedAsLinks.count(link) != 0)
        {
            std::filesystem::remove_all(link);
            return true;
        }
        return velt::platform::NativeFileSystemPlatform().RemoveLink(link);
    }
    bool CanMoveLink(const std::filesystem::path& link) override
    {
        if (!linksRemovable)
            return false;
        return reportedAsLinks.count(link) != 0 ||
               velt::platform::NativeFileSystemPlatform().CanMoveLink(link);
    }
    bool IsWritableDirectory(const std::filesystem::path& directory) override
    {
        if (readOnlyFolders.count(directory) != 0)
            return false;
        return velt::platform::NativeFileSystemPlatform().IsWritableDirectory(directory);
    }
    bool SameName(const std::filesystem::path& first,
                  const std::filesystem::path& second) override
    {
        return velt::platform::NativeFileSystemPlatform().SameName(first, second);
    }
    void RenameEntry(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        velt::platform::NativeFileSystemPlatform().RenameEntry(from, to);
    }
    bool RemoveEntry(const std::filesystem::path& entry) override
    {
        return velt::platform::NativeFileSystemPlatform().RemoveEntry(entry);
    }
    bool CreateFolder(const std::filesystem::path& folder) override
    {
        return velt::platform::NativeFileSystemPlatform().CreateFolder(folder);
    }
    void CopyRegularFile(const std::filesystem::path& from,
                         const std::filesystem::path& to) override
    {
        velt::platform::NativeFileSystemPlatform().CopyRegularFile(from, to);
    }
    bool IsReparsePoint(const std::filesystem::path& entry) override
    {
        return reparsePoints.count(entry) != 0 ||
               velt::platform::NativeFileSystemPlatform().IsReparsePoint(entry);
    }
    bool HidesLinksToFiles() override { return hidesLinksToFiles; }
};

// Installs the fakes for the scope of a test. The engine's cached documents folder is
// forgotten on the way in and out, so no test sees another's.
struct FakePlatform
{
    FakePlatform() { velt::detail::ForgetUserDocumentsDir(); }
    ~FakePlatform() { velt::detail::ForgetUserDocumentsDir(); }
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    FakeLocations locations;
    FakeChecks checks;
    FakeFileSystem fileSystem;
    velt::platform::ScopedOverride<velt::platform::LocationsPlatform> locationsOverride{locations};
    velt::platform::ScopedOverride<velt::platform::ChecksPlatform> checksOverride{checks};
    velt::platform::ScopedOverride<velt::platform::FileSystemPlatform> fileSystemOverride{
        fileSystem};
};
