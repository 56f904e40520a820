// Pictures decoded on worker threads are the pictures one thread decodes, and each
// is handed out exactly as often as it was asked for.
#include "scene/picture_prefetch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/image.h"

namespace {

// A file that cannot be opened gives an empty vector and no error, so callers have to check the
// size themselves.
std::vector<char> Resource(const std::string& name) {
    std::ifstream in(std::string(VELMARIS_TEST_DATA) + "/../../../resources/" + name, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Same(const gfx::Image& a, const gfx::Image& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

TEST(PicturePrefetch, WorkersGiveWhatOneThreadDecodes) {
    std::vector<std::vector<char>> files;
    // The six sky faces take places 0 to 5 and the yacht texture place 6, which the i < 6 tests
    // below rely on.
    for (int id = 107; id <= 112; ++id) files.push_back(Resource("sky_" + std::to_string(id) + ".jpg"));
    files.push_back(Resource("yacht_texture.jpg"));
    std::vector<PicturePrefetch::Source> sources;
    for (size_t i = 0; i < files.size(); ++i) {
        ASSERT_GT(files[i].size(), 1000u) << i;
        const bool sky = i < 6;
        // Id, bytes, length, number of uses, and the top size of the scaled levels. A sky face has
        // one use and levels from 128 down; the yacht texture has two uses, and 0 asks for no
        // levels.
        sources.push_back({int(100 + i), files[i].data(), files[i].size(), sky ? 1 : 2, sky ? 128u : 0u});
    }
    PicturePrefetch prefetch;
    // Three workers share seven pictures, so some worker has to decode more than one. The sources
    // point into `files`, which is left unchanged from here on.
    prefetch.Start(sources, 3);

    for (size_t i = 0; i < files.size(); ++i) {
        gfx::Image expected;
        std::string error;
        ASSERT_TRUE(gfx::DecodeJpeg(files[i].data(), files[i].size(), &expected, &error)) << error;
        gfx::Image picture;
        std::vector<gfx::Image> levels;
        ASSERT_TRUE(prefetch.Take(int(100 + i), &picture, &levels)) << i;
        EXPECT_TRUE(Same(picture, expected)) << i;
        if (i < 6) {
            // 128, 64, ..., 1: the 128-texel face scaled with D3DX's default filter.
            ASSERT_EQ(levels.size(), 8u) << i;
            // The last of the eight levels is 128 >> 7 = 1 texel wide.
            for (size_t l = 0; l < levels.size(); ++l) EXPECT_EQ(levels[l].width, 128u >> l);
            gfx::Image top;
            ASSERT_TRUE(gfx::ResampleImage(expected, 128, 128, D3DX_DEFAULT, &top));
            EXPECT_TRUE(Same(levels[0], top)) << i;
        } else {
            EXPECT_TRUE(levels.empty());
        }
    }
    // The shared yacht texture: a second use, then none.
    gfx::Image again;
    // Id 106 is 100 + 6, the yacht texture. The loop took its first use, this is the second, and
    // the next call finds none left.
    EXPECT_TRUE(prefetch.Take(106, &again));
    EXPECT_EQ(again.width, 512u);
    EXPECT_FALSE(prefetch.Take(106, &again));
    EXPECT_FALSE(prefetch.Take(100, &again)) << "one use only";
}

TEST(PicturePrefetch, LeavesToTheCallerWhatItCannotGive) {
    const std::vector<char> sky = Resource("sky_109.jpg");
    std::vector<char> cut(sky.begin(), sky.begin() + 2);  // a bare SOI: no picture
    const char junk[] = "not a picture";
    PicturePrefetch prefetch;
    prefetch.Start({{1, sky.data(), sky.size(), 1, 0}, {2, cut.data(), cut.size(), 1, 0}, {3, junk, sizeof junk, 1, 0},
                    {4, sky.data(), sky.size(), 1, 0}},
                   0);  // no workers asked for: one all the same
    prefetch.Start({{9, sky.data(), sky.size(), 1, 0}}, 2);  // only the first call counts

    gfx::Image image;
    EXPECT_TRUE(prefetch.Take(1, &image));
    EXPECT_EQ(image.width, 512u);
    // Ids 2 and 3 could not be decoded, 9 came with the ignored second Start, and 5 was not given
    // at all; the caller gets the same false for each.
    EXPECT_FALSE(prefetch.Take(2, &image));
    EXPECT_FALSE(prefetch.Take(3, &image));
    EXPECT_FALSE(prefetch.Take(9, &image));
    EXPECT_FALSE(prefetch.Take(5, &image));
    prefetch.Drop();
    // Picture 4 has the same good bytes as picture 1 and was not taken yet, so the refusal comes
    // from Drop.
    EXPECT_FALSE(prefetch.Take(4, &image)) << "dropped";
}

}  // namespace
