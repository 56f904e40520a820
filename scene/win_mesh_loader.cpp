/*
 * Turns a mesh resource into index and vertex buffers of its own. LoadMeshResource picks the route
 * by the kind of data: QTK data is read directly, while an X file comes from the prefetched mesh
 * or, failing that, through a temporary CD3DMesh. That class parses and optimises the file,
 * converts it to the drawn vertex format and keeps its meshes only until CopyMeshBuffers has
 * copied them. FindMediaFile serves the texture files that the X file's materials name.
 */
#include "scene/win_mesh_loader.h"

#include <cstdio>
#include <cstring>

#include "platform/result_codes.h"
#include "ocean/scene_context.h"
#include "ocean/win_direct3d_buffers.h"
#include "scene/win_resources.h"

namespace {

// The loaders answer in the host's result codes (only the constants: the scene does
// not link the host).
static_assert(sizeof(HRESULT) == sizeof(ResultCode), "a result code is an HRESULT");

// The DirectX SDK's media folder with a trailing "\Media\", or "" when none is set.
void MediaFolder(char* folder, size_t capacity) {
    // Every early return below leaves this empty string as the answer.
    folder[0] = '\0';
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\DirectX SDK", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return;
    char value[MAX_PATH] = "";
    DWORD size = sizeof(value) - 1;  // room for a terminator the registry may not store
    DWORD type = 0;
    const LONG r = RegQueryValueExA(key, "DX81SDK Samples Path", nullptr, &type,
                                    reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS || type != REG_SZ) return;
    // The query may fill at most 259 of the 260 bytes, so the terminator lands at index 259 at the
    // latest.
    value[size < sizeof(value) ? size : sizeof(value) - 1] = '\0';
    std::snprintf(folder, capacity, "%s\\Media\\", value);
}

// Tests by opening for reading, so a file that exists but cannot be read counts as not found.
bool Opens(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Copies `source` into `path` (MAX_PATH characters) when it fits.
bool CopyPath(char* path, const char* source) {
    const size_t length = std::strlen(source);
    if (length >= MAX_PATH) return false;
    // The extra byte is the terminator; a name of 259 characters is the longest that fits.
    std::memcpy(path, source, length + 1);
    return true;
}

void ReleaseBuffer(ID3DXBuffer*& buffer) {
    if (buffer) buffer->Release();
    buffer = nullptr;
}

// Copies the 16-bit indices and the vertices of `mesh` into new managed buffers.
bool CopyMeshBuffers(ID3DXMesh* mesh, UINT stride, MeshBuffers* out) {
    const DWORD vertexCount = mesh->GetNumVertices();
    const DWORD triangleCount = mesh->GetNumFaces();
    Direct3DBufferFactory factory(currentDevice);

    // Three 16-bit indices make 6 bytes a triangle: 100 triangles need 600 bytes.
    std::unique_ptr<BufferStorage> indices = factory.CreateIndexBuffer(triangleCount * 6, false);
    std::unique_ptr<BufferStorage> vertices = factory.CreateVertexBuffer(vertexCount * stride, 0, false);
    if (!indices || !vertices) return false;

    bool copied = false;
    IDirect3DIndexBuffer8* meshIndices = nullptr;
    if (SUCCEEDED(mesh->GetIndexBuffer(&meshIndices)) && meshIndices) {
        // Never copy more than the mesh's buffer holds.
        D3DINDEXBUFFER_DESC desc = {};
        // 32-bit indices are refused, because a plain byte copy would split each one into two
        // wrong 16-bit indices.
        const bool fits = SUCCEEDED(meshIndices->GetDesc(&desc)) && desc.Format == D3DFMT_INDEX16 &&
                          desc.Size >= triangleCount * 6;
        BYTE* from = nullptr;
        void* to = fits ? indices->Lock(0, 0, 0) : nullptr;
        if (to && SUCCEEDED(meshIndices->Lock(0, 0, &from, D3DLOCK_READONLY))) {
            std::memcpy(to, from, triangleCount * 6);
            meshIndices->Unlock();
            copied = true;
        }
        // Our buffer is unlocked even when locking the mesh's own buffer failed.
        if (to) indices->Unlock();
        meshIndices->Release();
    }
    if (!copied) return false;

    copied = false;
    IDirect3DVertexBuffer8* meshVertices = nullptr;
    if (SUCCEEDED(mesh->GetVertexBuffer(&meshVertices)) && meshVertices) {
        D3DVERTEXBUFFER_DESC desc = {};
        // The stride has to be that of the mesh's vertex format, or vertices would be copied out
        // of step. For the format used here it is 12 bytes of position, 12 of normal and 8 of
        // texture coordinates, 32 in all.
        const bool fits = SUCCEEDED(meshVertices->GetDesc(&desc)) && desc.Size >= vertexCount * stride;
        BYTE* from = nullptr;
        void* to = fits ? vertices->Lock(0, 0, 0) : nullptr;
        if (to && SUCCEEDED(meshVertices->Lock(0, 0, &from, D3DLOCK_READONLY))) {
            std::memcpy(to, from, vertexCount * stride);
            meshVertices->Unlock();
            copied = true;
        }
        if (to) vertices->Unlock();
        meshVertices->Release();
    }
    if (!copied) return false;

    *out = MeshBuffers{std::move(vertices), vertexCount, stride, std::move(indices), triangleCount};
    return true;
}

// The conversion to `fvf` comes before the copy so that the vertices have the given stride. The
// local CD3DMesh releases its meshes on return, when `out` already owns separate buffers.
HRESULT LoadXMesh(int id, DWORD fvf, UINT stride, MeshBuffers* out) {
    CD3DMesh mesh("CD3DFile_Mesh");
    if (FAILED(mesh.CreateFromResource(currentDevice, id))) return ResultFilesMissing;
    if (FAILED(mesh.SetVertexFormat(currentDevice, fvf)) || !mesh.systemMemoryMesh) return E_FAIL;
    return CopyMeshBuffers(mesh.systemMemoryMesh, stride, out) ? S_OK : E_FAIL;
}

}  // namespace

HRESULT LoadMeshResource(int id, MeshBuffers* out) {
    ResourceBlob blob;
    if (!LoadResourceBlob(id, &blob)) return E_FAIL;
    MeshBuffers loaded;
    switch (DetectMeshFile(blob.data, blob.size)) {
        case MeshFileKind::Qtk: {
            Direct3DBufferFactory factory(currentDevice);
            LoadQtkMesh(blob.data, blob.size, factory, &loaded);
            break;
        }
        case MeshFileKind::XFile: {
            PreparedMesh prepared;
            Direct3DBufferFactory factory(currentDevice);
            // A prepared mesh with another stride is passed over, and the D3DX route then makes
            // one of the right layout.
            if (TakePrefetchedMesh(id, &prepared) && prepared.stride == kMeshVertexStride) {
                LoadPreparedMesh(prepared, factory, &loaded);
            } else if (FAILED(LoadXMesh(id, kMeshVertexFvf, kMeshVertexStride, &loaded))) {
                loaded = MeshBuffers();
            }
            break;
        }
        case MeshFileKind::Unknown:
            return E_FAIL;
    }
    // A mesh that could not be read leaves the node without geometry; that is not an
    // error the caller acts on.
    *out = std::move(loaded);
    return S_OK;
}

CD3DMesh::CD3DMesh(const char* meshName) {
    name[0] = '\0';
    if (meshName) {
        std::strncpy(name, meshName, sizeof(name) - 1);
        // strncpy writes no terminator when the name fills all 511 characters.
        name[sizeof(name) - 1] = '\0';
    }
}

CD3DMesh::~CD3DMesh() { Destroy(); }

HRESULT CD3DMesh::CreateFromResource(IDirect3DDevice8* device, int id) {
    ResourceBlob blob;
    if (!device || !LoadResourceBlob(id, &blob)) return E_FAIL;

    ID3DXBuffer* adjacency = nullptr;
    ID3DXBuffer* materialBuffer = nullptr;
    ID3DXMesh* mesh = nullptr;
    DWORD count = 0;
    HRESULT hr = D3DXLoadMeshFromXInMemory(static_cast<BYTE*>(const_cast<void*>(blob.data)), blob.size,
                                           D3DXMESH_SYSTEMMEM, device, &adjacency, &materialBuffer,
                                           &count, &mesh);
    // Returning before Destroy keeps the mesh held so far when the new data cannot be parsed.
    if (FAILED(hr)) return hr;
    Destroy();
    systemMemoryMesh = mesh;
    materialCount = count;

    const DWORD* adjacencyData = adjacency ? static_cast<const DWORD*>(adjacency->GetBufferPointer()) : nullptr;
    // Reorders the mesh in place; the adjacency from the loader tells it which triangles are
    // neighbours.
    hr = systemMemoryMesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                                           adjacencyData, nullptr, nullptr, nullptr);
    if (FAILED(hr)) {
        ReleaseBuffer(adjacency);
        ReleaseBuffer(materialBuffer);
        return hr;
    }

