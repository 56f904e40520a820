// The process-wide frame timer: absolute clock time, running time without the
// paused spans, and the time between frames, in single-precision seconds, or in
// double precision for what must stay exact over months of running.
//
// The logic runs over a TimerClock so that tests drive time; the program uses the
// system's performance counter, or the millisecond clock where there is none.
#pragma once

#include <cstdint>

enum TimerCommand : int32_t {
    Restart = 0,
    Resume = 1,
    Pause = 2,
    StepTenth = 3,
    ReadClock = 4,
    ReadRunTime = 5,
    ReadDelta = 6,
};

// The two clocks a timer can read.
class TimerClock {
public:
    // Ticks per second of the high-resolution counter; false when there is none.
    virtual bool QueryFrequency(int64_t* ticksPerSecond) = 0;
    virtual int64_t QueryCounter() = 0;
    // Milliseconds of the multimedia clock (wraps every 49.7 days).
    virtual uint32_t MilliTime() = 0;

protected:
    ~TimerClock() = default;
};

class FrameTimerState {
public:
    explicit FrameTimerState(TimerClock* clock) : clock_(clock) {}

    // Carries out one command; any value outside TimerCommand gives -1.
    float Run(int32_t command);
    // The same in double precision: a machine up for months still reads its clock to
    // the tick, and the millisecond clock counts on across its wraps.
    double RunSeconds(int32_t command);

private:
    TimerClock* clock_;
    bool initialised_ = false;
    bool counterAvailable_ = false;
    int64_t frequency_ = 0;
    int64_t counterBase_ = 0, counterLastRead_ = 0, counterPause_ = 0;
    double milliBase_ = 0, milliLastRead_ = 0, milliPause_ = 0;
    bool paused_ = true;
    uint32_t milliLastRaw_ = 0;
    uint64_t milliWraps_ = 0;

    double MilliSeconds();
};

// The program's one timer, on the system clocks.
FrameTimerState& ProcessFrameTimer();
float FrameTimer(int32_t command);
