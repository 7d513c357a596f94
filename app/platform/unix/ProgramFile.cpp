#include <wx/stdpaths.h>

#include <velt/Installer.h>

#include "PackageSearch.h"

std::filesystem::path ThisProgramFile()
{
    const wxString program = wxStandardPaths::Get().GetExecutablePath();
    return std::filesystem::absolute(PathFromText(program.utf8_string())).lexically_normal();
}
