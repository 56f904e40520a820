// The scene on the real Direct3D 8 of Wine: frames are drawn into the back buffer of
// a windowed device, copied out before any Present, and judged as a viewer would.
// VELMARIS_SHOT_DIR, when set, receives the frames as .bmp files to look at.
#include <windows.h>
#include <d3d8.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/crt_random.h"
#include "ocean/animation.h"
#include "ocean/win_direct3d_buffers.h"
#include "scene/win_device_scene.h"
#include "scene/win_resources.h"
#include "tests/support/real_device.h"

namespace {

constexpr D3DCOLOR kMarker = 0xFFFF00FF;  // magenta: left only where nothing was drawn

struct Image {
    UINT width = 0, height = 0;
    std::vector<uint32_t> pixels;  // X8R8G8B8, row-major
    uint32_t At(UINT x, UINT y) const { return pixels[y * width + x] & 0x00FFFFFF; }
};

int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }
int ColourStep(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(Channel(a, shift) - Channel(b, shift)));
    return worst;
}

void SaveBmp(const Image& image, const char* name) {
    const char* dir = std::getenv("VELMARIS_SHOT_DIR");
    if (!dir) return;
    const std::string path = std::string(dir) + "\\" + name + ".bmp";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    const DWORD bytes = image.width * image.height * 4;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + bytes;
    info.biSize = sizeof(info);
    info.biWidth = static_cast<LONG>(image.width);
    info.biHeight = -static_cast<LONG>(image.height);  // top-down
    info.biPlanes = 1;
    info.biBitCount = 32;
    std::fwrite(&file, sizeof(file), 1, f);
    std::fwrite(&info, sizeof(info), 1, f);
    std::fwrite(image.pixels.data(), bytes, 1, f);
    std::fclose(f);
}

class RenderTest : public testing::Test {
protected:
    static constexpr UINT kWidth = 400;
    static constexpr UINT kHeight = 300;

    void SetUp() override {
        RealDeviceSettings settings;
        settings.width = 2 * kWidth;  // room for the double-wide picture
        settings.height = kHeight;
        settings.depthBuffer = true;
        settings.swapEffect = D3DSWAPEFFECT_COPY;
        settings.behaviour = 0;  // hardware vertex processing where shaders run
        const std::string missing = real.Open(settings);
        ASSERT_TRUE(missing.empty()) << missing;
        device = real.device;
        format = real.format;
        currentDevice = device;
        scene = std::make_unique<DeviceScene>();
        scene->cameraPhases = CameraPath{0, 0, 0};  // the same pictures on every run
        CurrentScene(scene.get());
    }

    void TearDown() override {
        scene.reset();
        ClearCurrentScene();
        currentDevice = nullptr;
        real.Close();
    }

    void Restore(ProjectionSide side, UINT width, int quality = 6) {
        D3DSURFACE_DESC desc = {};
        desc.Width = width;
        desc.Height = kHeight;
        desc.Format = format;
        RestoreParameters parameters = {device, desc, quality, 50, side};
        scene->Restore(parameters);
    }

    void SetViewport(UINT width) {
        D3DVIEWPORT8 viewport = {0, 0, width, kHeight, 0.0f, 1.0f};
        device->SetViewport(&viewport);
    }

    // One frame as the frame hook draws it, over a marker colour; `meshes` false leaves
    // the yacht out.
    Image Draw(UINT width, bool meshes = true) {
        SetViewport(width);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kMarker, 1.0f, 0);
        if (scene->BeginDraw()) {
            if (meshes) scene->renderer->DrawMeshes(scene->drawList);
            scene->renderer->DrawWater(scene->ocean.get());
            scene->EndDraw();
        }
        return ReadBack(width);
    }

    Image ReadBack(UINT width) {
        Image image;
        image.width = width;
        image.height = kHeight;
        IDirect3DSurface8* back = nullptr;
        IDirect3DSurface8* copy = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        EXPECT_EQ(device->CreateImageSurface(2 * kWidth, kHeight, format, &copy), D3D_OK);
        if (back && copy && SUCCEEDED(device->CopyRects(back, nullptr, 0, copy, nullptr))) {
            D3DLOCKED_RECT locked;
            if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
                for (UINT y = 0; y < kHeight; ++y) {
                    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) +
                                                                            y * locked.Pitch);
                    image.pixels.insert(image.pixels.end(), row, row + width);
                }
                copy->UnlockRect();
            }
        }
        if (copy) copy->Release();
        if (back) back->Release();
        EXPECT_EQ(image.pixels.size(), size_t{width} * kHeight);
        return image;
    }

    // Replaces the sea by one whose clock stands still at `ms`, with the noise of a
    // generator seeded with 0, and floats the hull on it.
    void FreezeSea(int quality, uint32_t ms) {
        scene->hullNode.SetAnimation(nullptr, 0.0f);
        scene->ocean.reset();
        crt::srand(0);
        Direct3DBufferFactory buffers(device);
        scene->ocean = CreateOceanSurface(quality, 50, buffers, [ms] { return ms; });
        scene->hullNode.SetAnimation(CreateSwimOnWater(scene->ocean.get(), 10.0f, 20.0f), 0.0f);
    }

    RealDevice real;
    IDirect3DDevice8* device = nullptr;
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    std::unique_ptr<DeviceScene> scene;
};

