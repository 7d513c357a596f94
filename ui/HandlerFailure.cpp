#include "HandlerFailure.h"

#include <cstring>

#include <wx/msgdlg.h>
#include <wx/string.h>

namespace velt::wizard
{

void ShowFailure(const std::exception& failure)
{
    // Engine messages carry paths as UTF-8; a message from elsewhere may be in the system's
    // narrow encoding instead.
    const char* what = failure.what();
    wxString message = wxString::FromUTF8(what);
    if (message.empty() && std::strlen(what) != 0)
        message = wxString(what);
    wxMessageBox(message, "Error", wxOK | wxICON_ERROR);
}

} // namespace velt::wizard
