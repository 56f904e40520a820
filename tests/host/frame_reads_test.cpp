#include "host/frame_reads.h"

#include <gtest/gtest.h>

namespace {

// A counter at 1 kHz that moves on by one tick after every read, so each value a frame
// reads tells at which place of the frame it was read.
class TickingClock final : public TimerClock {
public:
    int64_t ticks = 5000;  // 5 s on the clock
    bool QueryFrequency(int64_t* f) override {
        *f = 1000;
        return true;
    }
    int64_t QueryCounter() override { return ticks++; }
    uint32_t MilliTime() override { return 0; }
};

TEST(FrameReads, RunningTimeThenFrameTimeThenTheMetersClock) {
    TickingClock clock;
    FrameTimerState timer(&clock);
    timer.Run(Resume);  // at tick 5000: the running time counts from there
    struct Expected {
        double runningSeconds;
        float frameTime;
        double meterSeconds;
    };
    // Frame 1 reads ticks 5001, 5002, 5003; frame 2 ticks 5004, 5005, 5006, its frame
    // time from the previous frame's time read (5002).
    const Expected frames[] = {{0.001, 0.002f, 5.003}, {0.004, 0.003f, 5.006}};
    for (const Expected& e : frames) {
        const FrameReads reads = ReadFrameClocks(timer);
        EXPECT_DOUBLE_EQ(reads.runningSeconds, e.runningSeconds);
        EXPECT_FLOAT_EQ(reads.frameTime, e.frameTime);
        EXPECT_DOUBLE_EQ(reads.meterSeconds, e.meterSeconds);
    }
}

}  // namespace
