// The wave synthesis: weights, time base, height query, noise tables.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "ocean/ocean_weights.h"
#include "ocean_test_util.h"

namespace {

float Amplitude(int octave) { return static_cast<float>(128 >> octave) / 255.0f; }

TEST(OctaveWeights, PublishedValues) {
    struct Case {
        int octave;
        float f;
        int32_t w0, w1, w2;
    };
    const Case cases[] = {
        {0, 0.0f, 4112, 4112, 0},
        {0, 0.5f, 1371, 5483, 1371},
        {7, 0.0f, 32, 32, 0},
    };
    for (const Case& c : cases) {
        const OctaveWeights w = ComputeOctaveWeights(c.f, Amplitude(c.octave));
        EXPECT_EQ(w.w0, c.w0) << "octave " << c.octave << " f " << c.f;
        EXPECT_EQ(w.w1, c.w1) << "octave " << c.octave << " f " << c.f;
        EXPECT_EQ(w.w2, c.w2) << "octave " << c.octave << " f " << c.f;
    }
}

TEST(OctaveWeights, NoJumpWhenTheFrameStepsUp) {
    // Just below 1 the oldest frame has faded out and the other two hold the weights the
    // next frame starts with: frame i+1 weighs what frame i weighs at f = 0.
    for (int octave = 0; octave < 8; ++octave) {
        const OctaveWeights end = ComputeOctaveWeights(std::nextafter(1.0f, 0.0f), Amplitude(octave));
        const OctaveWeights start = ComputeOctaveWeights(0.0f, Amplitude(octave));
        EXPECT_LE(end.w0, 1) << octave;
        EXPECT_NEAR(end.w1, start.w0, 1) << octave;
        EXPECT_NEAR(end.w2, start.w1, 1) << octave;
    }
}

TEST(NoiseTime, SplitsIntoFrameAndFraction) {
    struct Case {
        float t;
        uint32_t frame;
        float fraction;
    };
    const Case cases[] = {
        {0.0f, 0, 0.0f},    {2.25f, 2, 0.25f},         {255.5f, 255, 0.5f},
        {256.75f, 0, 0.75f}, {16777218.0f, 2, 0.0f},  {3.0e9f, 0, 0.0f},  // past int32
        {-1.0f, 0, 0.0f},   {NAN, 0, 0.0f},
    };
    for (const Case& c : cases) {
        uint32_t frame = 99;
        float fraction = 99;
        SplitNoiseTime(c.t, &frame, &fraction);
        EXPECT_EQ(frame, c.frame) << c.t;
        EXPECT_EQ(fraction, c.fraction) << c.t;
    }
}

TEST(AnimateNoise, AmplitudesAreHalvingShares) {
    SurfaceFixture fx;
    fx.Step(16);
    EXPECT_EQ(fx.surface->octaveCount, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(fx.surface->octaveAmplitude[i], Amplitude(i)) << i;
}

TEST(AnimateNoise, ClockWrapAroundGivesTheSmallDifference) {
    smoothedStep = 0.0f;
    ManualClock clock;
    clock.now = 0xFFFFFFF0u;
    MemoryBufferFactory buffers;
    OceanSurface surface(3, 2, 0, buffers, clock.Bind());
    clock.now = 0x10u;  // 32 ms later, across the wrap
    surface.AnimateNoise();
    const float expected = static_cast<float>(2.0 * 0.001 * 32 * 0.01f);
    EXPECT_EQ(smoothedStep, expected);
    EXPECT_EQ(surface.noiseTime, expected);
    EXPECT_EQ(surface.lastTickMs, 0x10u);
}

TEST(AnimateNoise, StallIsCaughtUpSlowly) {
    SurfaceFixture fx;
    for (int i = 0; i < 2000; ++i) fx.Step(16);
    // Steady state: 2 noise frames a second.
    EXPECT_NEAR(smoothedStep, 0.032f, 1e-5f);

    const float before = fx.surface->noiseTime;
    fx.Step(5000);  // 5 s stall: 10 noise frames of real time
    const float jump = fx.surface->noiseTime - before;
    EXPECT_NEAR(jump, 0.01f * 10.0f + 0.99f * 0.032f, 1e-4f);

    for (int i = 0; i < 1000; ++i) fx.Step(16);
    // The stall's 10 frames arrive over the next frames (geometric, 1 % a frame).
    const double total = fx.surface->noiseTime - before;
    EXPECT_NEAR(total, 10.0 + 1001 * 0.032, 0.05);
}

TEST(AnimateNoise, StepIsSharedBetweenSurfaces) {
    SurfaceFixture a;
    SurfaceFixture b(1, 50, false);
    b.clock.now = a.clock.now;
    a.Step(16);
    const float afterA = smoothedStep;
    b.Step(16);
    // b folds its own frame time into the value a left.
    EXPECT_EQ(smoothedStep, static_cast<float>(2.0 * 0.001 * 16 * 0.01f + afterA * 0.99f));
}

// Height queries against hand-made maps, so the expected value is plain arithmetic.
class HeightQuery : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(fx.surface->packedNoise, 0, sizeof fx.surface->packedNoise);
    }
    OceanSurface& s() { return *fx.surface; }
    SurfaceFixture fx;
};

