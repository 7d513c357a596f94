/* A program that imports d3d11.dll, as the installer once did: started with the marker library
 * beside it, it must leave the mark, or the marker check proves nothing. */
#include <windows.h>
#include <d3d11.h>

int main(void)
{
    ID3D11Device* device = NULL;
    const HRESULT result = D3D11CreateDevice(NULL, D3D_DRIVER_TYPE_NULL, NULL, 0, NULL, 0,
                                             D3D11_SDK_VERSION, &device, NULL, NULL);
    if (device != NULL)
        device->lpVtbl->Release(device);
    return SUCCEEDED(result) ? 0 : 1;
}
