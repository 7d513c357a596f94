/* Stands in for the game under Wine: started as TS4_x64.exe beside a d3d11.dll, it loads
 * "d3d11.dll" as the game does and prints whose library it got: "velt" when the library
 * exports the marker's probe (tests/windows/marker_library.c), "wine" for any other, "none"
 * when no library was loaded at all. */
#include <stdio.h>
#include <windows.h>

int main(void)
{
    const HMODULE library = LoadLibraryW(L"d3d11.dll");
    if (library == NULL)
        puts("none");
    else
        puts(GetProcAddress(library, "VeltMarkerProbe") != NULL ? "velt" : "wine");
    return 0;
}
