// The committed resource files, checked the way the saver will read them: JPEGs through the
// program's decoder, X files through its mesh loader and the same optimise / clone /
// normals steps, the wave by its 44-byte header. Then what a person would notice: seams
// in the sky, the moon's place, clicks and clipping in the surf loop.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/d3dx_defs.h"
#include "graphics/image.h"
#include "graphics/mesh_data.h"

namespace {

const std::string kDir = VELMARIS_RESOURCES;

std::vector<uint8_t> ReadAll(const std::string& name) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

std::vector<uint8_t> Resource(const char* name) { return ReadAll(kDir + "/" + name); }

// ---------------------------------------------------------------------------------------
// Images

struct JpegFrame {
    int marker = 0;  // 0xC0 baseline, 0xC2 progressive, ...
    int width = 0, height = 0, components = 0;
};

// Walks the marker segments up to the first start-of-frame; false if there is none or a
// segment runs past the end.
bool ReadJpegFrame(const std::vector<uint8_t>& b, JpegFrame* frame) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    size_t p = 2;
    while (p + 4 <= b.size()) {
        if (b[p] != 0xFF) return false;
        const int marker = b[p + 1];
        const size_t len = size_t(b[p + 2]) << 8 | b[p + 3];
        if (len < 2 || p + 2 + len > b.size()) return false;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (len < 8) return false;
            frame->marker = marker;
            frame->height = b[p + 5] << 8 | b[p + 6];
            frame->width = b[p + 7] << 8 | b[p + 8];
            frame->components = b[p + 9];
            return true;
        }
        p += 2 + len;
    }
    return false;
}

struct ImageCase {
    const char* file;
    int marker;
};

TEST(ResourceImages, AreJpegsOfTheirKindAndDecode) {
    const ImageCase cases[] = {
        {"sky_107.jpg", 0xC2}, {"sky_108.jpg", 0xC2}, {"sky_109.jpg", 0xC0},       {"sky_110.jpg", 0xC2},
        {"sky_111.jpg", 0xC2}, {"sky_112.jpg", 0xC2}, {"yacht_texture.jpg", 0xC2},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = Resource(c.file);
        JpegFrame frame;
        ASSERT_TRUE(ReadJpegFrame(bytes, &frame));
        EXPECT_EQ(frame.marker, c.marker);
        EXPECT_EQ(frame.width, 512);
        EXPECT_EQ(frame.height, 512);
        EXPECT_EQ(frame.components, 3);
        gfx::Image image;
        std::string error;
        ASSERT_TRUE(gfx::DecodeJpeg(bytes.data(), bytes.size(), &image, &error)) << error;
        EXPECT_EQ(image.width, 512u);
        EXPECT_EQ(image.height, 512u);
    }
}

// ---------------------------------------------------------------------------------------
// The sky box: faces as the box draws them (first, second and third vertex of each side,
// on the unit cube). Texel (i, j) of a face shows corner + (third - first) * i / 511 +
// (second - first) * j / 511, since the box's texture coordinates run from the first to
// the last texel centre: the texels on a shared edge show the same directions.

struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
bool Same(V3 a, V3 b) { return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < 1e-9; }

struct BoxSide {
    const char* file;
    V3 first, second, third;
};
// Drawing order -x, +x, -y, +y, -z, +z with the resources 108, 107, 110, 109, 111, 112.
const BoxSide kBox[6] = {
    {"sky_108.jpg", {-1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}},  {"sky_107.jpg", {1, 1, -1}, {1, -1, -1}, {1, 1, 1}},
    {"sky_110.jpg", {1, -1, -1}, {-1, -1, -1}, {1, -1, 1}}, {"sky_109.jpg", {-1, 1, 1}, {-1, 1, -1}, {1, 1, 1}},
    {"sky_111.jpg", {-1, 1, -1}, {-1, -1, -1}, {1, 1, -1}}, {"sky_112.jpg", {1, 1, 1}, {1, -1, 1}, {-1, 1, 1}},
};

V3 TexelPosition(const BoxSide& s, int i, int j) {
    return s.first + (s.third - s.first) * (i / 511.0) + (s.second - s.first) * (j / 511.0);
}

// The four edges of a face as texel walks: start texel and step.
struct EdgeWalk {
    int i0, j0, di, dj;
};
const EdgeWalk kEdges[4] = {{0, 0, 1, 0}, {0, 511, 1, 0}, {0, 0, 0, 1}, {511, 0, 0, 1}};

