// The saver's own frame beside the long run's: the host's RenderFrame with the
// application's hooks, on a recording device and on clocks the test moves, against
// LongRun, frame by frame from a minute, a day and a month of running. The running
// time, the measured frame rate, the camera, the sea and the yacht agree to the bit.
#include <windows.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "app/long_run.h"
#include "host/frame_timer.h"
#include "ocean/ocean_surface.h"
#include "tests/app/win_app_fixture.h"
#include "tests/doubles/recording_device_scene.h"

namespace {

using fakes::SceneRecordingDevice;

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

class FrameApp : public HostAccess<CDerudScreensaver> {
public:
    using CD3DScreensaver::MakeUnitCurrent;
    using CD3DScreensaver::RenderFrame;
};

// The process's frame timer on `clock` while this lives, and as it was afterwards.
class ProcessTimerOn {
public:
    explicit ProcessTimerOn(TimerClock* clock) : saved_(ProcessFrameTimer()) {
        ProcessFrameTimer() = FrameTimerState(clock);
    }
    ~ProcessTimerOn() { ProcessFrameTimer() = saved_; }
    ProcessTimerOn(const ProcessTimerOn&) = delete;
    ProcessTimerOn& operator=(const ProcessTimerOn&) = delete;

private:
    FrameTimerState saved_;
};

// What first differs between the run's frame and the saver's, or "".
std::string FirstDifference(const LongRun& run, const LongRunFrame& expected, const FrameApp& app) {
    if (!SameBits(app.runningSeconds, expected.runningSeconds)) return "the running time";
    if (!SameBits(app.framesPerSecond, run.measuredFramesPerSecond())) return "the measured frame rate";
    const DeviceScene& scene = app.scenes[0];
    const SceneCamera& a = run.camera();
    const SceneCamera& b = scene.camera;
    if (!SameBits(a.eyePosition, b.eyePosition)) return "the camera's eye";
    if (!SameBits(a.lookTarget, b.lookTarget)) return "the camera's target";
    if (!SameBits(a.viewMatrix, b.viewMatrix)) return "the camera's view";
    if (!SameBits(a.projectionMatrix, b.projectionMatrix)) return "the camera's projection";
    const OceanSurface& seaA = run.ocean();
    const OceanSurface& seaB = *scene.ocean;
    if (!SameBits(seaA.noiseTime, seaB.noiseTime)) return "the sea's noise time";
    if (!SameBits(seaA.offsetZ, seaB.offsetZ) || seaA.scrollPeriods != seaB.scrollPeriods) return "the sea's scroll";
    if (!SameBits(seaA.packedNoise, seaB.packedNoise)) return "the sea's height maps";
    for (int k = 0; k < LongRunProfilePoints; ++k) {
        const float d = static_cast<float>(k - LongRunProfilePoints / 2) * LongRunProfileSpacing;
        std::ostringstream at;
        at << "the sea's height " << d << " from the yacht along ";
        if (!SameBits(expected.alongX[k], seaB.SampleHeight(d, 0.0f))) return at.str() + "x";
        if (!SameBits(expected.alongZ[k], seaB.SampleHeight(0.0f, d))) return at.str() + "z";
    }
    if (!SameBits(run.yacht().world, scene.hullNode.world)) return "the yacht's matrix";
    return "";
}

class OneFrameTest : public ::testing::Test {
protected:
    void SetUp() override { TheFakeSound().Reset(); }
    void TearDown() override { Forget(); }

    // A new application on a new recording device of the run's screen, one unit, as the
    // host has it after setting the unit up; its sound on the DirectSound double.
    void Start() {
        Forget();
        app = std::make_unique<FrameApp>();
        std::strcpy(app->registryKeyPath, AppTestKeyPath);
        app->instance = GetModuleHandleA(nullptr);
        app->soundChannel.UseDirectSound(FakeDirectSoundCreate);
        app->soundChannel.UseWaveSource(SmallWave);
        app->runMode = TestWindow;
        device = SceneRecordingDevice::Create(LongRunScreenWidth, LongRunScreenHeight);
        app->displays.unitCount = 1;
        app->displays.units[0].device = device;
    }
    void Forget() {
        app.reset();  // the scenes go before their device
        if (device) device->Release();
        device = nullptr;
        ClearCurrentScene();
        currentDevice = nullptr;
    }

