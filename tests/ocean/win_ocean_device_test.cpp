// The sea on a real Direct3D 8 device (Wine's here): buffers, upload, material, drawing.
#include <windows.h>
#include <d3d8.h>

#include <gtest/gtest.h>

#include <cstring>

#include "platform/crt_random.h"
#include "ocean/ocean_surface.h"
#include "ocean/scene_context.h"
#include "ocean/win_direct3d_buffers.h"
#include "tests/support/real_device.h"

namespace {

// Each test gets its own device, published through currentDevice for the buffer factory to use.
// The factory and the sea are locals of the test body, so both are gone before TearDown closes the
// device.
class DeviceTest : public ::testing::Test {
protected:
    static constexpr UINT kWidth = 160, kHeight = 120;

    void SetUp() override {
        RealDeviceSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        // DrawAndRead locks the back buffer directly, which Direct3D 8 allows only when it was
        // created lockable.
        settings.lockableBackBuffer = true;
        const std::string missing = real_.Open(settings);
        // A skip here returns before currentDevice is set, and the test body does not run.
        // TearDown still does, so Close also follows an Open that failed.
        if (!missing.empty()) GTEST_SKIP() << missing;
        device_ = real_.device;
        format_ = real_.format;
        currentDevice = device_;

        D3DXVECTOR3 eye(0, 30, 90), at(0, 20, 0), up(0, 1, 0);
        D3DXMatrixLookAtRH(&camera_.viewMatrix, &eye, &at, &up);
        D3DXMatrixPerspectiveFovRH(&camera_.projectionMatrix, 1.0471976f,
                                   float(kWidth) / float(kHeight), 1.0f, 2000.0f);
        // Creating a sea draws its noise from this generator, so reseeding gives every test the
        // same waves whatever ran before.
        crt::srand(0);
    }

    void TearDown() override {
        currentDevice = nullptr;
        real_.Close();
    }

    // Draws the sea unlit (the vertex colour as it stands) on black; returns the colour
    // at the given back-buffer pixel as 0xRRGGBB.
    uint32_t DrawAndRead(OceanSurface& sea, UINT x, UINT y) {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        device_->SetTransform(D3DTS_WORLD, &identity);
        device_->SetTransform(D3DTS_VIEW, &camera_.viewMatrix);
        device_->SetTransform(D3DTS_PROJECTION, &camera_.projectionMatrix);
        // With lighting off, stage 0 passing on the diffuse colour alone, and no culling or depth
        // test, a covered pixel shows the vertex colour whatever the triangle's winding. Depth
        // must stay off because Clear below resets only the colour target.
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_ZENABLE, FALSE);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device_->SetVertexShader(kOceanVertexFvf);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        EXPECT_TRUE(SUCCEEDED(device_->BeginScene()));
        EXPECT_TRUE(sea.DrawSurface());
        device_->EndScene();
        IDirect3DSurface8* back = nullptr;
        // 0xDEAD marks a failed read. Its red byte is 0, so it fails both the water check (red
        // near 0xC0) and the black check.
        if (FAILED(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back))) return 0xDEAD;
        D3DLOCKED_RECT lr;
        uint32_t colour = 0xDEAD;
        if (SUCCEEDED(back->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
            const uint8_t* rowBytes = static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch;
            if (format_ == D3DFMT_X8R8G8B8 || format_ == D3DFMT_A8R8G8B8) {
                uint32_t p;
                std::memcpy(&p, rowBytes + 4 * x, 4);
                colour = p & 0xFFFFFF;
            } else if (format_ == D3DFMT_R5G6B5) {
                uint16_t p;
                std::memcpy(&p, rowBytes + 2 * x, 2);
                // Each channel moves to the top of its byte with the low bits left zero: 0xC0FFAA
                // stored in 16 bits reads back as 0xC0FCA8. The callers' tolerance of 8 covers
                // this loss.
                colour = ((p >> 11) << 19) | (((p >> 5) & 63) << 10) | ((p & 31) << 3);
            }
            back->UnlockRect();
        }
        back->Release();
        return colour;
    }

    RealDevice real_;
    IDirect3DDevice8* device_ = nullptr;
    D3DFORMAT format_ = D3DFMT_UNKNOWN;
    SceneCamera camera_;
};