class SkyFaces : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (int f = 0; f < 6; ++f) {
            const std::vector<uint8_t> bytes = Resource(kBox[f].file);
            std::string error;
            ASSERT_TRUE(gfx::DecodeJpeg(bytes.data(), bytes.size(), &faces_[f], &error)) << kBox[f].file << error;
            ASSERT_EQ(faces_[f].width, 512u);
        }
    }
    static int Channel(const gfx::Image& img, int i, int j, int c) {
        return int(img.pixels[size_t(j) * img.width + size_t(i)] >> (16 - 8 * c) & 0xFF);
    }
    // Largest mean difference over any 8-texel stretch of the shared edges, and the mean
    // over all of them; faces given as images so a test can hand in a changed one.
    static void CompareEdges(const gfx::Image* faces, double* worstWindow, double* mean, int* sharedEdges) {
        *worstWindow = 0;
        double sum = 0;
        long count = 0;
        *sharedEdges = 0;
        for (int a = 0; a < 6; ++a)
            for (int b = a + 1; b < 6; ++b)
                for (const EdgeWalk& ea : kEdges)
                    for (const EdgeWalk& eb : kEdges) {
                        const V3 a0 = TexelPosition(kBox[a], ea.i0, ea.j0);
                        const V3 a1 = TexelPosition(kBox[a], ea.i0 + 511 * ea.di, ea.j0 + 511 * ea.dj);
                        const V3 b0 = TexelPosition(kBox[b], eb.i0, eb.j0);
                        const V3 b1 = TexelPosition(kBox[b], eb.i0 + 511 * eb.di, eb.j0 + 511 * eb.dj);
                        const bool forward = Same(a0, b0) && Same(a1, b1), backward = Same(a0, b1) && Same(a1, b0);
                        if (!forward && !backward) continue;
                        ++*sharedEdges;
                        std::vector<double> diff(512);
                        for (int k = 0; k < 512; ++k) {
                            const int kb = forward ? k : 511 - k;
                            double d = 0;
                            for (int c = 0; c < 3; ++c)
                                d += std::abs(Channel(faces[a], ea.i0 + k * ea.di, ea.j0 + k * ea.dj, c) -
                                              Channel(faces[b], eb.i0 + kb * eb.di, eb.j0 + kb * eb.dj, c));
                            diff[size_t(k)] = d / 3.0;
                            sum += diff[size_t(k)];
                            ++count;
                        }
                        for (int k = 0; k + 8 <= 512; ++k) {
                            double w = 0;
                            for (int q = 0; q < 8; ++q) w += diff[size_t(k + q)];
                            *worstWindow = std::max(*worstWindow, w / 8.0);
                        }
                    }
        *mean = count ? sum / double(count) : 0;
    }
    static gfx::Image QuarterTurn(const gfx::Image& img) {
        gfx::Image out = img;
        for (uint32_t j = 0; j < img.height; ++j)
            for (uint32_t i = 0; i < img.width; ++i)
                out.pixels[size_t(j) * img.width + i] = img.pixels[size_t(img.width - 1 - i) * img.width + j];
        return out;
    }
    static gfx::Image faces_[6];
};
gfx::Image SkyFaces::faces_[6];

TEST_F(SkyFaces, TexelsOnBothSidesOfEveryEdgeAgree) {
    double worst, mean;
    int edges;
    CompareEdges(faces_, &worst, &mean, &edges);
    EXPECT_EQ(edges, 12);
    EXPECT_LT(mean, 1.5);
    EXPECT_LT(worst, 6.0);
}

TEST_F(SkyFaces, AQuarterTurnedSideFaceWouldShowAsSeams) {
    // The edge check has teeth: the -x face turned a quarter (its horizon now upright)
    // no longer meets its neighbours.
    gfx::Image turned[6] = {QuarterTurn(faces_[0]), faces_[1], faces_[2], faces_[3], faces_[4], faces_[5]};
    double worst, mean;
    int edges;
    CompareEdges(turned, &worst, &mean, &edges);
    EXPECT_GT(worst, 12.0);
}

TEST_F(SkyFaces, NadirLooksTheSameAQuarterTurnRound) {
    // The cube map holds the -y face a quarter turn from the way the box draws it; the
    // face must not care, so the water's reflection and the box agree there too.
    const gfx::Image& nadir = faces_[2];
    const gfx::Image turned = QuarterTurn(nadir);
    double sum = 0;
    int most = 0;
    for (size_t k = 0; k < nadir.pixels.size(); ++k)
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(int(nadir.pixels[k] >> (8 * c) & 0xFF) - int(turned.pixels[k] >> (8 * c) & 0xFF));
            sum += d;
            most = std::max(most, d);
        }
    EXPECT_LT(sum / (3.0 * double(nadir.pixels.size())), 1.0);
    EXPECT_LE(most, 6);
}

