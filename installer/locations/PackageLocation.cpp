#include "velt/Installer.h"

#include "files/FileOperations.h"

namespace fs = std::filesystem;

namespace
{

// The folder the application settled on; nothing means the working directory.
std::optional<fs::path>& SettledPackageDir()
{
    static std::optional<fs::path> settled;
    return settled;
}

} // namespace

fs::path PackageDir()
{
    const std::optional<fs::path>& settled = SettledPackageDir();
    return settled ? *settled : fs::current_path();
}

void SetPackageDir(const std::optional<fs::path>& dir)
{
    // Made absolute now: a relative name would otherwise follow the working directory.
    SettledPackageDir() = dir ? std::optional(fs::absolute(*dir).lexically_normal()) : std::nullopt;
}

bool HoldsPackage(const fs::path& dir)
{
    // Any kind of entry counts: what is wrong with one is the package check's to say, in
    // detail, once the run starts.
    return velt::detail::EntryExists(dir / ProxyLibraryName) &&
           velt::detail::EntryExists(dir / DocumentsFolderName) &&
           velt::detail::EntryExists(dir / ModFolderName);
}
