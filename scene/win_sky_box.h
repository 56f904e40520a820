// The night sky: six face textures drawn as a box around the eye, and the same six
// pictures as one mip-mapped cube map that the water reflects.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include "scene/sky_layout.h"

class SkyBox {
public:
    // Loads the faces firstFaceId .. firstFaceId + 5 (+x, -x, +y, -y, +z, -z) on
    // currentDevice and builds the 128-texel cube map from them. What fails to load is
    // left empty: that side draws untextured and its cube face stays unfilled.
    SkyBox(int firstFaceId, float boxSize);
    SkyBox(const SkyBox&) = delete;
    SkyBox& operator=(const SkyBox&) = delete;
    ~SkyBox();

    IDirect3DTexture8* faceTextures[kSkyFaceCount] = {};  // in drawing order
    IDirect3DCubeTexture8* cubeTexture = nullptr;
    float boxSize = 1.0f;
};

constexpr UINT kSkyCubeEdge = 128;
