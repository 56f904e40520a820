// Golden values of the wave synthesis. The same bits must come out of the native build
// and both Windows builds; a change here means the sea looks different.
#include <gtest/gtest.h>

#include <cstdio>

#include "ocean_test_util.h"

namespace {

// A new process's first surface (generator seeded with 0), animated through a fixed
// sequence of frame times with the scroll of the scene.
void Animate(SurfaceFixture& fx) {
    const uint32_t frameTimes[] = {16, 17, 16, 33, 16, 250, 16, 16, 100, 16};
    for (int round = 0; round < 30; ++round) {
        for (uint32_t ms : frameTimes) {
            fx.Step(ms);
            fx.surface->offsetZ += 0.15f;
        }
    }
}

TEST(Golden, NoiseTablesAndHeights) {
    SurfaceFixture fx(1, 50);
    EXPECT_EQ(Fingerprint(fx.surface->noiseFrames, sizeof fx.surface->noiseFrames),
              0x62228d105237498aull)
        << std::hex << Fingerprint(fx.surface->noiseFrames, sizeof fx.surface->noiseFrames);
    Animate(fx);
    const OceanSurface& s = *fx.surface;
    EXPECT_EQ(Bits(s.noiseTime), 0x41a2cd17u) << std::hex << Bits(s.noiseTime);
    EXPECT_EQ(Fingerprint(s.packedNoise, sizeof s.packedNoise), 0x2b5ef9ca5bce45d4ull)
        << std::hex << Fingerprint(s.packedNoise, sizeof s.packedNoise);

    struct Point {
        float x, z;
        uint32_t bits;
    };
    const Point points[] = {
        {0, 0, 0x3fac7c5f},       {10, 0, 0x3fa9eb85},       {0, -20, 0x3e538c91},
        {-123.5f, 77.25f, 0x3e510920}, {336.84f, 5, 0x3f57f299}, {1000, -1000, 0x3e81a701},
        {0.001f, 0.002f, 0x3fac618f},
    };
    for (const Point& p : points) {
        const float h = s.SampleHeight(p.x, p.z);
        EXPECT_EQ(Bits(h), p.bits) << "(" << p.x << ", " << p.z << ") -> " << h << " = 0x"
                                   << std::hex << Bits(h);
    }
}

}  // namespace
