// The scene's data inside the program file: resources of the custom type "DDS"
// (sky faces, meshes, the yacht texture, the surf), and textures made from them.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <vector>

#include "graphics/image.h"
#include "scene/mesh_format.h"

// A read-only view of one resource of the program's own module. The bytes stay valid
// for the life of the process; nothing frees them.
struct ResourceBlob {
    const void* data;
    DWORD size;
};

// The resource `id` of type "DDS"; false when it is missing, empty or cannot be locked.
bool LoadResourceBlob(int id, ResourceBlob* blob);

// Starts decoding the sky's six pictures and the yacht's texture on worker threads
// (scene/picture_prefetch.h), for CreateTextureFromResource to take when the scene
// is built, and preparing the yacht's X-file meshes on one more (scene/mesh_prefetch.h),
// for LoadMeshResource. Call it once, as early as the run mode is known; later calls
// do nothing.
void PrefetchSceneData();

// Lets go of the prefetched pictures and meshes not taken yet: every later load makes
// its own.
void DropPrefetchedData();

// The prefetched mesh of resource `id` (scene/mesh_prefetch.h: MeshPrefetch::Take).
bool TakePrefetchedMesh(int id, PreparedMesh* mesh);

// A managed texture of the picture's own size and format, one level, from the image
// resource `id`, on currentDevice. A texture already in *texture is released and
// replaced when the new one is made. S_OK when *texture holds a texture afterwards,
// the loader's code when decoding failed, E_FAIL otherwise. Takes the prefetched
// picture of `id` when there is one: the same texture, without decoding it here.
// `cubeLevels`, when given, receives the cube-face levels the prefetch made from it
// (PicturePrefetch::Take), and is left empty otherwise.
HRESULT CreateTextureFromResource(int id, IDirect3DTexture8** texture, std::vector<gfx::Image>* cubeLevels = nullptr);
