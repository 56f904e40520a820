// Textures, cube maps, surface scaling and mip filtering on the real Direct3D 8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/d3dx8.h"
#include "graphics/image.h"
#include "win_test_device.h"

namespace {

using TextureTest = D3DDeviceTest;

// Loads JPEG fixtures, surfaces and cube faces through the D3DX entry points on a live device,
// then reads the results back and compares them with pixels decoded or computed separately. The
// two helpers carry the data: ReadLevel locks a surface and converts it to a gfx::Image, and
// FillLevel does the reverse for tests that need known input. Comparisons work on 32-bit pixels
// with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, whatever format the surface has.
// Each test fetches its own surfaces and gives back those references itself.
gfx::Image ReadLevel(IDirect3DSurface8* surface) {
    gfx::Image image;
    D3DSURFACE_DESC desc;
    EXPECT_TRUE(SUCCEEDED(surface->GetDesc(&desc)));
    D3DLOCKED_RECT locked;
    EXPECT_TRUE(SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)));
    EXPECT_TRUE(gfx::ReadPixels(locked.pBits, size_t(locked.Pitch), desc.Width, desc.Height, desc.Format, &image));
    surface->UnlockRect();
    return image;
}

// Converts the image to whatever format the surface reports, so one picture can fill an X8R8G8B8
// or an R5G6B5 level. The ASSERT macros return from this helper only: after a failed lock the
// calling test goes on with an unfilled surface, though it is already marked as failed.
void FillLevel(IDirect3DSurface8* surface, const gfx::Image& image) {
    D3DSURFACE_DESC desc;
    ASSERT_TRUE(SUCCEEDED(surface->GetDesc(&desc)));
    D3DLOCKED_RECT locked;
    ASSERT_TRUE(SUCCEEDED(surface->LockRect(&locked, nullptr, 0)));
    EXPECT_TRUE(gfx::WritePixels(image, desc.Format, locked.pBits, size_t(locked.Pitch)));
    surface->UnlockRect();
}

TEST_F(TextureTest, JpegBecomesAManagedTextureOfItsOwnSize) {
    for (const char* name : {"baseline.jpg", "progressive.jpg"}) {
        std::string bytes = ReadData(name);
        gfx::Image decoded;
        std::string error;
        // Decoding the same bytes directly gives the reference for both the size and the pixels,
        // so no expected values have to be written into the test.
        ASSERT_TRUE(gfx::DecodeJpeg(bytes.data(), bytes.size(), &decoded, &error)) << error;

        // The call the sky and the yacht texture make.
        IDirect3DTexture8* texture = nullptr;
        D3DXIMAGE_INFO info = {};
        // D3DX_DEFAULT takes width and height from the file, 1 asks for a single level, and
        // D3DFMT_UNKNOWN leaves the format to the loader. With no filtering, the stored pixels can
        // be compared exactly with the decoded ones.
        HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
            device_, bytes.data(), UINT(bytes.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
            D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info, nullptr, &texture);
        ASSERT_EQ(hr, S_OK) << name;
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(info.Width, decoded.width);
        EXPECT_EQ(info.Height, decoded.height);
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
        EXPECT_EQ(texture->GetLevelCount(), 1u);
        D3DSURFACE_DESC desc;
        ASSERT_TRUE(SUCCEEDED(texture->GetLevelDesc(0, &desc)));
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        EXPECT_EQ(desc.Width, decoded.width);
        EXPECT_EQ(desc.Height, decoded.height);
        EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8) << name;  // opaque, 32 bits, taken by Wine
        IDirect3DSurface8* level = nullptr;
        // GetSurfaceLevel hands out a counted reference, so the level is released separately from
        // the texture.
        ASSERT_TRUE(SUCCEEDED(texture->GetSurfaceLevel(0, &level)));
        EXPECT_EQ(ReadLevel(level).pixels, decoded.pixels) << name;
        level->Release();
        texture->Release();
    }
}

