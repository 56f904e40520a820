// The frame timer on the system's clocks.
#include <windows.h>

#include "host/frame_timer.h"
#include "platform/win_system_library.h"

namespace {

class SystemClock final : public TimerClock {
public:
    bool QueryFrequency(int64_t* ticksPerSecond) override {
        LARGE_INTEGER f;
        // On failure *ticksPerSecond is left unwritten, so callers must test the result first.
        if (!QueryPerformanceFrequency(&f)) return false;
        *ticksPerSecond = f.QuadPart;
        return true;
    }
    int64_t QueryCounter() override {
        LARGE_INTEGER c;
        QueryPerformanceCounter(&c);
        return c.QuadPart;
    }
    uint32_t MilliTime() override { return SystemMilliseconds(); }
};

}  // namespace

// Both statics are built on the first call, the clock first because the timer keeps a pointer to
// it. FrameTimer uses this same object, so commands sent either way share one state.
FrameTimerState& ProcessFrameTimer() {
    static SystemClock clock;
    static FrameTimerState timer(&clock);
    return timer;
}

float FrameTimer(int32_t command) { return ProcessFrameTimer().Run(command); }
