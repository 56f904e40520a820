// Mesh resources into managed buffers: the program's own "QTK" format directly, X files
// (text or binary) from the mesh prepared ahead (scene/mesh_prefetch.h) when there is
// one, otherwise through the D3DX loader in a CD3DMesh, which gives the same bytes.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <memory>

#include "graphics/d3dx8.h"
#include "scene/mesh_format.h"

// The mesh vertex the mesh pass draws: position, normal, one texture coordinate pair.
constexpr DWORD kMeshVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr UINT kMeshVertexStride = 32;

// Loads mesh resource `id` on currentDevice. E_FAIL, with `out` untouched, when the
// resource is missing or is neither "QTK" nor "xof". Otherwise S_OK and `out` holds the
// buffers, which are empty (counts 0) when the mesh inside could not be read.
HRESULT LoadMeshResource(int id, MeshBuffers* out);

// An X-file mesh with its materials, as the D3DX loader gives it.
class CD3DMesh {
public:
    explicit CD3DMesh(const char* name);
    CD3DMesh(const CD3DMesh&) = delete;
    CD3DMesh& operator=(const CD3DMesh&) = delete;
    virtual ~CD3DMesh();

    // Loads the X data of resource `id` into a system-memory mesh, optimised (compact,
    // attribute-sorted, vertex-cache order), with its materials and their textures.
    HRESULT CreateFromResource(IDirect3DDevice8* device, int id);
    // Converts the meshes to vertex format `fvf` and recomputes their normals; on
    // failure the old meshes stay.
    HRESULT SetVertexFormat(IDirect3DDevice8* device, DWORD fvf);
    // Releases meshes, materials and textures.
    void Destroy();

    char name[512];
    ID3DXMesh* systemMemoryMesh = nullptr;
    ID3DXMesh* deviceMesh = nullptr;  // never filled on the loading path
    DWORD materialCount = 0;
    std::unique_ptr<D3DMATERIAL8[]> materials;
    std::unique_ptr<IDirect3DTexture8*[]> textures;  // entries may be null
    bool useMaterials = true;
};

// Finds a media file: the name as a full path, then the bare file name in the current
// directory, then the bare name in the DirectX SDK's media folder. `path` holds
// MAX_PATH characters. E_INVALIDARG for a null argument; E_FAIL (with `path` set to
// `name` when it fits) when nothing opens.
HRESULT FindMediaFile(char* path, const char* name);
