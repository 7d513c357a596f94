/*
 * Tests both streams before attaching to the parent's console, then reopens on it only those that
 * led nowhere.
 */
#include "ParentConsole.h"

#include <windows.h>

#include <cstdio>
#include <io.h>

namespace
{

// A stream that already leads somewhere (a file or a pipe of the starter's) is kept.
bool Leads(DWORD which, FILE* stream)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN && _fileno(stream) >= 0;
}

void Reopen(FILE* stream, const char* mode, const char* device)
{
    FILE* reopened = nullptr;
    freopen_s(&reopened, device, mode, stream);
    // Null after a failed reopen; otherwise buffering is turned off, so text appears at once.
    if (reopened != nullptr)
        setvbuf(reopened, nullptr, _IONBF, 0);
}

} // namespace

void UseParentConsole()
{
    const bool outputLeads = Leads(STD_OUTPUT_HANDLE, stdout);
    const bool errorLeads = Leads(STD_ERROR_HANDLE, stderr);
    // With both streams redirected no attach is tried; when the attach fails, neither stream is
    // touched.
    if ((outputLeads && errorLeads) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!outputLeads)
        Reopen(stdout, "w", "CONOUT$");
    if (!errorLeads)
        Reopen(stderr, "w", "CONOUT$");
}
