#include "app/long_run.h"

#include <cmath>

#include "host/frame_reads.h"
#include "ocean/ocean_surface.h"
#include "scene/scene_frame.h"
#include "scene/sea_and_yacht.h"

namespace {

// Frames of smoothing before the first frame: the step then stands within a
// millionth of where a long run holds it.
constexpr int64_t SettlingFrames = 2000;

}  // namespace

LongRunClock::LongRunClock(const LongRunOptions& options)
    : counter_(options.counterClock),
      framesPerSecond_(options.framesPerSecond),
      startTicks_(std::llround(options.clockAtStart * static_cast<double>(Frequency))),
      ticks_(startTicks_) {}

void LongRunClock::MoveToFrame(int64_t frame) {
    ticks_ = startTicks_ +
             std::llround(static_cast<double>(frame) * static_cast<double>(Frequency) / framesPerSecond_);
}

bool LongRunClock::QueryFrequency(int64_t* ticksPerSecond) {
    *ticksPerSecond = Frequency;
    return counter_;
}

uint32_t LongRunClock::MilliTime() {
    // The multimedia clock counts the same time in milliseconds, modulo 2^32.
    return static_cast<uint32_t>(static_cast<uint64_t>(ticks_ / (Frequency / 1000)));
}

LongRun::LongRun(const LongRunOptions& options)
    : clock_(options), timer_(&clock_), factor_(SceneTimeFactor(false, options.speed)) {
    timer_.Run(Resume);  // as RunSaverLoop does before its loop

    firstFrame_ = std::llround(options.runningSeconds * options.framesPerSecond);
    if (firstFrame_ < 1) firstFrame_ = 1;
    frame_ = firstFrame_ - 1;

    // The smoothed step as the frames before the first one leave it, on their own
    // millisecond differences, and its mean over them: the noise time's rate.
    smoothedStep = 0.0f;
    double stepSum = 0.0;
    int64_t counted = 0;
    const int64_t from = frame_ - SettlingFrames;
    for (int64_t k = from; k <= frame_; ++k) {
        clock_.MoveToFrame(k - 1);
        const uint32_t before = clock_.MilliTime();
        clock_.MoveToFrame(k);
        smoothedStep = SmoothNoiseStep(smoothedStep, clock_.MilliTime() - before, 2.0f);
        if (k > from + SettlingFrames / 2) {
            stepSum += smoothedStep;
            ++counted;
        }
    }
    const double meanStep = stepSum / static_cast<double>(counted);

    clock_.MoveToFrame(frame_);
    timer_.Run(ReadDelta);  // the previous frame's read

    ocean_ = LaunchSea(yacht_, options.quality, options.wind, buffers_, [this] { return clock_.MilliTime(); });
    noiseAtStart_ = meanStep * static_cast<double>(frame_);
    scrollAtStart_ = static_cast<double>(SeaScrollPerFrame) * static_cast<double>(frame_);
    StartLate(*ocean_);

    ResetCamera(camera_);
    SetProjection(camera_, LongRunScreenWidth, LongRunScreenHeight, WholeImage);
    root_.AddChild(&yacht_);
}

void LongRun::StartLate(OceanSurface& sea) const { sea.StartLate(noiseAtStart_, scrollAtStart_); }

LongRun::~LongRun() = default;

LongRunFrame LongRun::Step() {
    ++frame_;
    clock_.MoveToFrame(frame_);

    LongRunFrame out{};
    const FrameReads reads = ReadFrameClocks(timer_);
    out.runningSeconds = reads.runningSeconds;
    float rate = 0.0f;
    if (meter_.CountFrame(reads.meterSeconds, &rate)) {
        measured_ = rate;
        ++measurements_;
    }

    out.sceneTime = SceneTime(out.runningSeconds, factor_);
    AdvanceScene(camera_, ocean_.get(), root_, out.sceneTime, phases_);

    out.eye = camera_.eyePosition;
    out.lookAt = LookAtPoint(camera_, out.sceneTime);
    out.offsetZ = ocean_->offsetZ;
    // The yacht's world matrix is roll, then pitch: its z axis is (0, -sin p, cos p).
    out.yachtHeight = yacht_.world._42;
    out.yachtPitch = std::atan2(-yacht_.world._32, yacht_.world._33);
    for (int k = 0; k < LongRunProfilePoints; ++k) {
        const float d = static_cast<float>(k - LongRunProfilePoints / 2) * LongRunProfileSpacing;
        out.alongX[k] = ocean_->SampleHeight(d, 0.0f);
        out.alongZ[k] = ocean_->SampleHeight(0.0f, d);
    }
    return out;
}
