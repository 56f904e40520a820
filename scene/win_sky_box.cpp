#include "scene/win_sky_box.h"

#include "graphics/d3dx8.h"
#include "ocean/scene_context.h"
#include "scene/win_resources.h"

SkyBox::SkyBox(int firstFaceId, float size) {
    boxSize = size;
    IDirect3DTexture8* faces[kSkyFaceCount] = {};
    for (int i = 0; i < kSkyFaceCount; ++i) CreateTextureFromResource(firstFaceId + i, &faces[i]);

    if (currentDevice &&
        SUCCEEDED(D3DXCreateCubeTexture(currentDevice, kSkyCubeEdge, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                        D3DPOOL_MANAGED, &cubeTexture))) {
        for (int i = 0; i < kSkyFaceCount; ++i) {
            if (!faces[i]) continue;
            IDirect3DSurface8* source = nullptr;
            IDirect3DSurface8* target = nullptr;
            faces[i]->GetSurfaceLevel(0, &source);
            cubeTexture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(i), 0, &target);
            if (source && target)
                D3DXLoadSurfaceFromSurface(target, nullptr, nullptr, source, nullptr, nullptr,
                                           D3DX_DEFAULT, 0);
            if (source) source->Release();
            if (target) target->Release();
        }
        D3DXFilterTexture(cubeTexture, nullptr, 0, D3DX_DEFAULT);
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