TEST_F(TextureTest, FormatsSizesAndColourKeyAsAsked) {
    std::string bytes = ReadData("baseline.jpg");
    gfx::Image decoded;
    std::string error;
    ASSERT_TRUE(gfx::DecodeJpeg(bytes.data(), bytes.size(), &decoded, &error));
    // 16 x 8 in R5G6B5 with a box filter, and a full chain.
    IDirect3DTexture8* texture = nullptr;
    // The explicit 16 x 8 size forces a resample and R5G6B5 a conversion, so this call goes
    // through the steps that the previous test switches off. The chain length follows the longer
    // side: 16 halves four times to reach 1, which makes five levels.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, bytes.data(), UINT(bytes.size()), 16, 8, D3DX_DEFAULT, 0,
                                                  D3DFMT_R5G6B5, D3DPOOL_MANAGED, D3DX_FILTER_BOX, D3DX_DEFAULT, 0,
                                                  nullptr, nullptr, &texture),
              S_OK);
    EXPECT_EQ(texture->GetLevelCount(), 5u);  // 16x8, 8x4, 4x2, 2x1, 1x1
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(desc.Width, 16u);
    IDirect3DSurface8* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    gfx::Image top = ReadLevel(level);
    level->Release();
    // Top left quadrant is red, bottom right white (make_fixtures.py).
    EXPECT_GT((top.pixels[0] >> 16) & 0xFF, 0xD0u);
    // Red must be high and blue low for a red pixel. The bounds are loose because JPEG loss, the
    // box filter and the five-bit channels each shift the values a little.
    EXPECT_LT(top.pixels[0] & 0xFF, 0x30u);
    // Index 16 * 8 - 1 = 127 is the last pixel of the last row. Its blue channel tells white from
    // red, since both have a high red channel.
    EXPECT_GT(top.pixels[16 * 8 - 1] & 0xFF, 0xD0u);
    texture->Release();

    // A colour key asks for alpha; the key itself becomes transparent black.
    const D3DCOLOR key = decoded.pixels[0];
    // The key is the first decoded pixel, so at least one pixel is bound to match it. The other
    // calls pass 0 here, which turns colour keying off.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, bytes.data(), UINT(bytes.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                                                  1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                  D3DX_FILTER_NONE, key, nullptr, nullptr, &texture),
              S_OK);
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    texture->GetSurfaceLevel(0, &level);
    gfx::Image keyed = ReadLevel(level);
    level->Release();
    texture->Release();
    // Counts the matching pixels, so that the loop below cannot pass merely because the key was
    // never met.
    size_t cleared = 0;
    for (size_t i = 0; i < keyed.pixels.size(); ++i) {
        if (decoded.pixels[i] == key) {
            // All four channels must be zero, not just alpha.
            EXPECT_EQ(keyed.pixels[i], 0u);
            ++cleared;
        } else {
            // Pixels that differ from the key must come through whole, alpha included, which is
            // why the full 32 bits are compared.
            EXPECT_EQ(keyed.pixels[i], decoded.pixels[i]);
        }
    }
    EXPECT_GT(cleared, 0u);
}

TEST_F(TextureTest, DefaultPoolTextureIsFilledThroughACopy) {
    std::string bytes = ReadData("baseline.jpg");
    IDirect3DTexture8* texture = nullptr;
    // Apart from the pool and the omitted image info, these are the arguments of the
    // managed-texture test, so the same exact pixel comparison applies.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, bytes.data(), UINT(bytes.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                                                  1, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_FILTER_NONE,
                                                  D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture),
              S_OK);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    // Default-pool textures cannot be locked: read it back through a system-memory copy.
    IDirect3DTexture8* back = nullptr;
    // CopyRects does not convert between formats, so the copy is created with the size and format
    // the loader chose.
    ASSERT_TRUE(SUCCEEDED(device_->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &back)));
    IDirect3DSurface8 *from = nullptr, *to = nullptr;
    texture->GetSurfaceLevel(0, &from);
    back->GetSurfaceLevel(0, &to);
    // A null rectangle list with a count of 0 copies the entire surface.
    ASSERT_TRUE(SUCCEEDED(device_->CopyRects(from, nullptr, 0, to, nullptr)));
    gfx::Image decoded;
    std::string error;
    ASSERT_TRUE(gfx::DecodeJpeg(bytes.data(), bytes.size(), &decoded, &error));
    EXPECT_EQ(ReadLevel(to).pixels, decoded.pixels);
    from->Release();
    to->Release();
    back->Release();
    texture->Release();
}

