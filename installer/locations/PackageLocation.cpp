#include "velt/Installer.h"

std::filesystem::path PackageDir() { return std::filesystem::current_path(); }
