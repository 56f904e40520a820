#include "scene/win_sky_box.h"

#include <vector>

#include "graphics/d3dx8.h"
#include "graphics/image.h"
#include "ocean/scene_context.h"
#include "scene/win_resources.h"

namespace {

bool IsExact32Bit(D3DFORMAT format) { return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8; }

// Writes levels made ahead of time into one face of the cube. They equal what scaling
// the face texture into level 0 and filtering the chain would give when both the face
// texture and the cube hold 32 bits a texel: then nothing is lost on the way through
// their surfaces. False, with the face to be filled the usual way, otherwise.
bool WriteCubeFace(IDirect3DCubeTexture8* cube, int face, IDirect3DTexture8* faceTexture,
                   const std::vector<gfx::Image>& levels) {
    D3DSURFACE_DESC desc;
    if (levels.empty() || FAILED(faceTexture->GetLevelDesc(0, &desc)) || !IsExact32Bit(desc.Format)) return false;
    const DWORD count = cube->GetLevelCount();
    if (count > levels.size()) return false;
    for (DWORD level = 0; level < count; ++level) {
        const gfx::Image& image = levels[level];
        if (FAILED(cube->GetLevelDesc(level, &desc)) || !IsExact32Bit(desc.Format) || desc.Width != image.width ||
            desc.Height != image.height)
            return false;
        D3DLOCKED_RECT locked;
        if (FAILED(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), level, &locked, nullptr, 0))) return false;
        const bool written =
            gfx::WritePixels(image, desc.Format, locked.pBits, static_cast<size_t>(locked.Pitch));
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), level);
        if (!written) return false;
    }
    return true;
}

}  // namespace

SkyBox::SkyBox(int firstFaceId, float size) {
    boxSize = size;
    IDirect3DTexture8* faces[kSkyFaceCount] = {};
    std::vector<gfx::Image> cubeLevels[kSkyFaceCount];
    for (int i = 0; i < kSkyFaceCount; ++i) CreateTextureFromResource(firstFaceId + i, &faces[i], &cubeLevels[i]);

    if (currentDevice &&
        SUCCEEDED(D3DXCreateCubeTexture(currentDevice, kSkyCubeEdge, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                        D3DPOOL_MANAGED, &cubeTexture))) {
        bool filterChain = false;
        for (int i = 0; i < kSkyFaceCount; ++i) {
            if (!faces[i]) continue;
            if (WriteCubeFace(cubeTexture, i, faces[i], cubeLevels[i])) continue;
            IDirect3DSurface8* source = nullptr;
            IDirect3DSurface8* target = nullptr;
            faces[i]->GetSurfaceLevel(0, &source);
            cubeTexture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(i), 0, &target);
            if (source && target)
                D3DXLoadSurfaceFromSurface(target, nullptr, nullptr, source, nullptr, nullptr,
                                           D3DX_DEFAULT, 0);
            if (source) source->Release();
            if (target) target->Release();
            filterChain = true;
        }
        // Faces written whole above come out of the filter as they went in.
        if (filterChain) D3DXFilterTexture(cubeTexture, nullptr, 0, D3DX_DEFAULT);
    }

    for (int side = 0; side < kSkyFaceCount; ++side) faceTextures[side] = faces[kSkyDrawOrder[side]];
}

SkyBox::~SkyBox() {
    for (IDirect3DTexture8*& face : faceTextures) {
        if (face) face->Release();
        face = nullptr;
    }
    if (cubeTexture) cubeTexture->Release();
    cubeTexture = nullptr;
}
