// A month of running, in seconds of work: at running times from a minute to a year, at
// the loop's 60 and 100 frames a second and with the system clocks starting at boot,
// at 40 days and just before the millisecond clock wraps, the camera, the sea, the
// yacht and the measured frame rate look as they do in the first minute.
#include "app/long_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ocean/ocean_surface.h"
#include "scene/scene_frame.h"

namespace {

constexpr double Minute = 60, Hour = 3600, Day = 86400;

// The eye of the path in double precision at scaled time t, phases 0, target (0, 20, 0).
D3DXVECTOR3 ExactEye(double t) {
    const double r = std::sin(t * 0.25) * 40.0 + 90.0;
    const double h = std::sin(t / 1.5) * 20.0 + 10.0;
    return D3DXVECTOR3(static_cast<float>(std::sin(t / 5.0) * r), static_cast<float>(20.0 + h),
                       static_cast<float>(std::cos(t / 5.0) * r));
}

double Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    const double x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

struct Figures {
    double worstEyeStep = 0;       // largest relative error of an eye step
    double worstEyePlace = 0;      // largest distance of the eye from the exact path
    double worstScroll = 0;        // largest relative error of a frame's scroll
    double rangeX = 0, rangeZ = 0; // height range along x and z over one period
    double waveChange = 0;         // mean change of a fixed pattern point a frame
    double pitchChange = 0;        // mean change of the yacht's pitch a frame
    float fps = 0;
    int measurements = 0;
};

// Heights over one period of the pattern along x (z = 0) and along z (x = 0).
void PeriodRanges(const OceanSurface& sea, double* rangeX, double* rangeZ) {
    float loX = INFINITY, hiX = -INFINITY, loZ = INFINITY, hiZ = -INFINITY;
    const int n = 512;
    for (int k = 0; k < n; ++k) {
        const float d = static_cast<float>(OceanSurface::PatternPeriod * k / n);
        const float hx = sea.SampleHeight(d, 0.0f), hz = sea.SampleHeight(0.0f, d);
        loX = std::min(loX, hx), hiX = std::max(hiX, hx);
        loZ = std::min(loZ, hz), hiZ = std::max(hiZ, hz);
    }
    *rangeX += hiX - loX;
    *rangeZ += hiZ - loZ;
}

Figures Measure(double at, double fps, double clockAtStart) {
    LongRunOptions options;
    options.runningSeconds = at;
    options.framesPerSecond = fps;
    options.clockAtStart = clockAtStart;
    LongRun run(options);
    const float factor = 0.5f;  // speed 0
    const int frames = static_cast<int>(fps * 1.25);  // a measurement after the first
    Figures f;
    std::vector<LongRunFrame> seen;
    std::vector<float> pattern;
    int changes = 0;
    for (int n = 0; n < frames; ++n) {
        seen.push_back(run.Step());
        const LongRunFrame& now = seen.back();
        const double exactRunning = at + n / fps;
        // The running time itself, to the tick.
        EXPECT_NEAR(now.runningSeconds, std::round(exactRunning * fps) / fps, 1e-6);
        f.worstEyePlace = std::max(f.worstEyePlace, Distance(now.eye, ExactEye(exactRunning * factor)));
        // Fixed points of the pattern: their change is the waves' own motion.
        std::vector<float> points;
        const OceanSurface& sea = run.ocean();
        for (int k = 0; k < 32; ++k) {
            const float zPattern = static_cast<float>(k) * 5.0f;
            points.push_back(sea.SampleHeight(static_cast<float>(k) * 3.0f, zPattern - sea.offsetZ));
        }
        if (n > 0) {
            const LongRunFrame& before = seen[seen.size() - 2];
            const double exactStep = Distance(ExactEye(exactRunning * factor), ExactEye((exactRunning - 1 / fps) * factor));
            f.worstEyeStep = std::max(f.worstEyeStep, std::fabs(Distance(now.eye, before.eye) - exactStep) / exactStep);
            double scroll = static_cast<double>(now.offsetZ) - before.offsetZ;
            scroll -= std::floor(scroll / OceanSurface::PatternPeriod + 0.5) * OceanSurface::PatternPeriod;
            f.worstScroll = std::max(f.worstScroll, std::fabs(scroll - 0.15) / 0.15);
            for (int k = 0; k < 32; ++k) f.waveChange += std::fabs(points[k] - pattern[k]);
            f.pitchChange += std::fabs(now.yachtPitch - before.yachtPitch);
            ++changes;
        }
        pattern = points;
        if (n == 0 || n == frames / 2 || n == frames - 1) PeriodRanges(sea, &f.rangeX, &f.rangeZ);
    }
    f.rangeX /= 3, f.rangeZ /= 3;
    f.waveChange /= 32.0 * changes;
    f.pitchChange /= changes;
    f.fps = run.measuredFramesPerSecond();
    f.measurements = run.measurements();
    return f;
}

TEST(LongRun, AYearLooksAndMovesAsTheFirstMinute) {
    const double wrap = 4294967.296;  // the millisecond clock's 2^32 ms
    const double times[] = {Minute, Hour, Day, 3 * Day, 7 * Day, 30 * Day, 365 * Day};
    const double clocks[] = {0, 40 * Day, wrap - 0.5};
    for (double fps : {60.0, 100.0}) {
        const Figures first = Measure(Minute, fps, 0);
        for (double clock : clocks) {
            for (double at : times) {
                const Figures f = Measure(at, fps, clock);
                char where[96];
                std::snprintf(where, sizeof where, "at %.0f s, %.0f fps, clocks from %.1f s", at, fps, clock);
                SCOPED_TRACE(where);
                std::printf("%s: eye %.4f %.4f scroll %.4f range %.3f/%.3f (%.3f/%.3f) change %.5f (%.5f) pitch %.6f (%.6f) fps %.3f\n",
                            where, f.worstEyeStep, f.worstEyePlace, f.worstScroll, f.rangeX, f.rangeZ, first.rangeX, first.rangeZ,
                            f.waveChange, first.waveChange, f.pitchChange, first.pitchChange, f.fps);
                EXPECT_LT(f.worstEyeStep, 0.01);
                EXPECT_LT(f.worstEyePlace, 0.05);
                // The first hour's own float sum is kept: past 32,768 it adds 0.1484.
                EXPECT_LT(f.worstScroll, 0.015);
                // Each running time shows another part of the random pattern: its ranges
                // and its motion differ from the first minute's by up to a third (a
                // frozen or ridged sea gives 0 along z and no motion at all).
                EXPECT_NEAR(f.rangeX, first.rangeX, 0.35 * first.rangeX);
                EXPECT_NEAR(f.rangeZ, first.rangeZ, 0.35 * first.rangeZ);
                EXPECT_NEAR(f.waveChange, first.waveChange, 0.35 * first.waveChange);
                EXPECT_GT(f.pitchChange, 0.5 * first.pitchChange);
                EXPECT_LT(f.pitchChange, 2.0 * first.pitchChange);
                EXPECT_GE(f.measurements, 2);
                EXPECT_NEAR(f.fps, fps, 0.01 * fps);
            }
        }
    }
}

}  // namespace