TEST_F(TextureTest, UndecodableDataMakesNoTexture) {
    std::string bytes = ReadData("progressive.jpg");
    // An arbitrary non-null address that is only compared, never dereferenced. It shows that a
    // failing call leaves the output pointer alone; starting from null could not tell an untouched
    // pointer from one that was cleared.
    IDirect3DTexture8* const sentinel = reinterpret_cast<IDirect3DTexture8*>(0x1234);
    IDirect3DTexture8* texture = sentinel;
    // Three ways to fail: plain text, a real JPEG cut off after 60 bytes, and a stub of four bytes
    // whose length is given explicitly.
    const std::string cases[] = {"not an image at all", bytes.substr(0, 60), std::string("\xFF\xD8\xFF\xE0", 4)};
    for (const std::string& data : cases) {
        HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(device_, data.data(), UINT(data.size()), D3DX_DEFAULT,
                                                         D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                         D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr,
                                                         &texture);
        EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
        EXPECT_EQ(texture, sentinel);
    }
    // A file that cannot be found has its own result code, distinct from the one for data that
    // cannot be decoded, and it too must leave the pointer as it was.
    EXPECT_EQ(D3DXCreateTextureFromFileA(device_, "Z:\\nowhere\\missing.jpg", &texture), D3DERR_NOTFOUND);
    EXPECT_EQ(texture, sentinel);
}

TEST_F(TextureTest, FromFileGivesAFullChainFilteredLevelByLevel) {
    std::string path = std::string(VELMARIS_TEST_DATA) + "/progressive.jpg";
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device_, path.c_str(), &texture), S_OK);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    // The expected count is computed from the size of level 0, so the fixture can change size
    // without breaking this check.
    EXPECT_EQ(texture->GetLevelCount(), gfx::FullMipCount(desc.Width, desc.Height));
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    // Starts at 1 because each level is compared with the one above it; level 0 has no
    // predecessor.
    for (UINT i = 1; i < texture->GetLevelCount(); ++i) {
        IDirect3DSurface8 *upper = nullptr, *lower = nullptr;
        texture->GetSurfaceLevel(i - 1, &upper);
        texture->GetSurfaceLevel(i, &lower);
        gfx::Image a = ReadLevel(upper), b = ReadLevel(lower), expected;
        // The expected image is made from the stored upper level, not from the original picture.
        // Rounding therefore does not build up down the chain, and a tolerance of 1 is enough for
        // every level.
        ASSERT_TRUE(gfx::ResampleImage(a, b.width, b.height, D3DX_FILTER_BOX, &expected));
        for (size_t p = 0; p < b.pixels.size(); ++p) {
            // The shifts pick blue, green and red in turn; alpha is not compared.
            for (int shift : {0, 8, 16}) {
                EXPECT_NEAR(int((b.pixels[p] >> shift) & 0xFF), int((expected.pixels[p] >> shift) & 0xFF), 1)
                    << "level " << i;
            }
        }
        upper->Release();
        lower->Release();
    }
    texture->Release();
}

