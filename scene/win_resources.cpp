#include "scene/win_resources.h"

#include "graphics/d3dx8.h"
#include "ocean/scene_context.h"

bool LoadResourceBlob(int id, ResourceBlob* blob) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), "DDS");
    if (!found) return false;
    const DWORD size = SizeofResource(module, found);
    if (size == 0) return false;
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) return false;
    const void* data = LockResource(loaded);
    if (!data) return false;
    blob->data = data;
    blob->size = size;
    return true;
}

HRESULT CreateTextureFromResource(int id, IDirect3DTexture8** texture) {
    ResourceBlob blob;
    if (LoadResourceBlob(id, &blob) && currentDevice) {
        IDirect3DTexture8* made = nullptr;
        const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
            currentDevice, blob.data, blob.size, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
            D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr, &made);
        if (FAILED(hr)) return hr;
        // The node's old texture goes only once the new one exists.
        if (*texture) (*texture)->Release();
        *texture = made;
    }
    return *texture ? S_OK : E_FAIL;
}
