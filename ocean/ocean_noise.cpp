// Wave synthesis: the noise frames, the animation step and the height query.
#include <cmath>
#include <vector>

#include "platform/crt_random.h"
#include "ocean/noise_math.h"
#include "ocean/ocean_surface.h"
#include "ocean/ocean_weights.h"

using ocean_detail::NearestInt32;
using ocean_detail::SineSingle;

float smoothedStep = 0.0f;

float HeightScaleForWind(int32_t wind) {
    // At 160 the divisor is zero and beyond it negative (waves turned upside down, and
    // for huge values an overflow). Such values come only from a hand-edited registry.
    if (wind >= 160) wind = 101;
    // 64-bit: a very negative wind must not overflow; it just makes the sea flatter.
    const int64_t divisor = (160 - int64_t{wind}) * 20;
    return 1.0f / static_cast<float>(divisor);
}

OctaveWeights ComputeOctaveWeights(float f, float amplitude) {
    const float scale = amplitude * 16384.0f;
    int32_t w[3];
    for (int k = 0; k < 3; ++k) {
        const float angle = (f + static_cast<float>(k)) * 3.1415927f / 3.0f;
        const float s = SineSingle(angle);
        const float s2 = s * s;
        w[k] = NearestInt32(s2 / 1.5f * scale);
    }
    // k = 2 weighs the oldest frame, k = 0 the newest.
    return OctaveWeights{w[2], w[1], w[0]};
}

float SmoothNoiseStep(float previous, uint32_t elapsedMs, float animationSpeed) {
    const double step = animationSpeed * 0.001 * static_cast<double>(elapsedMs) * 0.01f +
                        previous * 0.99f;
    return static_cast<float>(step);
}

void OceanSurface::StartLate(double framesRun, double scroll) {
    if (framesRun < static_cast<double>(ExactNoiseSpan)) {
        octaveClocks_ = false;
        noiseTime = static_cast<float>(framesRun);
    } else {
        octaveClocks_ = true;
        noiseTotal_ = framesRun;
        noiseTime = static_cast<float>(framesRun);
        float rate = 1.0f;
        for (double& own : octaveTime_) {
            own = std::fmod(framesRun * static_cast<double>(rate), 256.0);
            rate = rate * 1.27f;
        }
    }
    if (scroll < static_cast<double>(ExactScrollSpan)) {
        offsetZ = static_cast<float>(scroll);
        scrollPeriods = 0;
    } else {
        const double whole = std::floor(scroll / PatternPeriod);
        offsetZ = static_cast<float>(scroll - whole * PatternPeriod);
        scrollPeriods = static_cast<uint64_t>(whole);
    }
}

void SplitNoiseTime(float t, uint32_t* frame, float* fraction) {
    if (t >= 0.0f && t < 2147483648.0f) {
        const int32_t whole = static_cast<int32_t>(t);
        *frame = static_cast<uint32_t>(whole) & 255u;
        *fraction = t - static_cast<float>(whole);
    } else if (t >= 2147483648.0f && std::isfinite(t)) {
        // Whole numbers only up here; fmod is exact.
        *frame = static_cast<uint32_t>(std::fmod(static_cast<double>(t), 256.0));
        *fraction = 0.0f;
    } else {
        *frame = 0;
        *fraction = 0.0f;
    }
}

void OceanSurface::InitNoise() {
    constexpr int kPerFrame = kTile * kTile;
    std::vector<float> raw(static_cast<size_t>(kFrames) * kPerFrame);
    for (float& v : raw) {
        const int r = crt::rand();
        const float f = static_cast<float>(r / 32767.0);
        v = static_cast<float>((f - 0.5) * 4.0);
    }

    const float oneFourteenth = 1.0f / 14.0f;  // 0.071428575
    for (int frame = 0; frame < kFrames; ++frame) {
        const float* tile = raw.data() + frame * kPerFrame;
        auto at = [tile](int row, int col) { return tile[(row & 15) * kTile + (col & 15)]; };
        for (int row = 0; row < kTile; ++row) {
            for (int col = 0; col < kTile; ++col) {
                // Neighbours row by row, then six times the centre.
                float sum = at(row - 1, col - 1) + at(row - 1, col) + at(row - 1, col + 1) +
                            at(row, col - 1) + at(row, col + 1) + at(row + 1, col - 1) +
                            at(row + 1, col) + at(row + 1, col + 1);
                sum = sum + 6.0f * at(row, col);
                const float smoothed = sum * oneFourteenth;
                const float scaled = smoothed * 16384.0f;
                noiseFrames[frame][row][col] = NearestInt32(scaled);
            }
        }
    }
}

