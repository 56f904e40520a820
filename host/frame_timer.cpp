/*
 * Answers timer commands from one of two clocks, chosen once on the first valid command. Each
 * clock has its own base, last-read and pause times: running time is the distance from the base, a
 * delta the distance from the last read. Pausing holds the time still, and resuming shifts the
 * base so that the paused span drops out.
 */
#include "host/frame_timer.h"

float FrameTimerState::Run(int32_t command) { return static_cast<float>(RunSeconds(command)); }

double FrameTimerState::MilliSeconds() {
    // The millisecond clock wraps every 2^32 ms (49.7 days): each wrap seen between two
    // reads adds 2^32 to the count, so the seconds keep growing evenly.
    const uint32_t now = clock_->MilliTime();
    if (now < milliLastRaw_) milliWraps_ += 1;
    milliLastRaw_ = now;
    // After one wrap, a raw reading of 5 becomes 4294967301 ms, or 4294967.301 s.
    const uint64_t count = (milliWraps_ << 32) + now;
    return static_cast<double>(count) * 0.001;
}

double FrameTimerState::RunSeconds(int32_t command) {
    if (command < Restart || command > ReadDelta) return -1.0;

    if (!initialised_) {
        initialised_ = true;
        // A frequency of zero counts as no counter, because the tick differences are divided by
        // it.
        counterAvailable_ = clock_->QueryFrequency(&frequency_) && frequency_ > 0;
    }
    // A paused timer reads its pause time, except when resuming or asked for the clock.
    const bool frozen = command != Resume && command != ReadClock;

    if (counterAvailable_) {
        // A pause time of 0 means that none is set, so the live counter is read.
        const int64_t t = (counterPause_ != 0 && frozen) ? counterPause_ : clock_->QueryCounter();
        const double f = static_cast<double>(frequency_);
        switch (command) {
        case ReadDelta: {
            const double r = static_cast<double>(t - counterLastRead_) / f;
            counterLastRead_ = t;
            return r;
        }
        case ReadRunTime: return static_cast<double>(t - counterBase_) / f;
        case Restart:
            counterBase_ = t;
            counterPause_ = 0;
            counterLastRead_ = t;
            paused_ = false;
            return 0.0;
        case Resume:
            // With base 100, pause 300 and resume at 500, the base becomes 300 and running time
            // stays at 200 ticks. A new timer starts out paused with both values 0, so its first
            // resume sets the base to the current time.
            if (paused_) counterBase_ += t - counterPause_;
            counterPause_ = 0;
            counterLastRead_ = t;
            paused_ = false;
            return 0.0;
        case Pause:
            counterPause_ = t;
            counterLastRead_ = t;
            paused_ = true;
            return 0.0;
        // Moves a paused timer's held time on by a tenth of a second, which the next run-time or
        // delta read then shows.
        case StepTenth: counterPause_ += frequency_ / 10; return 0.0;
        case ReadClock: return static_cast<double>(t) / f;
        }
    } else {
        const double t = (milliPause_ != 0 && frozen) ? milliPause_ : MilliSeconds();
        switch (command) {
        case ReadDelta: {
            const double r = t - milliLastRead_;
            milliLastRead_ = t;
            return r;
        }
        case ReadRunTime: return t - milliBase_;
        case Restart:
            milliBase_ = t;
            milliPause_ = 0;
            milliLastRead_ = t;
            paused_ = false;
            return 0.0;
        case Resume:
            if (paused_) milliBase_ += t - milliPause_;
            milliPause_ = 0;
            milliLastRead_ = t;
            paused_ = false;
            return 0.0;
        case Pause:
            milliPause_ = t;
            milliLastRead_ = t;
            paused_ = true;
            return 0.0;
        case StepTenth: milliPause_ += static_cast<double>(0.1f); return 0.0;
        case ReadClock: return t;
        }
    }
    return -1.0;
}