    std::unique_ptr<FrameApp> app;
    SceneRecordingDevice* device = nullptr;
};

TEST_F(OneFrameTest, TheSaversFrameIsTheLongRunsToTheBit) {
    constexpr double Day = 86400;
    constexpr int Frames = 300;  // three seconds at the run's 100 frames a second
    struct Case {
        const char* name;
        double runningSeconds;
        double clockAtStart;
        bool counterClock;
        int32_t quality, wind, speed;
    };
    const Case cases[] = {
        {"a minute", 60, 0, true, 0, 0, 0},
        {"a day, clocks from 40 days", Day, 40 * Day, true, 5, 50, 100},
        {"a day on the millisecond clock", Day, 3 * Day, false, 0, 0, 0},
        {"a month, clocks from just before the millisecond wrap", 30 * Day, 4294967.296 - 0.5, true, 2, 101, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LongRunOptions options;
        options.runningSeconds = c.runningSeconds;
        options.clockAtStart = c.clockAtStart;
        options.counterClock = c.counterClock;
        options.quality = c.quality;
        options.wind = c.wind;
        options.speed = c.speed;
        LongRun run(options);

        // The saver's clocks stand where the run's do: its loop resumed the timer at the
        // start, and the frame before the first one read it.
        LongRunClock clock(options);
        ProcessTimerOn timerOn(&clock);
        FrameTimer(Resume);
        clock.MoveToFrame(run.firstFrame() - 1);
        FrameTimer(ReadDelta);

        // The saver's scene, restored as the host restores a unit, on the run's camera
        // path and the test's clock, with its sea where the run's starts.
        Start();
        app->settings.Entry(WaterQualitySetting).number = c.quality;
        app->settings.Entry(WindStrengthSetting).number = c.wind;
        app->settings.Entry(SpeedSetting).number = c.speed;
        DeviceScene& scene = app->scenes[0];
        scene.cameraPhases = CameraPath{0, 0, 0};
        scene.waveClock = [&clock] { return clock.MilliTime(); };
        app->MakeUnitCurrent(0);
        ASSERT_EQ(app->AcquireVolatileResources(), S_OK);
        app->displays.units[0].volatileResourcesHeld = true;
        ASSERT_TRUE(scene.ocean);
        run.StartLate(*scene.ocean);

        D3DXVECTOR3 firstEye;
        D3DXMATRIX firstYacht;
        for (int n = 0; n < Frames; ++n) {
            // Every sea of the process folds its frame into one shared step, as every
            // unit's does: the saver's sea starts its frame from where the run's did.
            const float stepBefore = smoothedStep;
            const LongRunFrame expected = run.Step();
            const float stepOfRun = smoothedStep;
            smoothedStep = stepBefore;

            clock.MoveToFrame(run.firstFrame() + n);
            const int presented = device->presentCount;
            app->RenderFrame();
            ASSERT_EQ(device->presentCount, presented + 1) << "frame " << n;
            ASSERT_TRUE(SameBits(smoothedStep, stepOfRun)) << "frame " << n;
            ASSERT_EQ(FirstDifference(run, expected, *app), "") << "frame " << n;
            if (n == 0) {
                firstEye = scene.camera.eyePosition;
                firstYacht = scene.hullNode.world;
            }
        }
        // Both went somewhere: agreeing frames are not standing ones.
        EXPECT_FALSE(SameBits(scene.camera.eyePosition, firstEye));
        EXPECT_FALSE(SameBits(scene.hullNode.world, firstYacht));
        EXPECT_GE(run.measurements(), 3);  // the first frame's, then one a second
    }
}

}  // namespace