    if (materialBuffer && materialCount > 0) {
        const D3DXMATERIAL* source = static_cast<const D3DXMATERIAL*>(materialBuffer->GetBufferPointer());
        materials = std::make_unique<D3DMATERIAL8[]>(materialCount);
        textures = std::make_unique<IDirect3DTexture8*[]>(materialCount);
        for (DWORD i = 0; i < materialCount; ++i) {
            materials[i] = source[i].MatD3D;
            // X files carry no ambient colour, so the diffuse one stands in for it.
            materials[i].Ambient = materials[i].Diffuse;
            textures[i] = nullptr;
            const char* file = source[i].pTextureFilename;
            // A material without a usable texture keeps its null entry; a missing texture does not
            // fail the mesh.
            if (!file || !file[0]) continue;
            char texturePath[MAX_PATH];
            char resolved[MAX_PATH];
            if (!CopyPath(texturePath, file)) continue;
            if (FAILED(FindMediaFile(resolved, texturePath))) continue;
            if (FAILED(D3DXCreateTextureFromFileA(device, resolved, &textures[i]))) textures[i] = nullptr;
        }
    }
    ReleaseBuffer(adjacency);
    ReleaseBuffer(materialBuffer);
    return S_OK;
}

// Both clones are made before either old mesh is released, so a failure of the second only has to
// drop the first clone.
HRESULT CD3DMesh::SetVertexFormat(IDirect3DDevice8* device, DWORD fvf) {
    ID3DXMesh* systemClone = nullptr;
    ID3DXMesh* deviceClone = nullptr;
    if (systemMemoryMesh &&
        FAILED(systemMemoryMesh->CloneMeshFVF(D3DXMESH_SYSTEMMEM, fvf, device, &systemClone)))
        return E_FAIL;
    if (deviceMesh && FAILED(deviceMesh->CloneMeshFVF(0, fvf, device, &deviceClone))) {
        if (systemClone) systemClone->Release();
        return E_FAIL;
    }
    if (systemMemoryMesh) systemMemoryMesh->Release();
    if (deviceMesh) deviceMesh->Release();
    systemMemoryMesh = systemClone;
    deviceMesh = deviceClone;
    // The source may have had no normals, in which case the clone's are not filled with usable
    // values until now.
    if (systemMemoryMesh) D3DXComputeNormals(systemMemoryMesh, nullptr);
    if (deviceMesh) D3DXComputeNormals(deviceMesh, nullptr);
    return S_OK;
}