TEST_F(SkyFaces, MoonStandsLowOverTheMinusXHorizon) {
    // The brightest texel of the sky: on the side the light comes from, 20 to 30 degrees up.
    int best = -1, bestFace = 0, bestI = 0, bestJ = 0;
    for (int f = 0; f < 6; ++f)
        for (int j = 0; j < 512; ++j)
            for (int i = 0; i < 512; ++i) {
                const int v = Channel(faces_[f], i, j, 0) + Channel(faces_[f], i, j, 1) + Channel(faces_[f], i, j, 2);
                if (v > best) best = v, bestFace = f, bestI = i, bestJ = j;
            }
    const V3 p = TexelPosition(kBox[bestFace], bestI, bestJ);
    const double len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    const double elevation = std::asin(p.y / len) * 180.0 / 3.14159265358979;
    EXPECT_LT(p.x / len, -0.85);
    EXPECT_GE(elevation, 18.0);
    EXPECT_LE(elevation, 30.0);
    EXPECT_GT(best, 3 * 200);
}

TEST_F(SkyFaces, ZenithIsDarkerThanTheHorizonHaze) {
    const gfx::Image& zenith = faces_[3];
    const int top = Channel(zenith, 256, 256, 2);
    // The -z side's horizon row, away from the moon.
    const int haze = Channel(faces_[4], 256, 256, 2);
    EXPECT_LT(top + 15, haze);
}

// ---------------------------------------------------------------------------------------
// Meshes, loaded as the saver loads them.

struct LoadedMesh {
    gfx::MeshData data;  // position, normal, texture coordinates: 32 bytes a vertex
    uint32_t vertices = 0, faces = 0;
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    size_t materials = 0;
    bool texCoords = false;
};

bool LoadLikeTheSaver(const std::vector<uint8_t>& bytes, LoadedMesh* out, std::string* error) {
    gfx::MeshData mesh;
    std::vector<uint32_t> adjacency;
    gfx::XMeshReport report;
    if (gfx::LoadXMesh(bytes.data(), bytes.size(), D3DXMESH_SYSTEMMEM, &mesh, &adjacency, &report, error) != S_OK)
        return false;
    if (gfx::OptimizeMesh(&mesh, D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                          adjacency.data(), nullptr, nullptr, nullptr) != S_OK)
        return false;
    gfx::MeshData clone;
    if (gfx::CloneMeshFvf(mesh, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, false, &clone) != S_OK) return false;
    if (gfx::ComputeNormals(&clone, nullptr) != S_OK) return false;
    out->vertices = clone.VertexCount();
    out->faces = clone.FaceCount();
    out->materials = mesh.materials.size();
    out->texCoords = report.hadTexCoords;
    for (uint32_t v = 0; v < clone.VertexCount(); ++v) {
        float uv[2];
        std::memcpy(uv, &clone.vertices[size_t(v) * 32 + 24], sizeof uv);
        // Every vertex samples inside the atlas (no wrapping into another region).
        if (!(uv[0] > 0.0f && uv[0] < 1.0f && uv[1] > 0.0f && uv[1] < 1.0f)) {
            *error = "texture coordinates outside the atlas at vertex " + std::to_string(v);
            return false;
        }
    }
    out->data = clone;
    return gfx::MeshBounds(clone, out->lo, out->hi);
}

TEST(ResourceMeshes, SailAndMastIsOneTextMeshOf91VerticesAnd150Faces) {
    const std::vector<uint8_t> bytes = Resource("sail.x");
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 16), "xof 0303txt 0032");
    LoadedMesh m;
    std::string error;
    ASSERT_TRUE(LoadLikeTheSaver(bytes, &m, &error)) << error;
    EXPECT_EQ(m.vertices, 91u);
    EXPECT_EQ(m.faces, 150u);
    EXPECT_EQ(m.materials, 1u);
    EXPECT_TRUE(m.texCoords);
    // The mast stands about 50 units above the deck (which is near y = 14).
    EXPECT_NEAR(m.hi[1] - 14.0f, 50.0f, 3.0f);
}

