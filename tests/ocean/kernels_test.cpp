// The SSE2 kernels against the scalar reference: the tables of every animation step and
// every byte of the vertex buffer, frame after frame, over cameras that see the water in
// every way the saver can and over uneven frame times. Runs in every build that has SSE2
// (native x86-64 and both Windows builds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ocean_test_util.h"

namespace {

struct Camera {
    D3DXMATRIX view, projection;
};

D3DXMATRIX Perspective(float fov, float aspect, float zFar) {
    D3DXMATRIX p;
    D3DXMatrixPerspectiveFovRH(&p, fov, aspect, 1.0f, zFar);
    return p;
}

Camera LookAt(D3DXVECTOR3 eye, D3DXVECTOR3 at, const D3DXMATRIX& projection, D3DXVECTOR3 up = {0, 1, 0}) {
    Camera c;
    D3DXMatrixLookAtRH(&c.view, &eye, &at, &up);
    c.projection = projection;
    return c;
}

// One half of the double-wide picture of two monitors: the wide frustum shifted by one
// clip unit and doubled in x.
D3DXMATRIX WideHalf(bool left) {
    D3DXMATRIX p = Perspective(0.7330383f, 2.0f * 1024.0f / 768.0f, 10000.0f);
    D3DXMATRIX shift;
    D3DXMatrixTranslation(&shift, left ? 1.0f : -1.0f, 0.0f, 0.0f);
    D3DXMatrixMultiply(&p, &p, &shift);
    p._11 = 2.0f * p._11;
    return p;
}

// Frame k's camera: it cycles through the kinds of view, each moving with k.
Camera CameraFor(int k) {
    const float t = 0.37f * static_cast<float>(k);
    const D3DXMATRIX usual = Perspective(1.0471976f, 4.0f / 3.0f, 2000.0f);
    const D3DXVECTOR3 around(std::sin(t) * 90.0f, 0.0f, std::cos(t) * 90.0f);
    switch (k % 8) {
    case 0:  // the orbit around the yacht
        return LookAt({around.x, 30.0f + 20.0f * std::sin(t / 1.5f), around.z}, {0, 20, 0}, usual);
    case 1:  // inside the slab, looking along the water
        return LookAt({around.x * 0.3f, 1.5f, around.z * 0.3f}, {0, 0.5f, 0}, usual);
    case 2:  // below the water, looking up at it
        return LookAt({10, -25, 40}, {around.x * 0.1f, 5, 0}, usual);
    case 3:  // below the water, looking along it
        return LookAt({-5, -8, 20}, {around.x * 0.2f, -9, -60}, usual);
    case 4:  // straight down
        return LookAt({around.x * 0.1f, 60, around.z * 0.1f}, {around.x * 0.1f, 0, around.z * 0.1f}, usual,
                      {0, 0, -1});
    case 5:  // left half of the two-monitor picture, with the wandering look-at point
        return LookAt({around.x, 25, around.z}, {std::sin(t) * 20 + 10, 20, std::cos(t) * 20}, WideHalf(true));
    case 6:  // its right half
        return LookAt({around.x, 25, around.z}, {std::sin(t) * 20 + 10, 20, std::cos(t) * 20}, WideHalf(false));
    default:  // low over the water, grazing the horizon
        return LookAt({around.x, 4, around.z}, {-around.x, 3.5f, -around.z}, usual);
    }
}

// Index of the first 32-bit word that differs, or -1.
long FirstDifference(const void* a, const void* b, size_t bytes) {
    const uint8_t* p = static_cast<const uint8_t*>(a);
    const uint8_t* q = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
        if (std::memcmp(p + i, q + i, 4) != 0) return static_cast<long>(i / 4);
    }
    return -1;
}

// Two surfaces with the same noise, one on each kernel, driven by the same frames.
struct Pair {
    Pair(int32_t columns, int32_t rows, int32_t wind) {
        smoothedStep = 0.0f;
        crt::srand(0);
        scalar = std::make_unique<OceanSurface>(columns, rows, wind, scalarBuffers, scalarClock.Bind());
        crt::srand(0);
        vector = std::make_unique<OceanSurface>(columns, rows, wind, vectorBuffers, vectorClock.Bind());
        scalar->kernels = OceanKernels::Scalar;
        vector->kernels = OceanKernels::Sse2;
    }