TEST_F(HeightQuery, ExactAtTheOrigin) {
    s().packedNoise[0][0][0] = 1000;
    s().packedNoise[1][0][0] = 234;
    s().baseHeight = 1.5f;
    s().offsetX = 7.25f;
    s().offsetZ = -3.5f;
    const float expected = static_cast<float>(1234 * 0.9) * s().heightScale + 1.5f;
    EXPECT_EQ(s().SampleHeight(-7.25f, 3.5f), expected);
}

TEST_F(HeightQuery, MinusOneWrapsToColumn127AndColumn0) {
    // Scaled x = -1: columns 127 and 0 with fx = 4095.
    s().packedNoise[0][0][127] = 4096;
    s().packedNoise[0][0][0] = 8192;
    const float x = -1.0f / 1556.48f;
    ASSERT_EQ(std::lrint(x * 1556.48f), -1);
    const int32_t top = (4096 * 1 + 8192 * 4095) >> 12;  // 8190
    const int32_t expected = (top * 4096) >> 12;
    // Map 1 is read at -16: columns 127 and 0 too, but it is all zero.
    EXPECT_EQ(s().SampleHeight(x, 0.0f), static_cast<float>(expected * 0.9) * s().heightScale);
    // The same along z (rows 127 and 0).
    s().packedNoise[0][127][0] = 4096;
    s().packedNoise[0][0][127] = 0;
    s().packedNoise[0][0][0] = 8192;
    EXPECT_EQ(s().SampleHeight(0.0f, x), static_cast<float>(expected * 0.9) * s().heightScale);
}

TEST_F(HeightQuery, OutOfRangeCoordinatesAreHarmless) {
    for (float v : {1e12f, -1e12f, INFINITY, NAN}) {
        EXPECT_TRUE(std::isfinite(s().SampleHeight(v, v))) << v;
    }
}

TEST(SampleHeight, FlatBeforeTheFirstStep) {
    SurfaceFixture fx;
    fx.surface->baseHeight = -0.5f;
    EXPECT_EQ(fx.surface->SampleHeight(12.0f, -7.0f), -0.5f);
}

TEST(SampleHeight, RepeatsEvery336Units) {
    SurfaceFixture fx;
    fx.Step(16);
    const float period = 128.0f / 0.38f;  // 336.84
    float largest = 0;
    float spread = 0;
    for (int k = 0; k < 50; ++k) {
        const float x = -40.0f + 1.7f * k, z = 13.0f - 2.3f * k;
        const float h = fx.surface->SampleHeight(x, z);
        largest = std::fmax(largest, std::fabs(fx.surface->SampleHeight(x + period, z) - h));
        largest = std::fmax(largest, std::fabs(fx.surface->SampleHeight(x, z - period) - h));
        spread = std::fmax(spread, std::fabs(fx.surface->SampleHeight(x + period / 2, z) - h));
    }
    EXPECT_LT(largest, 0.01f);  // a few fixed-point units of rounding
    EXPECT_GT(spread, 0.1f);    // while half a period away the sea is different
}

TEST(HeightScale, FromTheWind) {
    struct Case {
        int32_t wind;
        float scale;
    };
    const Case cases[] = {
        {0, 1.0f / 3200.0f},     {100, 1.0f / 1200.0f},   {101, 1.0f / 1180.0f},
        {159, 1.0f / 20.0f},     {-100, 1.0f / 5200.0f},
        // 160 and beyond would divide by zero or turn the waves over: strongest dialog value.
        {160, 1.0f / 1180.0f},   {161, 1.0f / 1180.0f},   {INT_MAX, 1.0f / 1180.0f},
        {INT_MIN, 1.0f / static_cast<float>((160 - int64_t{INT_MIN}) * 20)},
    };
    for (const Case& c : cases) {
        const float s = HeightScaleForWind(c.wind);
        EXPECT_EQ(s, c.scale) << c.wind;
        EXPECT_TRUE(std::isfinite(s) && s > 0) << c.wind;
    }
    SurfaceFixture strong(1, 160);
    EXPECT_EQ(strong.surface->heightScale, 1.0f / 1180.0f);
}

TEST(InitNoise, FirstSurfaceAlwaysTheSameLaterOnesDiffer) {
    SurfaceFixture first;
    SurfaceFixture second(1, 50, false);  // continues the sequence
    EXPECT_NE(std::memcmp(first.surface->noiseFrames, second.surface->noiseFrames,
                          sizeof first.surface->noiseFrames), 0);
    SurfaceFixture again;  // a new process: seeded with 0 again
    EXPECT_EQ(std::memcmp(first.surface->noiseFrames, again.surface->noiseFrames,
                          sizeof first.surface->noiseFrames), 0);
}

TEST(InitNoise, SmoothedValuesStayInRange) {
    SurfaceFixture fx;
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (auto& frame : fx.surface->noiseFrames)
        for (auto& row : frame)
            for (int32_t v : row) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    EXPECT_GE(lo, -32768);
    EXPECT_LE(hi, 32768);
    EXPECT_LT(lo, -8000);  // a 3x3 average of uniform [-2, 2] spreads well beyond +-0.5
    EXPECT_GT(hi, 8000);
}

}  // namespace