TEST_F(RenderTest, AFrameCoversEveryPixelShowsTheYachtAndReflectsTheSky) {
    Restore(WholeImage, kWidth);
    ASSERT_NE(scene->renderer->meshShader, 0u);
    ASSERT_NE(scene->renderer->skyBox->cubeTexture, nullptr);
    for (int i = 0; i < 6; ++i) ASSERT_NE(scene->renderer->skyBox->faceTextures[i], nullptr) << i;
    ASSERT_TRUE(scene->hullNode.HasGeometry());
    ASSERT_TRUE(scene->sailNode.HasGeometry());
    ASSERT_NE(scene->hullNode.texture, nullptr);

    // A few seconds into the path, at the eye's lowest, where the sky fills the top
    // of the picture; the sea animated frame by frame up to there.
    const float t = 3.0f * 3.14159265f / 2.0f * 1.5f;
    for (int frame = 0; frame <= 30; ++frame) {
        scene->UpdateScene(t * frame / 30.0f);
        Sleep(5);
    }
    const Image frame = Draw(kWidth);
    SaveBmp(frame, "frame");
    int holes = 0;
    for (uint32_t p : frame.pixels) holes += (p & 0x00FFFFFF) == (kMarker & 0x00FFFFFF);
    EXPECT_EQ(holes, 0);

    // The yacht: what changes when it is left out of the same frame.
    const Image withoutYacht = Draw(kWidth, false);
    SaveBmp(withoutYacht, "no_yacht");
    double sumX = 0, sumY = 0;
    int yachtPixels = 0;
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x)
            if (ColourStep(frame.At(x, y), withoutYacht.At(x, y)) > 8) {
                sumX += x;
                sumY += y;
                ++yachtPixels;
            }
    ASSERT_GT(yachtPixels, static_cast<int>(kWidth * kHeight / 200)) << "the yacht is too small or missing";
    EXPECT_LT(yachtPixels, static_cast<int>(kWidth * kHeight / 2));
    const double cx = sumX / yachtPixels, cy = sumY / yachtPixels;
    EXPECT_NEAR(cx, kWidth / 2.0, kWidth / 4.0);
    EXPECT_NEAR(cy, kHeight / 2.0, kHeight / 4.0);

    // The water shows the cube map: paint it red and only the water turns red.
    IDirect3DCubeTexture8* sky = scene->renderer->skyBox->cubeTexture;
    IDirect3DCubeTexture8* red = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &red), D3D_OK);
    for (int face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(red->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = 0xFFFF0000;
        red->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
    }
    scene->renderer->skyBox->cubeTexture = red;
    const Image redWater = Draw(kWidth, false);
    scene->renderer->skyBox->cubeTexture = sky;
    red->Release();
    SaveBmp(redWater, "red_reflection");

    int redder = 0, topChanged = 0;
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x) {
            const uint32_t before = withoutYacht.At(x, y), after = redWater.At(x, y);
            if (Channel(after, 16) > Channel(before, 16) + 40) ++redder;
            if (y < kHeight / 8 && ColourStep(before, after) > 2) ++topChanged;
        }
    EXPECT_GT(redder, static_cast<int>(kWidth * kHeight / 5)) << "the water does not reflect the cube map";
    EXPECT_EQ(topChanged, 0) << "the sky itself must come from the face pictures";
}

// Mean colour of 4 x 4 blocks of a 32-bit surface, as a 128-texel grid when the
// surface is 512 wide (or the texels themselves when it is 128 wide).
std::vector<int> BlockMeans(IDirect3DSurface8* surface, int blocksPerSide) {
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    std::vector<int> means;
    D3DLOCKED_RECT locked;
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return means;
    const UINT block = desc.Width / blocksPerSide;
    for (int by = 0; by < blocksPerSide; ++by)
        for (int bx = 0; bx < blocksPerSide; ++bx)
            for (int shift : {0, 8, 16}) {
                int sum = 0;
                for (UINT y = 0; y < block; ++y)
                    for (UINT x = 0; x < block; ++x) {
                        const uint32_t* row = reinterpret_cast<const uint32_t*>(
                            static_cast<const BYTE*>(locked.pBits) + (by * block + y) * locked.Pitch);
                        sum += Channel(row[bx * block + x], shift);
                    }
                means.push_back(sum / static_cast<int>(block * block));
            }
    surface->UnlockRect();
    return means;
}

