/*
 * Gathers one frame's timings through three calls on one timer.
 */
#include "host/frame_reads.h"

FrameReads ReadFrameClocks(FrameTimerState& timer) {
    FrameReads reads;
    // Separate statements fix the read order.
    reads.runningSeconds = timer.RunSeconds(ReadRunTime);
    reads.frameTime = timer.Run(ReadDelta);
    reads.meterSeconds = timer.RunSeconds(ReadClock);
    return reads;
}