TEST_F(TextureTest, SkyCubeOf128HasEightLevelsFilledFromTheFaces) {
    IDirect3DCubeTexture8* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTexture(device_, 128, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &cube), S_OK);
    ASSERT_NE(cube, nullptr);
    // 128, 64, 32, 16, 8, 4, 2 and 1 make eight levels, so the last index is 7.
    EXPECT_EQ(cube->GetLevelCount(), 8u);
    D3DSURFACE_DESC desc;
    cube->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 128u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    cube->GetLevelDesc(7, &desc);
    EXPECT_EQ(desc.Width, 1u);

    // Six 512 faces, as the sky has: a flat colour each, except a checkerboard of 2 x 2
    // blocks on face 1 that must average to grey at every level.
    const D3DCOLOR colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    IDirect3DTexture8* face = nullptr;
    // One 512 x 512 texture serves as the source for all six faces and is refilled on each pass.
    ASSERT_TRUE(SUCCEEDED(device_->CreateTexture(512, 512, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &face)));
    for (int f = 0; f < 6; ++f) {
        gfx::Image picture;
        picture.width = picture.height = 512;
        picture.pixels.assign(512 * 512, colours[f]);
        if (f == 1) {
            for (uint32_t y = 0; y < 512; ++y) {
                for (uint32_t x = 0; x < 512; ++x) {
                    // Going from 512 to 128 maps 4 x 4 source pixels onto one. That area holds
                    // four 2 x 2 blocks, two of each grey, and (0xC8 + 0x38) / 2 = (200 + 56) / 2
                    // = 128 = 0x80. Sampling single pixels would give 0xC8 or 0x38 instead, so
                    // this face shows whether the reduction really averages.
                    picture.pixels[y * 512 + x] = ((x / 2 + y / 2) % 2) ? 0xFFC8C8C8 : 0xFF383838;
                }
            }
        }
        IDirect3DSurface8 *source = nullptr, *target = nullptr;
        face->GetSurfaceLevel(0, &source);
        FillLevel(source, picture);
        ASSERT_TRUE(SUCCEEDED(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(f), 0, &target)));
        // Null rectangles mean both surfaces in full, so this call also does the scaling from 512
        // to 128.
        EXPECT_EQ(D3DXLoadSurfaceFromSurface(target, nullptr, nullptr, source, nullptr, nullptr, D3DX_DEFAULT, 0), S_OK);
        source->Release();
        target->Release();
    }
    face->Release();
    // Level 0 of every face has to be filled before this call, because the lower levels are
    // derived from it.
    ASSERT_EQ(D3DXFilterTexture(cube, nullptr, 0, D3DX_DEFAULT), S_OK);

    for (int f = 0; f < 6; ++f) {
        // Samples the top, a middle and the last level, which are 128, 16 and 1 pixels wide.
        for (UINT level : {0u, 3u, 7u}) {
            IDirect3DSurface8* s = nullptr;
            cube->GetCubeMapSurface(D3DCUBEMAP_FACES(f), level, &s);
            gfx::Image image = ReadLevel(s);
            s->Release();
            EXPECT_EQ(image.width, 128u >> level);
            for (uint32_t p : image.pixels) {
                if (f == 1) {
                    // Green alone is enough because both source greys have equal channels; the
                    // tolerance of 1 allows for rounding.
                    EXPECT_NEAR(int((p >> 8) & 0xFF), 0x80, 1) << "level " << level;
                } else {
                    // Averaging a flat colour must give that colour exactly, so there is no
                    // tolerance. Alpha is masked off because the cube's format was left to the
                    // library.
                    EXPECT_EQ(p & 0xFFFFFF, colours[f] & 0xFFFFFF) << "face " << f << " level " << level;
                }
            }
        }
    }
    cube->Release();
}

TEST_F(TextureTest, LoadSurfaceFromSurfaceHonoursRectanglesAndFormats) {
    IDirect3DTexture8 *a = nullptr, *b = nullptr;
    ASSERT_TRUE(SUCCEEDED(device_->CreateTexture(8, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &a)));
    ASSERT_TRUE(SUCCEEDED(device_->CreateTexture(4, 4, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &b)));
    IDirect3DSurface8 *sa = nullptr, *sb = nullptr;
    a->GetSurfaceLevel(0, &sa);
    b->GetSurfaceLevel(0, &sb);
    gfx::Image left;
    left.width = left.height = 8;
    // i % 8 is the column, so columns 0 to 3 are red and 4 to 7 blue in every row.
    for (uint32_t i = 0; i < 64; ++i) left.pixels.push_back((i % 8) < 4 ? 0xFFFF0000 : 0xFF0000FF);
    FillLevel(sa, left);
    gfx::Image black;
    black.width = black.height = 4;
    black.pixels.assign(16, 0xFF000000);
    // A known black background makes any write outside the target rectangle visible.
    FillLevel(sb, black);
    // The red left half of a into the top left 2 x 2 of b.
    const RECT from = {0, 0, 4, 8}, to = {0, 0, 2, 2};
    // The right and bottom edges of a RECT are exclusive, so 4 x 8 pixels shrink to 2 x 2. Point
    // sampling mixes no colours, and pure red and black survive R5G6B5 unchanged, which allows
    // exact comparison below. A blue pixel would mean the source rectangle was ignored.
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(sb, nullptr, &to, sa, nullptr, &from, D3DX_FILTER_POINT, 0), S_OK);
    gfx::Image out = ReadLevel(sb);
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(out.pixels[y * 4 + x], (x < 2 && y < 2) ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
        }
    }
    // One pixel past the 8 x 8 source on both axes: a rectangle that does not fit is refused, not
    // clipped.
    const RECT outside = {0, 0, 9, 9};
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(sb, nullptr, nullptr, sa, nullptr, &outside, D3DX_DEFAULT, 0),
              D3DERR_INVALIDCALL);
    // Both rectangles are whole surfaces here, so the filter value 9 is what the call must refuse.
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(sb, nullptr, nullptr, sa, nullptr, nullptr, 9, 0), D3DERR_INVALIDCALL);
    sa->Release();
    sb->Release();
    a->Release();
    b->Release();
}

}  // namespace