namespace {

// Adds octave tile `tile`, enlarged 2^S times with wrapping bilinear interpolation, to
// one packed row `out` of map row y. Interpolating the tile's rows first and the columns
// second is the same integer sum as the corner form (no intermediate shift).
template <int S>
void AddEnlargedRow(int32_t* out, const int32_t (*tile)[16], int y) {
    constexpr int kScale = 1 << S;
    constexpr int kPeriod = 16 * kScale;
    const int y0 = (y >> S) & 15;
    const int y1 = (y0 + 1) & 15;
    const int fy = y & (kScale - 1);
    int32_t column[17];
    for (int c = 0; c < 16; ++c) column[c] = (kScale - fy) * tile[y0][c] + fy * tile[y1][c];
    column[16] = column[0];
    int32_t period[kPeriod];
    for (int c = 0; c < 16; ++c) {
        for (int fx = 0; fx < kScale; ++fx) {
            period[c * kScale + fx] = ((kScale - fx) * column[c] + fx * column[c + 1]) >> (2 * S);
        }
    }
    for (int start = 0; start < OceanSurface::kMapSize; start += kPeriod) {
        for (int i = 0; i < kPeriod; ++i) out[start + i] += period[i];
    }
}

}  // namespace

void OceanSurface::AnimateNoise() {
    // Amplitudes: 0.5^i over their sum, 128/255 .. 1/255.
    octaveCount = kOctaveSlots;
    float terms[kOctaveSlots];
    float sum = 0.0f;
    float term = 1.0f;
    for (int i = 0; i < kOctaveSlots; ++i) {
        terms[i] = term;
        sum = sum + term;
        term = term * 0.5f;
    }
    for (int i = 0; i < kOctaveSlots; ++i) octaveAmplitude[i] = terms[i] / sum;

    // Time base: the newest frame time enters the shared step with a weight of 1 %.
    const uint32_t now = clock_ ? clock_() : lastTickMs;
    const uint32_t elapsed = now - lastTickMs;  // unsigned: right across the clock's wrap
    lastTickMs = now;
    smoothedStep = SmoothNoiseStep(smoothedStep, elapsed, animationSpeed);
    if (octaveClocks_) {
        noiseTotal_ += static_cast<double>(smoothedStep);
        noiseTime = static_cast<float>(noiseTotal_);
    } else {
        noiseTime = noiseTime + smoothedStep;
    }
    // The frame where the single-precision time reaches its span hands each octave the
    // time it read, so the change of arithmetic makes no step in the waves.
    const bool handOver = !octaveClocks_ && noiseTime >= ExactNoiseSpan;

    // Octave tiles: each cross-fades through three consecutive frames.
    float rate = 1.0f;
    for (int o = 0; o < kOctaveSlots; ++o) {
        float t;
        if (octaveClocks_) {
            // Only the frame index modulo 256 and the fraction matter.
            double& own = octaveTime_[o];
            own += static_cast<double>(smoothedStep) * static_cast<double>(rate);
            own -= std::floor(own / 256.0) * 256.0;
            t = static_cast<float>(own);
        } else {
            t = noiseTime * rate;
            if (handOver) octaveTime_[o] = std::fmod(static_cast<double>(t), 256.0);
        }
        uint32_t i;
        float f;
        SplitNoiseTime(t, &i, &f);
        const OctaveWeights w = ComputeOctaveWeights(f, octaveAmplitude[o]);
        BlendOctaves(o, &noiseFrames[i][0][0], &noiseFrames[(i + 1) & 255][0][0],
                     &noiseFrames[(i + 2) & 255][0][0], w.w0, w.w1, w.w2);
        rate = rate * 1.27f;
    }
    if (handOver) {
        octaveClocks_ = true;
        noiseTotal_ = static_cast<double>(noiseTime);
    }
    PackMaps();
}

void OceanSurface::BlendOctaves(int32_t o, const int32_t* f0, const int32_t* f1, const int32_t* f2,
                                int32_t w0, int32_t w1, int32_t w2) {
#ifdef VELMARIS_OCEAN_SSE
    if (kernels == OceanKernels::Sse2) {
        BlendOctavesSse2(o, f0, f1, f2, w0, w1, w2);
        return;
    }
#endif
    int32_t* out = &octaveNoise[o][0][0];
    for (int p = 0; p < kTile * kTile; ++p) {
        out[p] = ((f1[p] * w1) >> 15) + ((f2[p] * w2) >> 15) + ((f0[p] * w0) >> 15);
    }
}

void OceanSurface::PackMaps() {
#ifdef VELMARIS_OCEAN_SSE
    if (kernels == OceanKernels::Sse2) {
        PackMapsSse2();
        return;
    }
#endif
    // Four octaves per map, each twice the frequency of the one before.
    for (int g = 0; g < octaveCount / 4; ++g) {
        const int b = 4 * g;
        for (int y = 0; y < kMapSize; ++y) {
            int32_t* row = packedNoise[g][y];
            const int32_t* finest = octaveNoise[b + 3][y & 15];
            for (int x = 0; x < kMapSize; ++x) row[x] = finest[x & 15];
            AddEnlargedRow<3>(row, octaveNoise[b], y);
            AddEnlargedRow<2>(row, octaveNoise[b + 1], y);
            AddEnlargedRow<1>(row, octaveNoise[b + 2], y);
        }
    }
}
