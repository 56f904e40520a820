// What one frame reads of the frame timer, in the order the saver's loop reads it.
#pragma once

#include "host/frame_timer.h"

struct FrameReads {
    double runningSeconds;  // the running time, without the paused spans
    float frameTime;        // seconds since the previous frame's reads
    double meterSeconds;    // the clock time at which the frame-rate meter counts the frame
};

// The running time, then the time since the previous frame (which makes this read the
// next frame's start), then the clock.
FrameReads ReadFrameClocks(FrameTimerState& timer);
