/* A program that imports d3d11.dll, as the installer once did: started with the marker library
 * beside it, it must leave the mark, or the marker check proves nothing. */
#include <windows.h>
#include <d3d11.h>

int main(void)
{
    return D3D11CreateDevice != NULL ? 0 : 1;
}
