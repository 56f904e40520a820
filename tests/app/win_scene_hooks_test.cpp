// The application's scene hooks on recording devices: which slot and half a unit
// draws, the capability test, the scene clock and the frame's bracket.
#include <windows.h>
#include <mmsystem.h>

#include "tests/app/win_app_fixture.h"
#include "scene/camera_path.h"
#include "tests/doubles/recording_device_scene.h"

namespace {

using fakes::SceneRecordingDevice;

class SceneHooksTest : public AppTest {
protected:
    // The order matters: the scenes are destroyed while their devices still exist, then the test
    // gives up its own references. SelectUnit left the current scene and currentDevice pointing
    // into what is now gone, so both are cleared before the base class tears down.
    void TearDown() override {
        app.reset();  // the scenes go before their devices
        for (SceneRecordingDevice* d : devices) d->Release();
        ClearCurrentScene();
        currentDevice = nullptr;
        AppTest::TearDown();
    }
    // Unit `index` of `count`, made current as the host does it, then restored.
    void AcquireUnit(int index, int count) {
        while (static_cast<int>(devices.size()) <= index) devices.push_back(SceneRecordingDevice::Create(320, 240));
        app->displays.unitCount = count;
        // Set before SelectUnit, which takes the device from here and makes it the current one.
        // The unit count above must also be in place by the time the resources are acquired, since
        // two units get a different projection from one or three.
        app->unitDevice = devices[index];
        app->backBufferDesc.Width = 320;
        app->backBufferDesc.Height = 240;
        app->SelectUnit(index);
        EXPECT_EQ(app->AcquireVolatileResources(), S_OK);
    }
    // Indexed by unit number, with one reference held per entry until TearDown. Acquiring a unit
    // again reuses its device, as a reset does.
    std::vector<SceneRecordingDevice*> devices;
};

// The device sits at index 0 while unit 3 is selected: the index picks the scene and its camera,
// and the device comes from unitDevice alone.
TEST_F(SceneHooksTest, SelectUnitPointsTheSceneCodeAtThatUnit) {
    devices.push_back(SceneRecordingDevice::Create(320, 240));
    app->unitDevice = devices[0];
    app->SelectUnit(3);
    EXPECT_EQ(currentDevice, devices[0]);
    EXPECT_EQ(CurrentScene(), &app->scenes[3]);
    EXPECT_EQ(CurrentCamera(), &app->scenes[3].camera);
}

TEST_F(SceneHooksTest, HardwareVertexProcessingNeedsAVertexShaderOfVersionOne) {
    D3DCAPS8 caps = {};
    struct Case {
        DWORD shaderVersion, behaviour;
        HRESULT expected;
    };
    // Version 0.9 is refused for hardware, pure and mixed processing but accepted for software;
    // 1.0 is already enough for hardware.
    const Case cases[] = {
        {D3DVS_VERSION(0, 9), D3DCREATE_HARDWARE_VERTEXPROCESSING, E_FAIL},
        {D3DVS_VERSION(0, 9), D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, E_FAIL},
        {D3DVS_VERSION(0, 9), D3DCREATE_MIXED_VERTEXPROCESSING, E_FAIL},
        {D3DVS_VERSION(0, 9), D3DCREATE_SOFTWARE_VERTEXPROCESSING, S_OK},
        {D3DVS_VERSION(1, 0), D3DCREATE_HARDWARE_VERTEXPROCESSING, S_OK},
        {D3DVS_VERSION(1, 1), D3DCREATE_MIXED_VERTEXPROCESSING, S_OK},
    };
    for (const Case& c : cases) {
        caps.VertexShaderVersion = c.shaderVersion;
        EXPECT_EQ(app->AcceptDevice(&caps, c.behaviour, D3DFMT_UNKNOWN), c.expected)
            << std::hex << c.shaderVersion << " " << c.behaviour;
    }
}

TEST_F(SceneHooksTest, TwoUnitsShowTheHalvesAndKeepThemAcrossAReset) {
    for (bool reverse : {false, true}) {
        app->reverseOrder = reverse ? 1 : 0;
        AcquireUnit(0, 2);
        AcquireUnit(1, 2);
        const D3DMATRIX unit0 = app->scenes[0].camera.projectionMatrix;
        // Both matrices are copies, so the value from before the reset is still there to compare
        // with after unit 1 has been acquired again.
        const D3DMATRIX unit1 = app->scenes[1].camera.projectionMatrix;
        // The left half's frustum is shifted by +1 clip unit (_31 of the RH projection
        // turns from 0 into -1), the right half's by -1.
        EXPECT_FLOAT_EQ(unit0._31, reverse ? 1.0f : -1.0f);
        EXPECT_FLOAT_EQ(unit1._31, reverse ? -1.0f : 1.0f);
        EXPECT_TRUE(app->scenes[0].camera.wanderingLookAt);

        // A reset of unit 1: release, then acquire again; it keeps its half.
        app->SelectUnit(1);
        // Releases the resources of the selected unit, hence the SelectUnit(1) before it.
        app->ReleaseVolatileResources();
        AcquireUnit(1, 2);
        EXPECT_FLOAT_EQ(app->scenes[1].camera.projectionMatrix._31, unit1._31);
    }
}

TEST_F(SceneHooksTest, OneOrThreeUnitsShowTheWholeImage) {
    for (int count : {1, 3}) {
        for (int index = 0; index < count; ++index) {
            AcquireUnit(index, count);
            const SceneCamera& camera = app->scenes[index].camera;
            EXPECT_FALSE(camera.wanderingLookAt);
            EXPECT_FLOAT_EQ(camera.projectionMatrix._31, 0.0f);
            // In a right-handed projection _33 is far / (near - far). With near 1 and far 2000
            // that is 2000 / -1999, about -1.0005; the tolerance of 0.0001 still tells it from -1.
            EXPECT_NEAR(camera.projectionMatrix._33, 2000.0f / (1.0f - 2000.0f), 1e-4f);
        }
    }
}

TEST_F(SceneHooksTest, PreviewBuildsTheCoarsestSeaAndFreezesTheCameraButNotTheWater) {
    app->runMode = Preview;
    // Quality 9 and speed 80 are set so that the test can tell that the preview overrides them:
    // the sea still has 32 columns and the camera stands still.
    app->settings.Entry(WaterQualitySetting).number = 9;
    app->settings.Entry(SpeedSetting).number = 80;
    AcquireUnit(0, 1);
    DeviceScene& scene = app->scenes[0];
    ASSERT_TRUE(scene.ocean);
    EXPECT_EQ(scene.ocean->columns, 32);

    app->runningSeconds = 1.0;
    app->DrawFrame();
    const D3DXMATRIX view = scene.camera.viewMatrix;
    const auto* water = static_cast<fakes::MemoryVertexBuffer8*>(scene.ocean->vertexBuffer.buffer());
    // A copy of the vertex bytes, because the next frame is compared with the same buffer object.
    const std::vector<BYTE> first = water->bytes;
    // At least 60 ms of real time pass between the two frames. The unsigned difference stays right
    // even if timeGetTime wraps round to zero in between.
    const DWORD start = timeGetTime();
    while (timeGetTime() - start < 60) Sleep(10);
    app->runningSeconds = 7.0;
    app->DrawFrame();
    EXPECT_EQ(scene.camera.viewMatrix, view);
    EXPECT_NE(water->bytes, first);
}

TEST_F(SceneHooksTest, SpeedPacesTheCamera) {
    // Not the preview, where the camera would stay frozen.
    app->runMode = TestWindow;
    app->settings.Entry(SpeedSetting).number = 50;  // factor 1
    AcquireUnit(0, 1);
    app->runningSeconds = 2.5;
    app->DrawFrame();
    EXPECT_EQ(app->scenes[0].camera.eyePosition, EyePosition(D3DXVECTOR3(0, 20, 0), 2.5f));
    // Changed without acquiring the unit again, so DrawFrame itself has to pick up the new speed:
    // 2.5 seconds at factor 2 put the eye where 5.0 seconds at factor 1 would.
    app->settings.Entry(SpeedSetting).number = 150;  // factor 2
    app->DrawFrame();
    EXPECT_EQ(app->scenes[0].camera.eyePosition, EyePosition(D3DXVECTOR3(0, 20, 0), 5.0f));
}

TEST_F(SceneHooksTest, ARefusedBeginSceneSkipsTheWholeFrame) {
    AcquireUnit(0, 1);
    devices[0]->beginSceneResult = D3DERR_INVALIDCALL;
    // Remembers where the call log stands, so that calls made while acquiring the unit are not
    // counted as part of the frame.
    const size_t from = devices[0]->calls.size();
    // A refused BeginScene is not reported as an error, and EndScene must not follow it: BEGIN
    // stays the sole call.
    EXPECT_EQ(app->DrawFrame(), S_OK);
    EXPECT_EQ(devices[0]->CallsFrom(from), std::vector<std::string>({"BEGIN"}));

    devices[0]->beginSceneResult = D3D_OK;
    const size_t next = devices[0]->calls.size();
    app->DrawFrame();
    const std::vector<std::string> drawn = devices[0]->CallsFrom(next);
    // Stops here on an empty log, since front() and back() of an empty vector are undefined.
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), "BEGIN");
    EXPECT_EQ(drawn.back(), "END");
}

}  // namespace