TEST(ResourceMeshes, HullIsABinaryMeshInTheScenesFrame) {
    const std::vector<uint8_t> bytes = Resource("hull.x");
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 16), "xof 0303bin 0032");
    LoadedMesh m;
    std::string error;
    ASSERT_TRUE(LoadLikeTheSaver(bytes, &m, &error)) << error;
    EXPECT_GT(m.faces, 500u);
    EXPECT_LT(m.vertices, 65535u);
    EXPECT_EQ(m.materials, 1u);
    EXPECT_TRUE(m.texCoords);
    // About 40 long along z, a beam inside the +-10 where the floating samples the sides,
    // the waterline (y = 10) between keel and deck.
    EXPECT_NEAR(m.hi[2] - m.lo[2], 40.0f, 2.0f);
    EXPECT_LT(m.hi[0], 10.0f);
    EXPECT_LT(m.lo[1], 5.0f);
    EXPECT_GT(m.hi[1], 14.0f);
    EXPECT_LT(m.hi[1], 18.0f);

    // The saver lights by these normals: the topsides at the widest beam must face out and
    // the foredeck up, or the hull would turn dark where the light falls on it.
    ASSERT_EQ(m.data.stride, 32u);
    int sides = 0, deck = 0, wrongSides = 0, wrongDeck = 0;
    for (uint32_t v = 0; v < m.data.VertexCount(); ++v) {
        float f[6];
        std::memcpy(f, &m.data.vertices[size_t(v) * 32], sizeof f);
        if (std::fabs(f[0]) > 0.97f * m.hi[0] && f[1] > 11.0f && f[1] < 13.5f) {
            ++sides;
            wrongSides += f[3] * (f[0] > 0 ? 1.0f : -1.0f) < 0.5f;
        }
        if (f[2] > 8.0f && f[2] < 13.0f && std::fabs(f[0]) < 1.5f && f[1] > 13.0f) {
            ++deck;
            wrongDeck += f[4] < 0.8f;
        }
    }
    EXPECT_GT(sides, 4);
    EXPECT_GT(deck, 4);
    EXPECT_EQ(wrongSides, 0);
    EXPECT_EQ(wrongDeck, 0);
}

// ---------------------------------------------------------------------------------------
// The surf.

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }

TEST(ResourceSound, SurfHasTheCanonicalHeader) {
    const std::vector<uint8_t> b = Resource("surf.wav");
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32(b, 16), 16u);
    EXPECT_EQ(U16(b, 20), 1u);      // PCM
    EXPECT_EQ(U16(b, 22), 1u);      // mono
    EXPECT_EQ(U32(b, 24), 11025u);  // samples per second
    EXPECT_EQ(U32(b, 28), 22050u);  // bytes per second
    EXPECT_EQ(U16(b, 32), 2u);      // block alignment
    EXPECT_EQ(U16(b, 34), 16u);     // bits
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(U32(b, 40), 187000u);
    EXPECT_EQ(b.size(), 44u + 187000u);
}

std::vector<int> SurfSamples() {
    const std::vector<uint8_t> b = Resource("surf.wav");
    std::vector<int> s;
    for (size_t p = 44; p + 1 < b.size(); p += 2) s.push_back(int(int16_t(U16(b, p))));
    return s;
}

double Rms(const std::vector<int>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t k = 0; k < count; ++k) {
        const double v = s[(from + k) % s.size()];
        sum += v * v;
    }
    return std::sqrt(sum / double(count));
}

TEST(ResourceSound, SurfLoopsWithoutAClickOrAJumpInLoudness) {
    const std::vector<int> s = SurfSamples();
    ASSERT_EQ(s.size(), 93500u);
    // The step across the wrap against the steps around it (40 ms each way).
    const size_t n = s.size(), span = 441;
    std::vector<int> steps;
    for (size_t k = n - span; k < n + span; ++k)
        if (k != n - 1) steps.push_back(std::abs(s[(k + 1) % n] - s[k % n]));
    std::sort(steps.begin(), steps.end());
    const int typical = steps[steps.size() * 9 / 10];
    EXPECT_LE(std::abs(s.front() - s.back()), typical);
    // The last 50 ms and the first 50 ms are equally loud.
    const size_t window = 551;
    const double before = Rms(s, n - window, window), after = Rms(s, 0, window);
    EXPECT_LT(std::max(before, after) / std::min(before, after), 1.5);
}

TEST(ResourceSound, SurfIsNeverClippedAndNotTooQuiet) {
    const std::vector<int> s = SurfSamples();
    int peak = 0;
    for (int v : s) peak = std::max(peak, std::abs(v));
    EXPECT_LT(peak, 32767 * 3 / 4);  // about -3 dBFS, headroom kept
    EXPECT_GT(peak, 32767 / 2);
    // Waves come and go: the loudest half second is well above the quietest.
    double loud = 0, quiet = 1e9;
    for (size_t at = 0; at + 5512 <= s.size(); at += 1102) {
        const double r = Rms(s, at, 5512);
        loud = std::max(loud, r);
        quiet = std::min(quiet, r);
    }
    EXPECT_GT(loud / quiet, 2.0);
}