TEST_F(DeviceTest, BuffersHoldWhatTheSurfaceComputed) {
    Direct3DBufferFactory buffers(currentDevice);
    uint32_t ms = 1000;
    // The clock reads ms by reference, so adding to ms below advances the sea's time.
    auto sea = CreateOceanSurface(1, 50, buffers, [&ms] { return ms; });
    ASSERT_NE(sea->vertexBuffer.buffer(), nullptr);
    ASSERT_NE(sea->indexBuffer.buffer(), nullptr);
    D3DVERTEXBUFFER_DESC vd;
    sea->vertexBuffer.buffer()->GetDesc(&vd);
    // Quality 1 is a grid of 32 by 64 vertices. Each takes 28 bytes: position 12, normal 12,
    // colour 4.
    EXPECT_EQ(vd.Size, 2048u * 28);
    EXPECT_EQ(vd.FVF, 0x52u);
    EXPECT_EQ(vd.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(vd.Usage & D3DUSAGE_DYNAMIC, DWORD(D3DUSAGE_DYNAMIC));
    D3DINDEXBUFFER_DESC id;
    sea->indexBuffer.buffer()->GetDesc(&id);
    EXPECT_EQ(id.Format, D3DFMT_INDEX16);
    EXPECT_EQ(id.Pool, D3DPOOL_MANAGED);
    // The grid has 31 x 63 cells of two triangles, so six 2-byte indices per cell: 23,436 bytes.
    EXPECT_EQ(id.Size, 6u * 31 * 63 * 2);

    ms += 20;
    sea->UpdateSurface(camera_.viewMatrix, camera_.projectionMatrix);
    uint8_t* data = sea->vertexBuffer.Lock(0, 0, D3DLOCK_READONLY);
    ASSERT_NE(data, nullptr);
    // The grid was written straight into the buffer: heights, colour and border normals.
    for (uint32_t k = 0; k < 2048; ++k) {
        OceanVertex v;
        std::memcpy(&v, data + 28 * k, 28);
        // Exact equality holds because nothing animates the noise between the update and this
        // query.
        ASSERT_EQ(v.position.y, sea->SampleHeight(v.position.x, v.position.z)) << k;
        ASSERT_EQ(v.diffuse, 0xE0C0FFAAu) << k;
        // These are the first row (k below 32) and the first column (multiples of 32).
        if (k < 32 || k % 32 == 0) {
            ASSERT_EQ(v.normal, D3DXVECTOR3(0, 1, 0)) << k;
        }
    }
    sea->vertexBuffer.Unlock();
    EXPECT_GT(sea->noiseTime, 0.0f);  // the sea's clock drives it
}

TEST_F(DeviceTest, WaterMaterialIsOnlyHighlights) {
    Direct3DBufferFactory buffers(currentDevice);
    auto sea = CreateOceanSurface(1, 50, buffers, [] { return 0u; });
    sea->ApplyWaterMaterial();
    D3DMATERIAL8 m;
    ASSERT_TRUE(SUCCEEDED(device_->GetMaterial(&m)));
    EXPECT_EQ(m.Specular.r, 0.5f);
    EXPECT_EQ(m.Specular.a, 1.0f);
    EXPECT_EQ(m.Power, 100.0f);
    EXPECT_EQ(m.Diffuse.r, 0.0f);
    EXPECT_EQ(m.Ambient.g, 0.0f);
    EXPECT_EQ(m.Emissive.b, 0.0f);
}

TEST_F(DeviceTest, DrawsTheWaterBelowTheHorizonOnly) {
    Direct3DBufferFactory buffers(currentDevice);
    auto sea = CreateOceanSurface(2, 50, buffers, [] { return 0u; });
    // The update is needed even with a stopped clock, because it places the vertices.
    sea->UpdateSurface(camera_.viewMatrix, camera_.projectionMatrix);
    // Bottom centre is water in the vertex colour (0xC0FFAA), top centre is sky (black).
    const uint32_t water = DrawAndRead(*sea, kWidth / 2, kHeight - 4);
    EXPECT_NEAR(int(water >> 16), 0xC0, 8) << std::hex << water;
    EXPECT_NEAR(int((water >> 8) & 0xFF), 0xFF, 8) << std::hex << water;
    EXPECT_NEAR(int(water & 0xFF), 0xAA, 8) << std::hex << water;
    EXPECT_EQ(DrawAndRead(*sea, kWidth / 2, 2), 0u);

    // Without its vertex buffer the surface draws nothing and still reports true.
    sea->ReleaseVertexBuffer();
    // DrawAndRead clears to black first, so the water drawn earlier cannot linger here.
    EXPECT_EQ(DrawAndRead(*sea, kWidth / 2, kHeight - 4), 0u);
}

TEST_F(DeviceTest, BeforeAnyUpdateTheCreationContentsAreDrawn) {
    Direct3DBufferFactory buffers(currentDevice);
    auto sea = CreateOceanSurface(1, 50, buffers, [] { return 0u; });
    // All positions are still at the origin: nothing covers the screen's bottom.
    EXPECT_EQ(DrawAndRead(*sea, kWidth / 2, kHeight - 4), 0u);
}

}  // namespace
