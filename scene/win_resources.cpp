/*
 * Finds the program's DDS resources and turns picture resources into textures, with worker threads
 * doing the decoding ahead of time. PrefetchSceneData hands the raw bytes to two shared stores,
 * one of pictures and one of meshes; CreateTextureFromResource and TakePrefetchedMesh later take
 * from them by resource id. A picture the store cannot supply is decoded on the spot, so the
 * prefetch saves time but does not decide what is loaded.
 */
#include "scene/win_resources.h"

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "graphics/d3dx8.h"
#include "graphics/win_texture_from_image.h"
#include "ocean/scene_context.h"
#include "resources/resource_ids.h"
#include "scene/mesh_prefetch.h"
#include "scene/picture_prefetch.h"
#include "scene/win_mesh_loader.h"
#include "scene/win_sky_box.h"

namespace {

// A function-local static is built at first use, once even when threads race for it, so no
// start-up order among globals matters.
PicturePrefetch& ScenePictures() {
    static PicturePrefetch pictures;
    return pictures;
}

MeshPrefetch& SceneMeshes() {
    static MeshPrefetch meshes;
    return meshes;
}

}  // namespace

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

void PrefetchSceneData() {
    std::vector<PicturePrefetch::Source> sources;
    ResourceBlob blob;
    for (int id = IDR_SKY_POSITIVE_X; id <= IDR_SKY_NEGATIVE_Z; ++id)
        if (LoadResourceBlob(id, &blob)) sources.push_back({id, blob.data, blob.size, 1, kSkyCubeEdge});
    // The hull and the sail share the yacht's texture.
    if (LoadResourceBlob(IDR_YACHT_TEXTURE, &blob)) sources.push_back({IDR_YACHT_TEXTURE, blob.data, blob.size, 2, 0});
    // A few workers are enough to be done before the device is: more would only hold
    // more pictures' decoding buffers at once.
    const unsigned workers = std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
    // hardware_concurrency may answer 0, which the inner max lifts to one worker; 2 threads give 2
    // workers and 16 give 4.
    ScenePictures().Start(std::move(sources), workers);

    // Only X files go to the store: LoadMeshResource has QTK data read directly and asks for a
    // prefetched mesh in the X-file case alone.
    std::vector<MeshPrefetch::Source> meshes;
    for (int id : {IDR_HULL_MESH, IDR_SAIL_MESH})
        if (LoadResourceBlob(id, &blob) && DetectMeshFile(blob.data, blob.size) == MeshFileKind::XFile)
            meshes.push_back({id, blob.data, blob.size});
    SceneMeshes().Start(std::move(meshes), kMeshVertexFvf);
}

void DropPrefetchedData() {
    ScenePictures().Drop();
    SceneMeshes().Drop();
}

bool TakePrefetchedMesh(int id, PreparedMesh* mesh) { return SceneMeshes().Take(id, mesh); }

HRESULT CreateTextureFromResource(int id, IDirect3DTexture8** texture, std::vector<gfx::Image>* cubeLevels) {
    ResourceBlob blob;
    if (LoadResourceBlob(id, &blob) && currentDevice) {
        IDirect3DTexture8* made = nullptr;
        gfx::Image picture;
        const HRESULT hr =
            ScenePictures().Take(id, &picture, cubeLevels)
                ? gfx::CreateTextureFromImage(currentDevice, std::move(picture), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                              D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0,
                                              &made)
                : D3DXCreateTextureFromFileInMemoryEx(currentDevice, blob.data, blob.size, D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                      D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr, &made);
        if (FAILED(hr)) return hr;
        // The node's old texture goes only once the new one exists.
        if (*texture) (*texture)->Release();
        *texture = made;
    }
    // With the resource missing or no device, a texture held before stays and counts as success;
    // without one the answer is E_FAIL.
    return *texture ? S_OK : E_FAIL;
}