// ---------------------------------------------------------------------------------------
// The icon.

TEST(ResourceIcon, HoldsTheFourSizesEachWhereItsDirectorySaysIs) {
    const std::vector<uint8_t> b = Resource("velmaris.ico");
    ASSERT_GE(b.size(), 6u);
    EXPECT_EQ(U16(b, 0), 0u);
    EXPECT_EQ(U16(b, 2), 1u);  // icon, not cursor
    ASSERT_EQ(U16(b, 4), 4u);
    ASSERT_GE(b.size(), 6u + 4 * 16);
    const uint32_t sizes[4] = {16, 32, 48, 256};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(sizes[k]);
        const size_t e = 6 + 16 * size_t(k);
        const uint32_t w = b[e] ? b[e] : 256, h = b[e + 1] ? b[e + 1] : 256;
        EXPECT_EQ(w, sizes[k]);
        EXPECT_EQ(h, sizes[k]);
        EXPECT_EQ(U16(b, e + 6), 32u);
        const uint32_t bytes = U32(b, e + 8), offset = U32(b, e + 12);
        ASSERT_LE(uint64_t(offset) + bytes, b.size());
        ASSERT_GE(bytes, 40u);
        if (sizes[k] == 256) {
            EXPECT_EQ(std::memcmp(&b[offset], "\x89PNG\r\n\x1a\n", 8), 0);
        } else {
            // A 32-bit DIB: header, colour rows, then the 1-bit mask, rows padded to 4 bytes.
            EXPECT_EQ(U32(b, offset), 40u);
            EXPECT_EQ(U32(b, offset + 4), sizes[k]);
            EXPECT_EQ(U32(b, offset + 8), 2 * sizes[k]);
            EXPECT_EQ(U16(b, offset + 14), 32u);
            const uint32_t maskRow = (sizes[k] + 31) / 32 * 4;
            EXPECT_EQ(bytes, 40 + sizes[k] * sizes[k] * 4 + maskRow * sizes[k]);
        }
    }
}

// ---------------------------------------------------------------------------------------
// The setup program's page picture: a bitmap the installer's pages take as it is.

TEST(ResourceSetupSidebar, IsA24BitBitmapOfThePagesSizeShowingTheNightScene) {
    const std::vector<uint8_t> b = Resource("setup_sidebar.bmp");
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    const uint32_t rowBytes = (164 * 3 + 3) / 4 * 4;
    EXPECT_EQ(U32(b, 2), b.size());
    ASSERT_EQ(U32(b, 10), 54u);          // pixels right after the two headers
    EXPECT_EQ(U32(b, 14), 40u);          // BITMAPINFOHEADER
    EXPECT_EQ(U32(b, 18), 164u);
    EXPECT_EQ(U32(b, 22), 314u);         // positive: rows bottom up
    EXPECT_EQ(U16(b, 28), 24u);
    EXPECT_EQ(U32(b, 30), 0u);           // BI_RGB
    ASSERT_EQ(b.size(), 54u + rowBytes * 314);
    // A night picture: dark on the whole, with a bright moon and sails in it.
    uint64_t sum = 0;
    int bright = 0;
    for (uint32_t y = 0; y < 314; ++y)
        for (uint32_t x = 0; x < 164 * 3; ++x) {
            const uint8_t v = b[54 + y * rowBytes + x];
            sum += v;
            bright += v > 200;
        }
    EXPECT_LT(sum / (164.0 * 314 * 3), 80.0);
    EXPECT_GT(bright, 300);
}

// ---------------------------------------------------------------------------------------
// The generator reproduces the committed files exactly.

TEST(AssetGenerator, ReproducesTheCommittedFilesByteForByte) {
    char dir[] = "/tmp/velmaris_assets_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // No shell: the program and its arguments are passed as they are.
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        execl(VELMARIS_ASSETGEN, VELMARIS_ASSETGEN, "generate", dir, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const char* files[] = {"sky_107.jpg", "sky_108.jpg", "sky_109.jpg",       "sky_110.jpg", "sky_111.jpg",
                           "sky_112.jpg", "sail.x",      "hull.x",            "yacht_texture.jpg",
                           "surf.wav",    "velmaris.ico", "setup_sidebar.bmp"};
    for (const char* f : files) {
        SCOPED_TRACE(f);
        const std::string fresh = std::string(dir) + "/" + f;
        const std::vector<uint8_t> made = ReadAll(fresh), committed = Resource(f);
        EXPECT_FALSE(made.empty());
        EXPECT_TRUE(made == committed) << "regenerate with: assetgen generate resources";
        std::remove(fresh.c_str());
    }
    rmdir(dir);
}

}  // namespace
