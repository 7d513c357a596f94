#include <system_error>

#include "PackageSearch.h"

// The kernel's own link to the running file: right however the program was started (a
// relative name, a name found in PATH, a link to it).
std::filesystem::path ThisProgramFile()
{
    std::error_code failure;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure)
        return {};
    return program.lexically_normal();
}