TEST_F(RenderTest, TheCubeMapHoldsTheSixFacesInCubeOrderWithAFullMipChain) {
    Restore(WholeImage, kWidth);
    IDirect3DCubeTexture8* cube = scene->renderer->skyBox->cubeTexture;
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetLevelCount(), 8u);  // 128, 64, ... 1
    D3DSURFACE_DESC level0;
    cube->GetLevelDesc(0, &level0);
    EXPECT_EQ(level0.Width, 128u);
    EXPECT_EQ(level0.Height, 128u);
    ASSERT_TRUE(level0.Format == D3DFMT_X8R8G8B8 || level0.Format == D3DFMT_A8R8G8B8) << level0.Format;

    // Each cube face matches the face picture drawn on its side best: +X (107) is the
    // second side, -X (108) the first, and so on.
    std::vector<int> sides[6];
    for (int side = 0; side < 6; ++side) {
        IDirect3DSurface8* surface = nullptr;
        ASSERT_EQ(scene->renderer->skyBox->faceTextures[side]->GetSurfaceLevel(0, &surface), D3D_OK);
        sides[side] = BlockMeans(surface, 32);
        surface->Release();
    }
    const int expectedSide[6] = {1, 0, 3, 2, 4, 5};
    for (int face = 0; face < 6; ++face) {
        IDirect3DSurface8* surface = nullptr;
        ASSERT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface), D3D_OK);
        const std::vector<int> cubeMeans = BlockMeans(surface, 32);
        surface->Release();
        int best = -1;
        long bestDistance = 0;
        for (int side = 0; side < 6; ++side) {
            ASSERT_EQ(sides[side].size(), cubeMeans.size());
            long distance = 0;
            for (size_t i = 0; i < cubeMeans.size(); ++i) distance += std::abs(cubeMeans[i] - sides[side][i]);
            if (best < 0 || distance < bestDistance) {
                best = side;
                bestDistance = distance;
            }
        }
        EXPECT_EQ(best, expectedSide[face]) << "cube face " << face;
        EXPECT_LT(bestDistance, static_cast<long>(cubeMeans.size()) * 3) << "cube face " << face;
    }
}

// The mesh shader's light: a square facing the camera, white texture, normal n; the
// pixel at the centre shows max(0, n . -c20) * 0.4 + 0.6.
TEST_F(RenderTest, TheMeshShaderLightsBetweenTheBaseLevelAndFull) {
    Restore(WholeImage, kWidth);
    ASSERT_NE(scene->renderer->meshShader, 0u);
    scene->UpdateScene(0.0f);

    IDirect3DTexture8* white = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &white), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(white->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = 0xFFFFFFFF;
    white->UnlockRect(0);

    // The camera's right and up axes are the first two columns of the view matrix.
    const D3DXMATRIX& v = scene->camera.viewMatrix;
    const D3DXVECTOR3 right(v._11, v._21, v._31), up(v._12, v._22, v._32);
    const D3DXVECTOR3 centre = scene->camera.lookTarget;
    const D3DXVECTOR4 c20 = MeshLightDirection();
    const D3DXVECTOR3 towardLight(-c20.x, -c20.y, -c20.z);

    struct Case {
        D3DXVECTOR3 normal;
        int expected;
    };
    const Case cases[] = {
        {towardLight, 255},                 // straight at the light: 0.4 + 0.6
        {-towardLight, 153},                // away from it: the floor, 0.6
        {D3DXVECTOR3(1, 0, 0.2f), 153},     // perpendicular to it (n . c20 = 0): 0.6
    };
    for (const Case& c : cases) {
        MeshNode probe;
        float vertices[4][8];
        const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            const D3DXVECTOR3 p = centre + right * (6.0f * corners[i][0]) + up * (6.0f * corners[i][1]);
            const float row[8] = {p.x, p.y, p.z, c.normal.x, c.normal.y, c.normal.z, 0.5f, 0.5f};
            std::memcpy(vertices[i], row, sizeof(row));
        }
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        Direct3DBufferFactory buffers(device);
        std::unique_ptr<BufferStorage> vb = buffers.CreateVertexBuffer(sizeof(vertices), 0, false);
        std::unique_ptr<BufferStorage> ib = buffers.CreateIndexBuffer(sizeof(indices), false);
        ASSERT_TRUE(vb && ib);
        std::memcpy(vb->Lock(0, 0, 0), vertices, sizeof(vertices));
        vb->Unlock();
        std::memcpy(ib->Lock(0, 0, 0), indices, sizeof(indices));
        ib->Unlock();
        probe.vertexBuffer.Reset(std::move(vb), 4, 32);
        probe.indexBuffer.Reset(std::move(ib), 2);
        probe.primitiveType = D3DPT_TRIANGLELIST;
        probe.texture = white;
        white->AddRef();
        probe.Update(nullptr);

        SetViewport(kWidth);
        ASSERT_TRUE(scene->BeginDraw());
        scene->renderer->DrawMeshes({&probe});
        scene->EndDraw();
        const Image image = ReadBack(kWidth);
        const uint32_t pixel = image.At(kWidth / 2, kHeight / 2);
        for (int shift : {0, 8, 16}) EXPECT_NEAR(Channel(pixel, shift), c.expected, 2) << std::hex << pixel;
    }
    white->Release();
}