    // One frame of both; false (with a message) at the first difference.
    ::testing::AssertionResult Frame(uint32_t ms, const Camera& camera) {
        // The smoothed step is shared by the process: each surface starts from its value.
        const float shared = smoothedStep;
        scalarClock.now += ms;
        scalar->UpdateSurface(camera.view, camera.projection);
        const float afterScalar = smoothedStep;
        smoothedStep = shared;
        vectorClock.now += ms;
        vector->UpdateSurface(camera.view, camera.projection);
        if (Bits(smoothedStep) != Bits(afterScalar) || Bits(scalar->noiseTime) != Bits(vector->noiseTime)) {
            return ::testing::AssertionFailure() << "time base differs";
        }
        long at = FirstDifference(scalar->octaveNoise, vector->octaveNoise, sizeof scalar->octaveNoise);
        if (at >= 0) return ::testing::AssertionFailure() << "octave tiles differ at " << at;
        at = FirstDifference(scalar->packedNoise, vector->packedNoise, sizeof scalar->packedNoise);
        if (at >= 0) return ::testing::AssertionFailure() << "packed maps differ at " << at;
        const std::vector<uint8_t>& a = scalarBuffers.lastVertexBuffer->bytes;
        const std::vector<uint8_t>& b = vectorBuffers.lastVertexBuffer->bytes;
        at = FirstDifference(a.data(), b.data(), a.size());
        if (at >= 0) {
            float fa, fb;
            std::memcpy(&fa, a.data() + 4 * at, 4);
            std::memcpy(&fb, b.data() + 4 * at, 4);
            return ::testing::AssertionFailure() << "vertex " << at / 7 << " (row " << at / 7 / scalar->columns
                                                 << ", column " << at / 7 % scalar->columns << "), float "
                                                 << at % 7 << ": " << fa << " against " << fb;
        }
        if (std::memcmp(scalar->gridCorners, vector->gridCorners, sizeof scalar->gridCorners) != 0) {
            return ::testing::AssertionFailure() << "grid corners differ";
        }
        return ::testing::AssertionSuccess();
    }

    ManualClock scalarClock, vectorClock;
    MemoryBufferFactory scalarBuffers, vectorBuffers;
    std::unique_ptr<OceanSurface> scalar, vector;
};

// Frame times of a real run and its stalls, 0 included.
const uint32_t kFrameTimes[] = {16, 17, 0, 33, 1, 250, 16, 1000, 5, 100, 16, 3000, 16, 16, 40};

TEST(Kernels, VectorGridAndTablesEqualTheScalarOnes) {
    if (DefaultOceanKernels() != OceanKernels::Sse2) GTEST_SKIP() << "no SSE2 in this build";
    struct Grid {
        int32_t columns, rows, wind, frames;
    };
    // The grids of the lowest and the highest quality, and sizes no quality makes, whose
    // rows do not fill the last group of four.
    const Grid grids[] = {{32, 64, 50, 600}, {45, 31, 0, 300}, {160, 320, 100, 40},
                          {3, 2, 20, 30},    {2, 2, 50, 30},   {5, 3, 80, 30}};
    int frames = 0, drawn = 0;
    for (const Grid& g : grids) {
        Pair pair(g.columns, g.rows, g.wind);
        const float bases[] = {0.0f, 2.5f, -4.0f, 0.0f};
        for (int k = 0; k < g.frames; ++k) {
            pair.scalar->baseHeight = pair.vector->baseHeight = bases[(k / 50) % 4];
            const int lockBefore = pair.vectorBuffers.lastVertexBuffer->lockCount;
            ASSERT_TRUE(pair.Frame(kFrameTimes[k % 15], CameraFor(k)))
                << g.columns << " x " << g.rows << ", frame " << k << ", camera " << k % 8;
            if (pair.vectorBuffers.lastVertexBuffer->lockCount > lockBefore) ++drawn;
            // The scene's scroll, and now and then a shift across.
            pair.scalar->offsetZ = pair.vector->offsetZ = pair.scalar->offsetZ + 0.15f;
            if (k % 97 == 0) pair.scalar->offsetX = pair.vector->offsetX = pair.scalar->offsetX - 31.7f;
            ++frames;
        }
    }
    EXPECT_GE(frames, 1000);
    EXPECT_EQ(drawn, frames);  // every camera sees some of the water
}

TEST(Kernels, MapsAtTheirLargestStillAgree) {
    if (DefaultOceanKernels() != OceanKernels::Sse2) GTEST_SKIP() << "no SSE2 in this build";
    // Frames at ±32,768 in a checkerboard: every octave at the edge of its range and
    // the steepest texel to texel, which the 16-bit look-ups must carry exactly.
    Pair pair(48, 96, 100);
    for (OceanSurface* s : {pair.scalar.get(), pair.vector.get()}) {
        for (int f = 0; f < OceanSurface::kFrames; ++f) {
            for (int r = 0; r < OceanSurface::kTile; ++r) {
                for (int c = 0; c < OceanSurface::kTile; ++c) {
                    s->noiseFrames[f][r][c] = ((r + c + (f >> 3)) & 1) ? 32768 : -32768;
                }
            }
        }
    }
    int32_t largest = 0;
    for (int k = 0; k < 60; ++k) {
        ASSERT_TRUE(pair.Frame(kFrameTimes[k % 15], CameraFor(k))) << "frame " << k;
        for (const auto& map : pair.scalar->packedNoise) {
            for (const auto& row : map) {
                for (int32_t v : row) largest = std::max(largest, std::abs(v));
            }
        }
    }
    EXPECT_GT(largest, 12000);  // close to the 15,430 of the bound
}

}  // namespace
