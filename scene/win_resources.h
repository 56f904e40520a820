// The scene's data inside the program file: resources of the custom type "DDS"
// (sky faces, meshes, the yacht texture, the surf), and textures made from them.
#pragma once

#include <windows.h>
#include <d3d8.h>

// A read-only view of one resource of the program's own module. The bytes stay valid
// for the life of the process; nothing frees them.
struct ResourceBlob {
    const void* data;
    DWORD size;
};

// The resource `id` of type "DDS"; false when it is missing, empty or cannot be locked.
bool LoadResourceBlob(int id, ResourceBlob* blob);

// A managed texture of the picture's own size and format, one level, from the image
// resource `id`, on currentDevice. A texture already in *texture is released and
// replaced when the new one is made. S_OK when *texture holds a texture afterwards,
// the loader's code when decoding failed, E_FAIL otherwise.
HRESULT CreateTextureFromResource(int id, IDirect3DTexture8** texture);