TEST_F(RenderTest, TexturesFromImageResources) {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(CreateTextureFromResource(4242, &texture), E_FAIL);  // no such resource
    EXPECT_EQ(texture, nullptr);

    ASSERT_EQ(CreateTextureFromResource(IDR_YACHT_TEXTURE, &texture), S_OK);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Height, 512u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(texture->GetLevelCount(), 1u);

    // Bytes that are no picture: the loader's failure, and the texture held stays.
    IDirect3DTexture8* held = texture;
    EXPECT_TRUE(FAILED(CreateTextureFromResource(902, &texture)));
    EXPECT_EQ(texture, held);
    // A missing resource leaves the texture held, which counts as success.
    EXPECT_EQ(CreateTextureFromResource(4242, &texture), S_OK);
    EXPECT_EQ(texture, held);
    // A new picture replaces it.
    EXPECT_EQ(CreateTextureFromResource(IDR_SKY_POSITIVE_X + 2, &texture), S_OK);
    EXPECT_NE(texture, nullptr);
    texture->Release();
}

TEST_F(RenderTest, ALaterFrameDiffers) {
    Restore(WholeImage, kWidth);
    scene->UpdateScene(1.0f);
    const Image first = Draw(kWidth);
    Sleep(100);
    scene->UpdateScene(2.0f);
    const Image later = Draw(kWidth);
    int changed = 0;
    for (size_t i = 0; i < first.pixels.size(); ++i) changed += ColourStep(first.pixels[i], later.pixels[i]) > 4;
    EXPECT_GT(changed, static_cast<int>(first.pixels.size() / 10));
}

// Two monitors showing one picture: each half lays its sea grid out for its own
// projection, so the two grids sample the waves at different points and the halves
// cannot be pixel for pixel the wide picture. What a viewer sees is the seam: the
// colour step from the last column of the left half to the first of the right must
// stay within the step between neighbouring columns beside it, plus a small margin.
TEST_F(RenderTest, TwoHalvesMeetWithoutAVisibleSeam) {
    const float t = 4.0f;
    Image halves[2];
    const ProjectionSide sides[2] = {LeftHalf, RightHalf};
    for (int h = 0; h < 2; ++h) {
        Restore(sides[h], kWidth, 9);
        FreezeSea(9, 5000);
        scene->ocean->offsetZ = 0.0f;
        scene->UpdateScene(t);
        halves[h] = Draw(kWidth);
    }
    Image joined;
    joined.width = 2 * kWidth;
    joined.height = kHeight;
    for (UINT y = 0; y < kHeight; ++y)
        for (int h = 0; h < 2; ++h)
            joined.pixels.insert(joined.pixels.end(), halves[h].pixels.begin() + y * kWidth,
                                 halves[h].pixels.begin() + (y + 1) * kWidth);
    SaveBmp(joined, "joined");

    const Image& left = halves[0];
    const Image& right = halves[1];
    double seam = 0.0, columns = 0.0;
    for (UINT y = 0; y < kHeight; ++y) {
        seam += ColourStep(left.At(kWidth - 1, y), right.At(0, y));
        columns += 0.5 * (ColourStep(left.At(kWidth - 2, y), left.At(kWidth - 1, y)) +
                          ColourStep(right.At(0, y), right.At(1, y)));
    }
    seam /= kHeight;
    columns /= kHeight;
    RecordProperty("seam_step", std::to_string(seam));
    RecordProperty("column_step", std::to_string(columns));
    EXPECT_LE(seam, columns + 1.0) << "seam step " << seam << " against a column step of " << columns;
}

}  // namespace
