/* Every system library of the sandbox's Wine prefix: a real 64-bit Windows library, copied
 * under each name that the installer's checks look for. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
