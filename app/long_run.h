// The saver's frame loop without a screen, from any running time: the frame timer,
// the frame-rate meter, the scene clock, the camera, the sea and the yacht of one
// display unit, on clocks that a caller sets. It lets the longrun tool and the tests
// look at a saver that has run for a year, in seconds of work.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/d3dx_math.h"
#include "host/frame_stats.h"
#include "host/frame_timer.h"
#include "ocean/buffer_handles.h"
#include "ocean/scene_context.h"
#include "scene/camera_path.h"
#include "scene/scene_node.h"

class OceanSurface;

struct LongRunOptions {
    double runningSeconds = 0.0;  // running time of the first frame
    double clockAtStart = 0.0;    // the system clocks' seconds when the saver started
    double framesPerSecond = 100.0;
    int32_t quality = 0;          // the settings' defaults
    int32_t wind = 0;
    int32_t speed = 0;
    bool counterClock = true;     // false: only the millisecond clock, as without a counter
};

constexpr int LongRunProfilePoints = 64;
constexpr float LongRunProfileSpacing = 2.5f;  // world units between profile points

// The run's one display unit shows the whole picture on a screen of this size.
constexpr uint32_t LongRunScreenWidth = 640;
constexpr uint32_t LongRunScreenHeight = 480;

// What one frame leaves: the frame timer's running time, the camera, the scroll, the
// yacht, and the water's height at 64 points along x (z = 0) and 64 along z (x = 0),
// centred on the yacht.
struct LongRunFrame {
    double runningSeconds;
    float sceneTime;
    D3DXVECTOR3 eye;
    D3DXVECTOR3 lookAt;
    float offsetZ;
    float yachtHeight;
    float yachtPitch;  // radians, about x
    float alongX[LongRunProfilePoints];
    float alongZ[LongRunProfilePoints];
};

// The system clocks of a long run: a high-resolution counter (unless the options turn
// it off) and the multimedia clock, both standing where frame k of the run is shown,
// k / fps seconds after the start, to the tick.
class LongRunClock final : public TimerClock {
public:
    explicit LongRunClock(const LongRunOptions& options);
    // At the start: frame 0.
    void MoveToFrame(int64_t frame);

    bool QueryFrequency(int64_t* ticksPerSecond) override;
    int64_t QueryCounter() override { return ticks_; }
    uint32_t MilliTime() override;

    static constexpr int64_t Frequency = 10000000;  // what Windows' counter usually runs at

private:
    bool counter_;
    double framesPerSecond_;
    int64_t startTicks_;
    int64_t ticks_;  // at Frequency
};

class LongRun {
public:
    // A saver that started when the clocks read `clockAtStart` and now stands one frame
    // before `runningSeconds`. Its sea is put where that many frames take it
    // (OceanSurface::StartLate), with the frame timer's smoothed step settled.
    explicit LongRun(const LongRunOptions& options);
    ~LongRun();
    LongRun(const LongRun&) = delete;
    LongRun& operator=(const LongRun&) = delete;

    // One frame of the loop: the clocks move on by one frame, then the frame's reads of
    // the timer (ReadFrameClocks, as RenderFrame makes them), the frame-rate meter's
    // count and the unit's scene update (AdvanceScene, as the unit's UpdateScene makes it).
    LongRunFrame Step();

    // The frame the first Step shows, counted from the start.
    int64_t firstFrame() const { return firstFrame_; }
    // Puts `sea` where this run put its own sea at the start (OceanSurface::StartLate),
    // so that a scene the saver builds itself can be run beside this one.
    void StartLate(OceanSurface& sea) const;

    // The last rate the meter measured, and how many times it measured (the first
    // measurement, at the first frame, counts from a clock time of 0 and means nothing).
    float measuredFramesPerSecond() const { return measured_; }
    int measurements() const { return measurements_; }

    const OceanSurface& ocean() const { return *ocean_; }
    const SceneCamera& camera() const { return camera_; }
    const SceneNode& yacht() const { return yacht_; }

private:
    LongRunClock clock_;
    FrameTimerState timer_;
    FrameRateMeter meter_;
    int64_t firstFrame_ = 0;  // frames since the start at the first Step
    int64_t frame_ = 0;       // frames since the start so far
    double noiseAtStart_ = 0.0;   // the sea's noise frames and scroll where the run starts
    double scrollAtStart_ = 0.0;
    float factor_;
    float measured_ = 0.0f;
    int measurements_ = 0;
    MemoryBufferFactory buffers_;
    std::unique_ptr<OceanSurface> ocean_;
    SceneNode root_;
    SceneNode yacht_;  // the node that rides the waves
    SceneCamera camera_;
    CameraPath phases_{0, 0, 0};
};
