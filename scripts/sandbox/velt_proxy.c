/* The demo package's d3d11.dll: a real 64-bit Windows library that the installer can check and
 * move like the real proxy, with nothing inside. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}

/* Says which package this is, for anyone who looks at the library's exports. */
__declspec(dllexport) const char* VeltSandboxPackage(void)
{
    return "VELT demo package";
}