namespace {

// Where the arithmetic changes, nothing jumps: the camera at one hour of running, the
// waves' octaves at 8,192 noise frames (4,096 s at 100 frames a second) and the scroll
// at 65,536 (frame 436,907, 4,369.07 s).
TEST(LongRun, NothingJumpsWhereTheArithmeticChanges) {
    const Figures first = Measure(Minute, 100, 0);
    for (double at : {3599.5, 4095.5, 4368.5}) {
        SCOPED_TRACE(at);
        const Figures f = Measure(at, 100, 0);
        // Before the hour the steps are as uneven as they always were (3.4 %).
        EXPECT_LT(f.worstEyeStep, 0.05);
        EXPECT_LT(f.worstEyePlace, 0.05);
        EXPECT_LT(f.worstScroll, 0.015);
        EXPECT_NEAR(f.waveChange, first.waveChange, 0.35 * first.waveChange);
    }
}

// The first hour is the arithmetic it always was, frame by frame: the scaled time is
// the float product, the scroll the float sum of 0.15, and the waves' time stays below
// the span where the octaves take their own clocks.
TEST(LongRun, TheFirstHourIsTheSingleArithmeticOfEveryFrame) {
    MemoryBufferFactory buffers;
    for (double fps : {60.0, 100.0}) {
        SCOPED_TRACE(fps);
        OceanSurface sea(2, 2, 0, buffers, nullptr);
        float scroll = 0.0f, noise = 0.0f, step = 0.0f;
        const int64_t frames = static_cast<int64_t>(Hour * fps);
        int64_t mismatches = 0;
        uint32_t lastMs = 0;
        for (int64_t k = 1; k < frames; ++k) {
            const double running = static_cast<double>(k) / fps;
            for (int32_t speed : {0, 101}) {
                const float factor = static_cast<float>(speed / 100.0 + 0.5);
                if (SceneTime(running, factor) != static_cast<float>(running) * factor) ++mismatches;
            }
            sea.ScrollAlongZ(0.15f);
            scroll += 0.15f;
            if (sea.offsetZ != scroll) ++mismatches;
            const uint32_t ms = static_cast<uint32_t>(k * 1000 / static_cast<int64_t>(fps));
            step = SmoothNoiseStep(step, ms - lastMs, 2.0f);
            lastMs = ms;
            noise = noise + step;
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(sea.scrollPeriods, 0u);
        EXPECT_LT(noise, OceanSurface::ExactNoiseSpan);
    }
}

}  // namespace
