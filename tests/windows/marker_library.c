/* A library that tells when it was loaded: its start-up code writes the file
 * "<its own file name>.loaded" beside itself. Put beside the Windows program under the name of
 * a library the program imports or loads (d3d11.dll, version.dll, ...), it shows whether
 * starting the program ran a library from the program's folder. It exports D3D11CreateDevice
 * as VELT's own proxy does, so that a program importing it starts, and VeltMarkerProbe, which
 * the control program imports from it under each name it is planted as. */
#include <windows.h>

__declspec(dllexport) void VeltMarkerProbe(void)
{
}

__declspec(dllexport) HRESULT WINAPI D3D11CreateDevice(void* adapter, int driverType,
                                                       HMODULE software, UINT flags,
                                                       const void* featureLevels, UINT levels,
                                                       UINT sdkVersion, void** device,
                                                       void* featureLevel, void** context)
{
    (void)adapter, (void)driverType, (void)software, (void)flags, (void)featureLevels;
    (void)levels, (void)sdkVersion, (void)featureLevel;
    if (device != NULL)
        *device = NULL;
    if (context != NULL)
        *context = NULL;
    return E_FAIL;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    WCHAR marker[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameW(instance, marker, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return TRUE;
    lstrcpyW(marker + length, L".loaded");
    const HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return TRUE;
}
