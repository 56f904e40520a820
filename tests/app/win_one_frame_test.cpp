// The saver's own frame beside the long run's: the application's hooks on a recording
// device, on clocks the test moves, against LongRun, frame by frame from a minute, a
// day and a month of running. The camera, the sea and the yacht agree to the bit.
#include <windows.h>

#include <cstring>
#include <sstream>
#include <string>

#include "app/long_run.h"
#include "host/frame_reads.h"
#include "ocean/ocean_surface.h"
#include "tests/app/win_app_fixture.h"
#include "tests/doubles/recording_device_scene.h"

namespace {

using fakes::SceneRecordingDevice;

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// What first differs between the run's frame and the saver's scene, or "".
std::string FirstDifference(const LongRun& run, const LongRunFrame& expected, const DeviceScene& scene) {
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

class OneFrameTest : public AppTest {
protected:
    void TearDown() override {
        app.reset();  // the scenes go before their device
        if (device) device->Release();
        ClearCurrentScene();
        currentDevice = nullptr;
        AppTest::TearDown();
    }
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
    device = SceneRecordingDevice::Create(LongRunScreenWidth, LongRunScreenHeight);
    app->runMode = TestWindow;
    app->displays.unitCount = 1;
    app->unitDevice = device;
    app->backBufferDesc.Width = LongRunScreenWidth;
    app->backBufferDesc.Height = LongRunScreenHeight;
    DeviceScene& scene = app->scenes[0];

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
        FrameTimerState timer(&clock);
        timer.Run(Resume);
        clock.MoveToFrame(run.firstFrame() - 1);
        timer.Run(ReadDelta);

        // The saver's scene, restored as the host restores a unit, on the run's camera
        // path and the test's clock, with its sea where the run's starts.
        app->settings.Entry(WaterQualitySetting).number = c.quality;
        app->settings.Entry(WindStrengthSetting).number = c.wind;
        app->settings.Entry(SpeedSetting).number = c.speed;
        scene.cameraPhases = CameraPath{0, 0, 0};
        scene.waveClock = [&clock] { return clock.MilliTime(); };
        app->SelectUnit(0);
        ASSERT_EQ(app->AcquireVolatileResources(), S_OK);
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
            const FrameReads reads = ReadFrameClocks(timer);
            app->runningSeconds = reads.runningSeconds;
            app->runningTime = static_cast<float>(reads.runningSeconds);
            app->frameTime = reads.frameTime;
            app->SelectUnit(0);
            app->DrawFrame();

            ASSERT_TRUE(SameBits(reads.runningSeconds, expected.runningSeconds)) << "frame " << n;
            ASSERT_TRUE(SameBits(smoothedStep, stepOfRun)) << "frame " << n;
            ASSERT_EQ(FirstDifference(run, expected, scene), "") << "frame " << n;
            if (n == 0) {
                firstEye = scene.camera.eyePosition;
                firstYacht = scene.hullNode.world;
            }
        }
        // Both went somewhere: agreeing frames are not standing ones.
        EXPECT_FALSE(SameBits(scene.camera.eyePosition, firstEye));
        EXPECT_FALSE(SameBits(scene.hullNode.world, firstYacht));
    }
}

}  // namespace
