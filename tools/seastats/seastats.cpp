// seastats: how high are the waves? Animates the sea of a new process (generator seeded
// with 0) for a number of steps of given milliseconds and prints the height statistics
// over a square of points, and the heights at chosen points.
//
//   seastats [--quality Q] [--wind W] [--steps N] [--ms M] [--scroll]
//            [--extent E] [--samples S] [--point X,Z]...
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/crt_random.h"
#include "ocean/ocean_surface.h"
#include "tools/common/arguments.h"

namespace {

using tools::ParseFloat;
using tools::ParseLong;

void Usage() {
    std::fprintf(stderr,
                 "usage: seastats [--quality Q] [--wind W] [--steps N] [--ms M] [--scroll]\n"
                 "                [--extent E] [--samples S] [--point X,Z]...\n"
                 "  --quality  water quality, sets the grid size (default 5)\n"
                 "  --wind     wind strength as stored in the settings (default 50)\n"
                 "  --steps    animation steps before measuring (default 100)\n"
                 "  --ms       milliseconds per step (default 16)\n"
                 "  --scroll   advance the pattern by 0.15 along z every step, as the scene does\n"
                 "  --extent   statistics over [-E, E] in x and z (default 168.42, one period)\n"
                 "  --samples  points per side of that square (default 256, at most 4096)\n"
                 "  --point    also print the height at (X, Z); may be repeated\n");
}

// Splits at the first comma, so "3,-4" gives x = 3 and z = -4. The left half is copied because
// ParseFloat takes a terminated string, while the right half already ends where the argument does.
// When z fails to parse, x may already have been written, so the outputs count only if the result
// is true.
bool ParsePoint(const char* text, float* x, float* z) {
    const char* comma = std::strchr(text, ',');
    if (!comma) return false;
    const std::string left(text, comma);
    return ParseFloat(left.c_str(), x) && ParseFloat(comma + 1, z);
}

}  // namespace

int main(int argc, char** argv) {
    long quality = 5, wind = 50, steps = 100, ms = 16, samples = 256;
    float extent = 168.42f;
    bool scroll = false;
    std::vector<std::pair<float, float>> points;

    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // Null when the option is the last argument. Options without a value must therefore be
        // tested before the null check below, or a trailing --scroll would be rejected.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (!std::strcmp(a, "--scroll")) {
            scroll = true;
            // Skips the extra increment at the end of the loop, which would otherwise swallow the
            // next option as a value.
            continue;
        } else if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            Usage();
            return 0;
        } else if (!value) {
            ok = false;
        } else if (!std::strcmp(a, "--quality")) {
            ok = ParseLong(value, INT32_MIN, INT32_MAX, &quality);
        } else if (!std::strcmp(a, "--wind")) {
            ok = ParseLong(value, INT32_MIN, INT32_MAX, &wind);
        } else if (!std::strcmp(a, "--steps")) {
            ok = ParseLong(value, 0, 100000000, &steps);
        } else if (!std::strcmp(a, "--ms")) {
            ok = ParseLong(value, 0, 0xFFFFFFFFL, &ms);
        } else if (!std::strcmp(a, "--samples")) {
            ok = ParseLong(value, 1, 4096, &samples);
        } else if (!std::strcmp(a, "--extent")) {
            // The comparison also turns down NaN. Zero is accepted and puts every sample at the
            // origin.
            ok = ParseFloat(value, &extent) && extent >= 0;
        } else if (!std::strcmp(a, "--point")) {
            float x, z;
            ok = ParsePoint(value, &x, &z);
            if (ok) points.emplace_back(x, z);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "seastats: bad argument %s%s%s\n", a, value ? " " : "", value ? value : "");
            Usage();
            return 2;
        }
        ++i;
    }

    // Seeded before the surface is created, so that whatever creation and animation draw from this
    // generator repeats from run to run.
    crt::srand(0);
    // Simulated clock, which the surface reads through the lambda's reference. It must outlive the
    // surface's use of it, and it wraps modulo 2^32.
    uint32_t now = 0;
    MemoryBufferFactory buffers;
    auto surface = CreateOceanSurface(static_cast<int32_t>(quality), static_cast<int32_t>(wind),
                                      buffers, [&now] { return now; });
    for (long s = 0; s < steps; ++s) {
        // The clock moves first, so each AnimateNoise call already sees the new time.
        now += static_cast<uint32_t>(ms);
        surface->AnimateNoise();
        // The shift is per step and independent of --ms: 100 steps move the pattern by about 15.
        if (scroll) surface->offsetZ += 0.15f;
    }
    if (steps == 0) surface->AnimateNoise();  // the maps exist only after one step

    double sum = 0, sumSq = 0;
    float lo = INFINITY, hi = -INFINITY;
    // Both edges are sampled, hence samples - 1 intervals: 3 samples over an extent of 10 give a
    // step of 10 and coordinates -10, 0 and 10. A single sample would divide by zero, so it gets
    // step 0 and lands on the corner (-E, -E).
    const double step = samples > 1 ? 2.0 * extent / (samples - 1) : 0.0;
    for (long i = 0; i < samples; ++i) {
        for (long j = 0; j < samples; ++j) {
            const float x = static_cast<float>(-extent + j * step);
            const float z = static_cast<float>(-extent + i * step);
            const float h = surface->SampleHeight(x, z);
            lo = std::fmin(lo, h);
            hi = std::fmax(hi, h);
            sum += h;
            // Widening h first makes the product double, which keeps precision over up to 4096 x
            // 4096 terms.
            sumSq += double{h} * h;
        }
    }
    const double n = static_cast<double>(samples) * samples;
    const double mean = sum / n;
    // Mean of squares minus square of the mean. For a nearly flat sea rounding can push this
    // slightly below zero, and the square root would then print NaN.
    const double variance = std::fmax(0.0, sumSq / n - mean * mean);

    std::printf("quality %ld (grid %d x %d), wind %ld (height scale 1/%.0f)\n", quality,
                surface->columns, surface->rows, wind, 1.0 / surface->heightScale);
    std::printf("after %ld steps of %ld ms: noise time %.4f frames, smoothed step %.6f\n", steps,
                ms, surface->noiseTime, smoothedStep);
    std::printf("heights over [-%.2f, %.2f]^2, %ld x %ld points:\n", extent, extent, samples,
                samples);
    std::printf("  min %.4f  max %.4f  mean %.4f  stddev %.4f\n", lo, hi, mean, std::sqrt(variance));
    // These heights come from the same final state as the statistics but do not enter them, and
    // the points may lie outside the square.
    for (const auto& p : points) {
        std::printf("  h(%g, %g) = %.6f\n", p.first, p.second, surface->SampleHeight(p.first, p.second));
    }
    return 0;
}
