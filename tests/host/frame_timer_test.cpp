#include "host/frame_timer.h"

#include <gtest/gtest.h>

namespace {

class ScriptedClock final : public TimerClock {
public:
    bool counter = true;
    int64_t frequency = 1000000;
    int64_t ticks = 0;
    uint32_t millis = 0;
    int frequencyQueries = 0;

    bool QueryFrequency(int64_t* f) override {
        ++frequencyQueries;
        *f = frequency;
        return counter;
    }
    int64_t QueryCounter() override { return ticks; }
    uint32_t MilliTime() override { return millis; }
};

TEST(FrameTimer, RunningTimeStartsAtTheFirstResume) {
    ScriptedClock clock;
    clock.ticks = 5000000;  // 5 s on the clock
    FrameTimerState timer(&clock);
    // Before any Resume the base is 0: the running time is the clock's own time.
    EXPECT_FLOAT_EQ(timer.Run(ReadRunTime), 5.0f);
    EXPECT_FLOAT_EQ(timer.Run(Resume), 0.0f);
    EXPECT_FLOAT_EQ(timer.Run(ReadRunTime), 0.0f);
    clock.ticks += 250000;
    EXPECT_FLOAT_EQ(timer.Run(ReadRunTime), 0.25f);
    EXPECT_FLOAT_EQ(timer.Run(ReadDelta), 0.25f);
    clock.ticks += 100000;
    EXPECT_FLOAT_EQ(timer.Run(ReadDelta), 0.1f);
    EXPECT_FLOAT_EQ(timer.Run(ReadClock), 5.35f);
    EXPECT_EQ(clock.frequencyQueries, 1);
}

TEST(FrameTimer, ResumeOnARunningTimerOnlyMovesTheLastRead) {
    ScriptedClock clock;
    FrameTimerState timer(&clock);
    timer.Run(Restart);
    clock.ticks = 2000000;
    timer.Run(Resume);
    EXPECT_FLOAT_EQ(timer.Run(ReadRunTime), 2.0f);
    clock.ticks = 2500000;
    EXPECT_FLOAT_EQ(timer.Run(ReadDelta), 0.5f);
}

TEST(FrameTimer, PauseFreezesRunningTimeButNotTheClock) {
    ScriptedClock clock;
    FrameTimerState timer(&clock);
    timer.Run(Restart);
    clock.ticks = 1000000;
    timer.Run(Pause);
    clock.ticks = 4000000;
    EXPECT_FLOAT_EQ(timer.Run(ReadRunTime), 1.0f);
    EXPECT_FLOAT_EQ(timer.Run(ReadDelta), 0.0f);
    EXPECT_FLOAT_EQ(timer.Run(ReadClock), 4.0f);
    timer.Run(StepTenth);
    timer.Run(StepTenth);
    EXPECT_FLOAT_EQ(timer.Run(ReadRunTime), 1.2f);
    // Resuming leaves out the paused span, stepped tenths included.
    timer.Run(Resume);
    EXPECT_FLOAT_EQ(timer.Run(ReadRunTime), 1.2f);
    clock.ticks += 300000;
    EXPECT_FLOAT_EQ(timer.Run(ReadRunTime), 1.5f);
}

TEST(FrameTimer, CommandsOutsideTheTableChangeNothing) {
    ScriptedClock clock;
    clock.ticks = 3000000;
    FrameTimerState timer(&clock);
    timer.Run(Resume);
    clock.ticks = 3500000;
    for (int32_t command : {-1, 7, 100}) EXPECT_FLOAT_EQ(timer.Run(command), -1.0f) << command;
    EXPECT_FLOAT_EQ(timer.Run(ReadDelta), 0.5f);
}

TEST(FrameTimer, MillisecondClockWhenThereIsNoCounter) {
    ScriptedClock clock;
    clock.counter = false;
    clock.millis = 10000;
    FrameTimerState timer(&clock);
    timer.Run(Resume);
    clock.millis = 10001;
    EXPECT_FLOAT_EQ(timer.Run(ReadDelta), 0.001f);
    EXPECT_FLOAT_EQ(timer.Run(ReadClock), 10.001f);
    timer.Run(Pause);
    timer.Run(StepTenth);
    // The tenth is a single-precision constant widened to double.
    EXPECT_EQ(timer.Run(ReadRunTime), static_cast<float>(10.001 + static_cast<double>(0.1f) - 10.0));
    // The millisecond clock is unsigned: a reading past 2^31 ms stays positive.
    clock.millis = 0x90000000u;
    EXPECT_GT(timer.Run(ReadClock), 2.0e6f);
}

// A month of uptime and the millisecond clock's wrap after 49.7 days: the running time
// and the clock keep counting evenly, to the millisecond or the tick.
TEST(FrameTimer, CountsOnAcrossTheMillisecondWrapAndAMonthOfUptime) {
    ScriptedClock clock;
    clock.counter = false;
    clock.millis = 0xFFFFFFFFu - 1500;  // 1.5 s before the wrap
    FrameTimerState timer(&clock);
    timer.Run(Resume);
    const double start = 4294967.295 - 1.5;
    for (int step = 1; step <= 30; ++step) {
        clock.millis += 100;  // wraps at the 16th step
        EXPECT_NEAR(timer.RunSeconds(ReadRunTime), step * 0.1, 1e-6) << step;
        EXPECT_NEAR(timer.RunSeconds(ReadDelta), 0.1, 1e-9) << step;
        EXPECT_NEAR(timer.RunSeconds(ReadClock), start + step * 0.1, 1e-6) << step;
    }

    ScriptedClock counter;
    counter.frequency = 10000000;
    counter.ticks = int64_t{30} * 86400 * counter.frequency;  // up for 30 days
    FrameTimerState precise(&counter);
    precise.Run(Resume);
    counter.ticks += 123;  // 12.3 microseconds
    EXPECT_NEAR(precise.RunSeconds(ReadRunTime), 123e-7, 1e-12);
    EXPECT_NEAR(precise.RunSeconds(ReadClock), 30 * 86400.0 + 123e-7, 1e-8);
}

}  // namespace
