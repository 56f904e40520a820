/*
 * Checks JPEG decoding, resampling, pixel format conversion, colour keying and mip counts on
 * images held as 32-bit values, alpha in the top byte, then red, green and blue. The JPEG tests
 * load fixtures from the VELMARIS_TEST_DATA directory and damage copies of the bytes in memory, at
 * offsets that follow from the segment layout. The other tests build small images by hand, so the
 * expected values can be worked out on paper. JPEG colours are compared with a tolerance because
 * the format is lossy.
 */
#include "graphics/image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using gfx::Image;

std::string ReadData(const char* name) {
    std::ifstream in(std::string(VELMARIS_TEST_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

// The fixtures are four flat quadrants: red, green / blue, white (make_fixtures.py).
void ExpectQuadrants(const Image& image) {
    const uint32_t expected[4] = {0xFFE61414, 0xFF14C828, 0xFF1E28DC, 0xFFF0F0F0};
    const uint32_t w = image.width, h = image.height;
    // One probe at the centre of each quadrant, away from the borders where lossy coding blends
    // neighbours. A 40 x 24 image is read at (10, 6), (30, 6), (10, 18) and (30, 18); the first of
    // these is pixel 6 * 40 + 10 = 250.
    const uint32_t probes[4][2] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    for (int q = 0; q < 4; ++q) {
        uint32_t c = image.pixels[probes[q][1] * w + probes[q][0]];
        EXPECT_EQ(c >> 24, 0xFFu);
        for (int shift : {16, 8, 0}) {
            EXPECT_NEAR(Channel(c, shift), Channel(expected[q], shift), 6) << "quadrant " << q;
        }
    }
}

TEST(Jpeg, DecodesBaselineAndProgressive) {
    struct Case {
        const char* file;
        uint32_t width, height;
    } cases[] = {{"baseline.jpg", 40, 24}, {"progressive.jpg", 48, 32}};
    for (const Case& c : cases) {
        std::string bytes = ReadData(c.file);
        Image image;
        std::string error;
        // ASSERT stops the test on a failed decode, because ExpectQuadrants indexes the pixels
        // without checking that there are any.
        ASSERT_TRUE(gfx::DecodeJpeg(bytes.data(), bytes.size(), &image, &error)) << c.file << ": " << error;
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        ExpectQuadrants(image);
    }
}

TEST(Jpeg, RefusesWhatIsNotAWholeJpeg) {
    std::string bytes = ReadData("progressive.jpg");
    Image image;
    std::string error;
    EXPECT_FALSE(gfx::DecodeJpeg("GIF89a", 6, &image, &error));
    EXPECT_FALSE(gfx::DecodeJpeg(nullptr, 0, &image, &error));
    // Cut inside the header: no image. (stb fills a body cut short with grey, like
    // libjpeg does, so only header cuts are refused.)
    for (size_t n : {size_t(2), size_t(20), size_t(100)}) {
        // The copy holds exactly n bytes, so a sanitizer build notices a read beyond the cut.
        std::vector<char> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(gfx::DecodeJpeg(part.data(), part.size(), &image, &error)) << n;
        EXPECT_TRUE(image.pixels.empty());
    }
    // A header claiming 8193 x 8193 pixels is refused before any pixel memory is taken.
    std::string big = ReadData("baseline.jpg");
    // FF C0 marks the baseline frame header. The search starts at 2 to step over the
    // start-of-image marker.
    size_t sof = big.find("\xFF\xC0", 2);
    ASSERT_NE(sof, std::string::npos);
    // After the marker come two bytes of length and one of precision, then the height at offset 5
    // and the width at offset 7, both big-endian. Bytes 20 01 make 0x2001 = 8193.
    big[sof + 5] = big[sof + 7] = char(0x20);
    big[sof + 6] = big[sof + 8] = char(0x01);
    EXPECT_FALSE(gfx::DecodeJpeg(big.data(), big.size(), &image, &error));
    EXPECT_NE(error.find("header"), std::string::npos) << error;
}

// Offset of the first byte of the segment with this marker, or npos.
size_t FindSegment(const std::string& jpeg, unsigned char marker) {
    size_t i = 2;
    // Each step reads two bytes of marker and two of length, hence the 4. Anything but FF at the
    // start of a segment ends the walk with npos.
    while (i + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[i]) == 0xFF) {
        if (static_cast<unsigned char>(jpeg[i + 1]) == marker) return i;
        // The big-endian length counts its own two bytes but not the marker, hence the extra 2:
        // length bytes 00 43 give 67, so the next segment starts 69 bytes on. The casts keep bytes
        // above 7F from turning negative.
        i += 2 + (size_t(static_cast<unsigned char>(jpeg[i + 2])) << 8 | static_cast<unsigned char>(jpeg[i + 3]));
    }
    return std::string::npos;
}

TEST(Jpeg, RefusesWhatTheSystemDecoderMishandles) {
    // A scan of an undefined table: stb 2.27 would decode with uninitialised tables.
    for (const char* name : {"baseline.jpg", "progressive.jpg"}) {
        std::string bytes = ReadData(name);
        size_t sos = FindSegment(bytes, 0xDA);
        ASSERT_NE(sos, std::string::npos) << name;
        std::string bad = bytes;
        // Offset 6 follows the marker (2 bytes), the length (2), the component count (1) and the
        // first component's id (1).
        bad[sos + 6] = char(0x33);  // first component: DC and AC table 3, never defined
        Image image;
        std::string error;
        EXPECT_FALSE(gfx::DecodeJpeg(bad.data(), bad.size(), &image, &error)) << name;
        EXPECT_NE(error.find("undefined Huffman table"), std::string::npos) << error;
        // A table of more than 256 codes: stb 2.27's header reader would write past its
        // tables (the sanitizers of this build stop the test if it gets there).
        std::string big = bytes;
        size_t dht = FindSegment(bytes, 0xC4);
        ASSERT_NE(dht, std::string::npos);
        // The 16 counts of codes per bit length start at offset 5, after the marker, the length
        // and the table id. Setting the last two, for lengths 15 and 16, to 255 already makes 510
        // codes.
        big[dht + 5 + 14] = big[dht + 5 + 15] = char(0xFF);
        EXPECT_FALSE(gfx::DecodeJpeg(big.data(), big.size(), &image, &error)) << name;
        EXPECT_NE(error.find("DHT"), std::string::npos) << error;
        // Junk between segments is refused too, rather than searched through.
        std::string junk = bytes;
        // Put just before a quantisation table, the text stands where the next FF is due. insert
        // throws if the segment was not found, as npos lies beyond the end of the string.
        junk.insert(FindSegment(bytes, 0xDB), "junk");
        EXPECT_FALSE(gfx::DecodeJpeg(junk.data(), junk.size(), &image, &error)) << name;
    }
}

Image Flat(uint32_t w, uint32_t h, uint32_t color) {
    Image i;
    i.width = w;
    i.height = h;
    i.pixels.assign(size_t(w) * h, color);
    return i;
}

TEST(Resample, FiltersGiveTheirPublishedResults) {
    // 4 x 1 row: 0, 40, 80, 120 in every channel.
    Image row;
    row.width = 4;
    row.height = 1;
    // Multiplying by 0x01010101 copies a byte into all four channels: 40 becomes 0x28282828. The
    // loop below then looks at blue alone.
    for (uint32_t v : {0u, 40u, 80u, 120u}) row.pixels.push_back(v * 0x01010101u);
    struct Case {
        uint32_t filter;
        uint32_t width;
        std::vector<uint32_t> blue;
    } cases[] = {
        {D3DX_FILTER_BOX, 2, {20, 100}},
        {D3DX_FILTER_POINT, 2, {40, 120}},
        {D3DX_FILTER_LINEAR, 2, {20, 100}},
        {D3DX_FILTER_NONE, 2, {0, 40}},
        {D3DX_FILTER_NONE, 6, {0, 40, 80, 120, 0, 0}},
        {D3DX_FILTER_POINT, 8, {0, 0, 40, 40, 80, 80, 120, 120}},
        // Triangle halving: weights 1/8, 3/8, 3/8, 1/8 around each centre; the first
        // pixel's left neighbour wraps around to 120, the mirrored one is 0.
        {D3DX_FILTER_TRIANGLE, 2, {40, 80}},
        {D3DX_FILTER_TRIANGLE | D3DX_FILTER_MIRROR_U, 2, {25, 95}},
        {D3DX_FILTER_BOX, 1, {60}},
    };
    // Box halving gives (0 + 40) / 2 = 20 and (80 + 120) / 2 = 100. For the first pixel the
    // wrapped triangle gives 15 + 0 + 15 + 10 = 40 and the mirrored one 0 + 0 + 15 + 10 = 25.
    // D3DX_FILTER_NONE does not scale: it crops a narrower target and fills a wider one with 0.
    for (const Case& c : cases) {
        Image out;
        ASSERT_TRUE(gfx::ResampleImage(row, c.width, 1, c.filter, &out)) << std::hex << c.filter;
        std::vector<uint32_t> blue;
        for (uint32_t p : out.pixels) blue.push_back(p & 0xFF);
        EXPECT_EQ(blue, c.blue) << std::hex << c.filter << " to " << std::dec << c.width;
    }
    Image out;
    EXPECT_FALSE(gfx::ResampleImage(row, 2, 1, 7, &out));
    EXPECT_FALSE(gfx::ResampleImage(row, 0, 1, D3DX_FILTER_BOX, &out));
}

TEST(Resample, SkyFaceScalesFrom512To128) {
    // A checkerboard of 2 x 2 blocks averages to flat grey under both filters.
    Image face;
    face.width = face.height = 512;
    for (uint32_t y = 0; y < 512; ++y) {
        // Each target pixel covers 4 x 4 source pixels, which are two light and two dark blocks,
        // so the mean is (0xC8 + 0x38) / 2 = 0x80.
        for (uint32_t x = 0; x < 512; ++x) face.pixels.push_back(((x / 2 + y / 2) % 2) ? 0xFFC8C8C8u : 0xFF383838u);
    }
    for (uint32_t filter : {uint32_t(D3DX_FILTER_BOX), uint32_t(D3DX_DEFAULT)}) {
        Image small;
        ASSERT_TRUE(gfx::ResampleImage(face, 128, 128, filter, &small));
        EXPECT_EQ(small.width, 128u);
        for (uint32_t p : small.pixels) {
            EXPECT_EQ(p >> 24, 0xFFu);
            EXPECT_NEAR(Channel(p, 16), 0x80, 1);
        }
    }
    Image flat = Flat(512, 512, 0xFF336699), small;
    ASSERT_TRUE(gfx::ResampleImage(flat, 128, 128, D3DX_DEFAULT, &small));
    // A constant image has to come out exactly, edges included, so the filter weights must add up
    // to one at every target pixel.
    EXPECT_EQ(small.pixels, std::vector<uint32_t>(128 * 128, 0xFF336699u));
}

TEST(PixelFormats, RoundTripAndPitch) {
    Image src;
    src.width = 3;
    src.height = 2;
    src.pixels = {0xFF000000, 0xFFFFFFFF, 0x80FF0000, 0x0000FF00, 0xFF0000FF, 0x7F102030};
    struct Case {
        D3DFORMAT format;
        uint32_t bpp;
        // Formats without alpha read back opaque. Blue 0x30 becomes 6 in five bits and expands to
        // 0x31; with one bit of alpha, 0x7F reads back as 0 and 0x80 as 0xFF.
        std::vector<uint32_t> back;  // what reading the written pixels gives
    } cases[] = {
        {D3DFMT_A8R8G8B8, 4, src.pixels},
        {D3DFMT_X8R8G8B8, 4, {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF102030}},
        {D3DFMT_R8G8B8, 3, {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF102030}},
        {D3DFMT_R5G6B5, 2, {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF102031}},
        {D3DFMT_A1R5G5B5, 2, {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0x0000FF00, 0xFF0000FF, 0x00102131}},
        {D3DFMT_X1R5G5B5, 2, {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF102131}},
        {D3DFMT_A4R4G4B4, 2, {0xFF000000, 0xFFFFFFFF, 0x88FF0000, 0x0000FF00, 0xFF0000FF, 0x77112233}},
        {D3DFMT_L8, 1, {0xFF000000, 0xFFFFFFFF, 0xFF4C4C4C, 0xFF969696, 0xFF1D1D1D, 0xFF1D1D1D}},
        {D3DFMT_A8, 1, {0xFF000000, 0xFF000000, 0x80000000, 0x00000000, 0xFF000000, 0x7F000000}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gfx::BytesPerPixel(c.format), c.bpp);
        const size_t pitch = 3 * c.bpp + 5;  // rows padded, as locked surfaces may be
        std::vector<uint8_t> rows(pitch * 2, 0xCD);
        ASSERT_TRUE(gfx::WritePixels(src, c.format, rows.data(), pitch)) << c.format;
        // The five bytes after the first row must keep their 0xCD fill, so a write that spills
        // into the padding shows.
        for (size_t pad = 3 * c.bpp; pad < pitch; ++pad) EXPECT_EQ(rows[pad], 0xCD) << c.format;
        Image back;
        ASSERT_TRUE(gfx::ReadPixels(rows.data(), pitch, 3, 2, c.format, &back));
        EXPECT_EQ(back.pixels, c.back) << c.format;
    }
    std::vector<uint8_t> rows(64);
    EXPECT_FALSE(gfx::WritePixels(src, D3DFMT_UNKNOWN, rows.data(), 16));
    EXPECT_FALSE(gfx::WritePixels(src, D3DFMT_A8R8G8B8, rows.data(), 8));  // pitch below a row
}

TEST(Image, ColorKeyAndMipCounts) {
    Image i = Flat(2, 1, 0xFFFF00FF);
    i.pixels[1] = 0xFF00FF00;
    gfx::ApplyColorKey(&i, 0xFFFF00FF);
    EXPECT_EQ(i.pixels, (std::vector<uint32_t>{0, 0xFF00FF00}));
    gfx::ApplyColorKey(&i, 0);  // no key
    EXPECT_EQ(i.pixels[1], 0xFF00FF00u);
    // The larger side sets the count, halving down to 1: 40 x 24 goes 40, 20, 10, 5, 2, 1, which
    // makes 6 levels.
    EXPECT_EQ(gfx::FullMipCount(128, 128), 8u);
    EXPECT_EQ(gfx::FullMipCount(512, 1), 10u);
    EXPECT_EQ(gfx::FullMipCount(1, 1), 1u);
    EXPECT_EQ(gfx::FullMipCount(40, 24), 6u);
}

}  // namespace
