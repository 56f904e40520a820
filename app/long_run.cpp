#include "app/long_run.h"

#include <cmath>

#include "platform/crt_random.h"
#include "ocean/animation.h"
#include "ocean/ocean_surface.h"
#include "scene/scene_frame.h"

namespace {

// Frames of smoothing before the first frame: the step then stands within a
// millionth of where a long run holds it.
constexpr int64_t SettlingFrames = 2000;

}  // namespace

bool LongRun::Clock::QueryFrequency(int64_t* ticksPerSecond) {
    *ticksPerSecond = Frequency;
    return counter;
}

uint32_t LongRun::Clock::MilliTime() {
    // The multimedia clock counts the same time in milliseconds, modulo 2^32.
    return static_cast<uint32_t>(static_cast<uint64_t>(ticks / (Frequency / 1000)));
}

void LongRun::MoveClocks(int64_t frame) {
    // Frame k is shown k / fps seconds after the start, to the tick.
    clock_.ticks = startTicks_ + std::llround(static_cast<double>(frame) * static_cast<double>(Frequency) /
                                              options_.framesPerSecond);
}

LongRun::LongRun(const LongRunOptions& options)
    : options_(options), timer_(&clock_), factor_(SceneTimeFactor(false, options.speed)) {
    clock_.counter = options.counterClock;
    startTicks_ = std::llround(options.clockAtStart * static_cast<double>(Frequency));
    clock_.ticks = startTicks_;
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
        MoveClocks(k - 1);
        const uint32_t before = clock_.MilliTime();
        MoveClocks(k);
        smoothedStep = SmoothNoiseStep(smoothedStep, clock_.MilliTime() - before, 2.0f);
        if (k > from + SettlingFrames / 2) {
            stepSum += smoothedStep;
            ++counted;
        }
    }
    const double meanStep = stepSum / static_cast<double>(counted);

    MoveClocks(frame_);
    timer_.Run(ReadDelta);  // the previous frame's read

    crt::srand(0);  // as the application object seeds it before the sea draws its noise
    ocean_ = CreateOceanSurface(options.quality, options.wind, buffers_, [this] { return clock_.MilliTime(); });
    ocean_->StartLate(meanStep * static_cast<double>(frame_),
                      static_cast<double>(0.15f) * static_cast<double>(frame_));

    ResetCamera(camera_);
    SetProjection(camera_, 640, 480, WholeImage);
    yacht_.SetAnimation(CreateSwimOnWater(ocean_.get(), 10.0f, 20.0f), 0.0f);
    root_.AddChild(&yacht_);
}

LongRun::~LongRun() = default;

LongRunFrame LongRun::Step() {
    ++frame_;
    MoveClocks(frame_);

    LongRunFrame out{};
    out.runningSeconds = timer_.RunSeconds(ReadRunTime);
    timer_.Run(ReadDelta);
    float rate = 0.0f;
    if (meter_.CountFrame(timer_.RunSeconds(ReadClock), &rate)) {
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
