// The sky built from pictures decoded ahead on worker threads against the sky built
// on this thread alone, on the real Direct3D 8 of Wine: every byte of every face
// texture and of every level of every cube face must be the same.
#include <windows.h>
#include <d3d8.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ocean/scene_context.h"
#include "resources/resource_ids.h"
#include "scene/win_resources.h"
#include "scene/win_sky_box.h"
#include "tests/support/real_device.h"

namespace {

// The rows of one locked surface, without the pitch's padding.
std::vector<BYTE> Bytes(IDirect3DSurface8* surface) {
    std::vector<BYTE> bytes;
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    if (FAILED(surface->GetDesc(&desc)) || FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return bytes;
    const UINT rowBytes = desc.Width * (desc.Format == D3DFMT_R5G6B5 ? 2 : 4);
    for (UINT y = 0; y < desc.Height; ++y) {
        const BYTE* row = static_cast<const BYTE*>(locked.pBits) + size_t(y) * locked.Pitch;
        bytes.insert(bytes.end(), row, row + rowBytes);
    }
    surface->UnlockRect();
    return bytes;
}

// Every surface of the sky in a fixed order: the six drawn faces, then the cube's
// faces with all their levels.
std::vector<std::vector<BYTE>> Surfaces(const SkyBox& sky) {
    std::vector<std::vector<BYTE>> all;
    for (IDirect3DTexture8* face : sky.faceTextures) {
        IDirect3DSurface8* surface = nullptr;
        if (face && SUCCEEDED(face->GetSurfaceLevel(0, &surface))) {
            all.push_back(Bytes(surface));
            surface->Release();
        } else {
            all.emplace_back();
        }
    }
    if (!sky.cubeTexture) return all;
    for (int face = 0; face < 6; ++face) {
        for (DWORD level = 0; level < sky.cubeTexture->GetLevelCount(); ++level) {
            IDirect3DSurface8* surface = nullptr;
            if (SUCCEEDED(sky.cubeTexture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level, &surface))) {
                all.push_back(Bytes(surface));
                surface->Release();
            } else {
                all.emplace_back();
            }
        }
    }
    return all;
}

TEST(SkyFromWorkers, IsByteForByteTheSkyOfOneThread) {
    RealDevice real;
    RealDeviceSettings settings;
    const std::string missing = real.Open(settings);
    ASSERT_TRUE(missing.empty()) << missing;
    currentDevice = real.device;

    PrefetchSceneData();
    std::vector<std::vector<BYTE>> fromWorkers, fromOneThread;
    {
        SkyBox sky(IDR_SKY_POSITIVE_X, 2000.0f);  // takes the six prefetched pictures
        ASSERT_NE(sky.cubeTexture, nullptr);
        EXPECT_EQ(sky.cubeTexture->GetLevelCount(), 8u);
        fromWorkers = Surfaces(sky);
    }
    DropPrefetchedData();
    {
        SkyBox sky(IDR_SKY_POSITIVE_X, 2000.0f);  // nothing left to take: decodes here
        fromOneThread = Surfaces(sky);
    }
    currentDevice = nullptr;

    ASSERT_EQ(fromWorkers.size(), 6u + 6u * 8u);
    ASSERT_EQ(fromWorkers.size(), fromOneThread.size());
    for (size_t i = 0; i < fromWorkers.size(); ++i) {
        ASSERT_FALSE(fromWorkers[i].empty()) << "surface " << i;
        EXPECT_TRUE(fromWorkers[i] == fromOneThread[i]) << "surface " << i << " differs";
    }
}

}  // namespace
