// longrun: the saver's frame loop at any running time. Advances the camera, the sea and
// the yacht of one display unit exactly as the frame loop does, over a number of frames
// starting at a given running time on a machine up for a given time, and prints one
// line a frame, ready to plot, then the frame rate the statistics measured.
//
//   longrun --at T [--uptime U] [--fps F] [--frames N] [--quality Q] [--speed S]
//           [--wind W] [--no-counter]
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/long_run.h"
#include "ocean/ocean_surface.h"
#include "tools/common/arguments.h"

namespace {

using tools::ParseDuration;
using tools::ParseLong;
using tools::ParsePositive;

void Usage() {
    std::fprintf(stderr,
                 "usage: longrun --at T [--uptime U] [--fps F] [--frames N] [--quality Q]\n"
                 "               [--speed S] [--wind W] [--no-counter]\n"
                 "  --at          running time of the first frame: 90s, 45m, 5h, 3d, 2w, 1y\n"
                 "  --uptime      how long the machine has been up at that frame (default T)\n"
                 "  --fps         frames per second of the loop (default 100, its ceiling)\n"
                 "  --frames      frames to print (default 200)\n"
                 "  --quality     water quality setting (default 0, as a new install)\n"
                 "  --speed       speed setting (default 0: half a scene second a second)\n"
                 "  --wind        wind strength setting (default 0)\n"
                 "  --no-counter  time with the millisecond clock, as without a performance counter\n"
                 "One line a frame: running time, eye, look-at, scroll offset, yacht height and\n"
                 "pitch, 64 heights along x and 64 along z through the yacht (2.5 apart); then\n"
                 "the frame rate the host's statistics measured last.\n");
}

}  // namespace

int main(int argc, char** argv) {
    double at = -1, uptime = -1, fps = 100;
    long frames = 200, quality = 0, speed = 0, wind = 0;
    bool counter = true;

    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            Usage();
            return 0;
        } else if (!std::strcmp(a, "--no-counter")) {
            counter = false;
            continue;
        } else if (!value) {
            ok = false;
        } else if (!std::strcmp(a, "--at")) {
            ok = ParseDuration(value, &at);
        } else if (!std::strcmp(a, "--uptime")) {
            ok = ParseDuration(value, &uptime);
        } else if (!std::strcmp(a, "--fps")) {
            ok = ParsePositive(value, 1000, &fps);
        } else if (!std::strcmp(a, "--frames")) {
            ok = ParseLong(value, 1, 1000000, &frames);
        } else if (!std::strcmp(a, "--quality")) {
            ok = ParseLong(value, INT32_MIN, INT32_MAX, &quality);
        } else if (!std::strcmp(a, "--speed")) {
            ok = ParseLong(value, INT32_MIN, INT32_MAX, &speed);
        } else if (!std::strcmp(a, "--wind")) {
            ok = ParseLong(value, INT32_MIN, INT32_MAX, &wind);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "longrun: bad argument %s%s%s\n", a, value ? " " : "", value ? value : "");
            Usage();
            return 2;
        }
        ++i;
    }
    if (at < 0) {
        std::fprintf(stderr, "longrun: --at is required\n");
        Usage();
        return 2;
    }
    if (uptime < 0) uptime = at;
    if (uptime < at) {
        std::fprintf(stderr, "longrun: the machine must have been up at least as long as the saver ran\n");
        return 2;
    }

    LongRunOptions options;
    options.runningSeconds = at;
    options.clockAtStart = uptime - at;
    options.framesPerSecond = fps;
    options.quality = static_cast<int32_t>(quality);
    options.wind = static_cast<int32_t>(wind);
    options.speed = static_cast<int32_t>(speed);
    options.counterClock = counter;
    LongRun run(options);

    std::printf("running_s eye_x eye_y eye_z at_x at_y at_z offset_z yacht_y yacht_pitch");
    for (int k = 0; k < LongRunProfilePoints; ++k) std::printf(" hx%d", k);
    for (int k = 0; k < LongRunProfilePoints; ++k) std::printf(" hz%d", k);
    std::printf("\n");
    for (long n = 0; n < frames; ++n) {
        const LongRunFrame f = run.Step();
        std::printf("%.4f %.5f %.5f %.5f %.5f %.5f %.5f %.5f %.5f %.6f", f.runningSeconds, f.eye.x, f.eye.y,
                    f.eye.z, f.lookAt.x, f.lookAt.y, f.lookAt.z, f.offsetZ, f.yachtHeight, f.yachtPitch);
        for (float h : f.alongX) std::printf(" %.4f", h);
        for (float h : f.alongZ) std::printf(" %.4f", h);
        std::printf("\n");
    }
    // The meter's first measurement, at the first frame, counts from 0 and means nothing.
    if (run.measurements() > 1) {
        std::printf("measured_fps %.2f\n", run.measuredFramesPerSecond());
    } else {
        std::printf("measured_fps none (fewer frames than a second and one)\n");
    }
    return 0;
}