void CD3DMesh::Destroy() {
    if (systemMemoryMesh) systemMemoryMesh->Release();
    if (deviceMesh) deviceMesh->Release();
    systemMemoryMesh = nullptr;
    deviceMesh = nullptr;
    if (textures) {
        // materialCount is the length of the texture array, so it may be zeroed only after this
        // loop. With all fields cleared at the end, a second call does nothing.
        for (DWORD i = 0; i < materialCount; ++i)
            if (textures[i]) textures[i]->Release();
    }
    textures.reset();
    materials.reset();
    materialCount = 0;
}

HRESULT FindMediaFile(char* path, const char* name) {
    if (!path || !name) return E_INVALIDARG;
    char full[1024];
    char* filePart = nullptr;
    const DWORD length = GetFullPathNameA(name, sizeof(full), full, &filePart);
    // When the buffer is too small the call returns the size it needs, so a result above 1023
    // means `full` holds no path.
    if (length == 0 || length > sizeof(full) - 1) return E_FAIL;
    // There is no file part when the path ends in a backslash; the whole path is used then.
    const char* bare = filePart ? filePart : full;

    if (std::strlen(full) < MAX_PATH && Opens(full)) return CopyPath(path, full) ? S_OK : E_FAIL;
    if (std::strlen(bare) < MAX_PATH && Opens(bare)) return CopyPath(path, bare) ? S_OK : E_FAIL;

    char folder[MAX_PATH];
    MediaFolder(folder, sizeof(folder));
    char inMedia[MAX_PATH];
    // With the folder "C:\SDK\Media\" and the name "art\sail.bmp" this tries
    // "C:\SDK\Media\sail.bmp": the name's own directory is dropped. Without an SDK folder it is
    // the bare name again.
    const int written = std::snprintf(inMedia, sizeof(inMedia), "%s%s", folder, bare);
    // A count of MAX_PATH or more means the path was cut short, and a cut path must not be opened.
    if (written > 0 && written < MAX_PATH && Opens(inMedia)) return CopyPath(path, inMedia) ? S_OK : E_FAIL;

    if (!CopyPath(path, name)) path[0] = '\0';
    return E_FAIL;
}
