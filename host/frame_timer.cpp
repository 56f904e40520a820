#include "host/frame_timer.h"

float FrameTimerState::Run(int32_t command) {
    if (command < Restart || command > ReadDelta) return -1.0f;

    if (!initialised_) {
        initialised_ = true;
        counterAvailable_ = clock_->QueryFrequency(&frequency_) && frequency_ > 0;
    }
    // A paused timer reads its pause time, except when resuming or asked for the clock.
    const bool frozen = command != Resume && command != ReadClock;

    if (counterAvailable_) {
        const int64_t t = (counterPause_ != 0 && frozen) ? counterPause_ : clock_->QueryCounter();
        const double f = static_cast<double>(frequency_);
        switch (command) {
        case ReadDelta: {
            const float r = static_cast<float>(static_cast<double>(t - counterLastRead_) / f);
            counterLastRead_ = t;
            return r;
        }
        case ReadRunTime: return static_cast<float>(static_cast<double>(t - counterBase_) / f);
        case Restart:
            counterBase_ = t;
            counterPause_ = 0;
            counterLastRead_ = t;
            paused_ = false;
            return 0.0f;
        case Resume:
            if (paused_) counterBase_ += t - counterPause_;
            counterPause_ = 0;
            counterLastRead_ = t;
            paused_ = false;
            return 0.0f;
        case Pause:
            counterPause_ = t;
            counterLastRead_ = t;
            paused_ = true;
            return 0.0f;
        case StepTenth: counterPause_ += frequency_ / 10; return 0.0f;
        case ReadClock: return static_cast<float>(static_cast<double>(t) / f);
        }
    } else {
        const double t = (milliPause_ != 0 && frozen) ? milliPause_ : clock_->MilliTime() * 0.001;
        switch (command) {
        case ReadDelta: {
            const float r = static_cast<float>(t - milliLastRead_);
            milliLastRead_ = t;
            return r;
        }
        case ReadRunTime: return static_cast<float>(t - milliBase_);
        case Restart:
            milliBase_ = t;
            milliPause_ = 0;
            milliLastRead_ = t;
            paused_ = false;
            return 0.0f;
        case Resume:
            if (paused_) milliBase_ += t - milliPause_;
            milliPause_ = 0;
            milliLastRead_ = t;
            paused_ = false;
            return 0.0f;
        case Pause:
            milliPause_ = t;
            milliLastRead_ = t;
            paused_ = true;
            return 0.0f;
        case StepTenth: milliPause_ += static_cast<double>(0.1f); return 0.0f;
        case ReadClock: return static_cast<float>(t);
        }
    }
    return -1.0f;
}
