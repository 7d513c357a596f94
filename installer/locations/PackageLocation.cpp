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
    if (!dir)
    {
        SettledPackageDir().reset();
        return;
    }
    // Resolved by the system now, links and ".." as it follows them ("LINK/.." is the folder
    // above the one the link leads to), and never after: a relative name would otherwise follow
    // the working directory. A folder that is not there is made absolute as it is written.
    std::error_code error;
    const fs::path resolved = fs::canonical(*dir, error);
    SettledPackageDir() = error ? fs::absolute(*dir).lexically_normal() : resolved;
}

bool HoldsPackage(const fs::path& dir)
{
    // Any kind of entry counts: what is wrong with one is the package check's to say, in
    // detail, once the run starts.
    return velt::detail::EntryExists(dir / ProxyLibraryName) &&
           velt::detail::EntryExists(dir / DocumentsFolderName) &&
           velt::detail::EntryExists(dir / ModFolderName);
}
