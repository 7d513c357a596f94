/*
 * Builds wizard inputs in which one directory is unusable and the other is kept as given, so each
 * case expects exactly one Error line.
 */
#include "support/NotAFullPath.h"

#include <string>

#include <velt/Installer.h>

std::vector<NotAFullPathCase> NotAFullPathCases(const std::filesystem::path& installDir,
                                                const std::filesystem::path& documentsDir)
{
    const std::string enter = " Enter the directory's full path, or pick it with \"Choose...\".";
    // A Windows path is relative on Linux; on Windows one without its drive is.
    const std::filesystem::path windowsPath =
        PathFromText("C:\\Games\\The Sims 4").is_absolute()
            ? PathFromText("\\Games\\The Sims 4")
            : PathFromText("C:\\Games\\The Sims 4");
    // A blank directory is reported as empty, not as "not a full path", although an empty path is
    // not absolute either.
    return {
        {"blank documents directory", installDir, "",
         {ErrorLine("The Sims 4 documents directory is empty." + enter)}},
        {"Windows path on Linux", windowsPath, documentsDir,
         {ErrorLine("The Sims 4 installation directory " + Quoted(windowsPath) +
                    " is not a full path." + enter)}},
    };
}
