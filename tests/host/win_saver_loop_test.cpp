// One frame over the display units (order of calls, lost devices, resets) and
// the saver loop from the first frame to the end.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/host/support/win_saver_rig.h"

namespace {

using hostw::DrainQuit;
using hostw::SaverRig;
using hostw::SideBySide;
using testing::ElementsAre;
using testing::IsEmpty;

// Drives a saver built by SaverRig against fake Direct3D devices and judges it by the recorded
// events, the fakes' counters and the saver's own fields. A test scripts the results a device will
// give, calls RenderFrame or RunSaverLoop, then compares. The frame tests use Start, after which
// units and devices exist; the loop tests use Open, because RunSaverLoop creates the devices
// itself. DrainQuit runs on both sides of every test, since the tests share one thread and its
// message queue.
class FrameTest : public testing::Test {
protected:
    void SetUp() override { DrainQuit(); }
    void TearDown() override { DrainQuit(); }
};

TEST_F(FrameTest, DrawsEveryUnitBeforePresentingAny) {
    SaverRig rig;
    rig.Start(FullScreen, SideBySide(2));
    ASSERT_EQ(rig.saver.displays.unitCount, 2);
    ASSERT_FALSE(rig.saver.error.mode);
    rig.saver.RenderFrame();
    // AdvanceFrame comes once per frame, not once per unit. The first pass selects, tests and
    // draws units 0 and 1; the second selects each again before its present.
    EXPECT_THAT(rig.saver.Events(),
                ElementsAre("AdvanceFrame", "SelectUnit 0", "device1.TestCooperativeLevel", "DrawFrame", "SelectUnit 1",
                            "device2.TestCooperativeLevel", "DrawFrame", "SelectUnit 0", "device1.Present",
                            "SelectUnit 1", "device2.Present"));
}

TEST_F(FrameTest, ALostFirstUnitOfTwoPresentsNothingUntilItIsBack) {
    SaverRig rig;
    rig.Start(FullScreen, SideBySide(2));
    ASSERT_EQ(rig.saver.displays.unitCount, 2);
    // Two results serve two frames. The third frame finds the script used up and the device
    // working again.
    rig.Device(0)->script.cooperativeLevels = {D3DERR_DEVICELOST, D3DERR_DEVICELOST};
    rig.saver.RenderFrame();
    // The frame stops at the first failed test: unit 1 is not even selected, though its own device
    // works.
    EXPECT_THAT(rig.saver.Events(), ElementsAre("AdvanceFrame", "SelectUnit 0", "device1.TestCooperativeLevel"));
    rig.saver.RenderFrame();
    EXPECT_EQ(rig.Device(0)->presentCount + rig.Device(1)->presentCount, 0);
    EXPECT_EQ(rig.saver.HookCount("DrawFrame"), 0);

    // Back without a reset: both draw and present again.
    rig.saver.RenderFrame();
    EXPECT_EQ(rig.Device(0)->presentCount, 1);
    EXPECT_EQ(rig.Device(1)->presentCount, 1);
    EXPECT_FALSE(rig.saver.error.mode);
}

TEST_F(FrameTest, ALostSecondUnitStopsTheFrameAfterTheFirstIsDrawn) {
    SaverRig rig;
    rig.Start(FullScreen, SideBySide(2));
    // Unit 0 is tested and drawn before unit 1 is asked, which gives one DrawFrame, but the
    // presenting pass is not reached for either unit.
    rig.Device(1)->script.cooperativeLevels = {D3DERR_DEVICELOST};
    rig.saver.RenderFrame();
    EXPECT_EQ(rig.saver.HookCount("DrawFrame"), 1);
    EXPECT_EQ(rig.Device(0)->presentCount, 0);
    EXPECT_EQ(rig.Device(1)->presentCount, 0);
}

TEST_F(FrameTest, ADeviceThatNeedsAResetIsResetBetweenTheReleaseAndTheAcquisition) {
    SaverRig rig;
    rig.Start(TestWindow);
    ASSERT_EQ(rig.saver.displays.unitCount, 1);
    rig.Device(0)->script.cooperativeLevels = {D3DERR_DEVICENOTRESET};
    // A copy taken before the frame, because Reset receives the parameters through a pointer and
    // can write to them.
    const D3DPRESENT_PARAMETERS stored = rig.saver.displays.units[0].presentParameters;
    rig.saver.RenderFrame();
    // Direct3D 8 refuses a Reset while default-pool resources are still held, so the release has
    // to come first and the acquisition after it. The same frame then goes on to draw and present.
    EXPECT_THAT(rig.saver.Events(),
                ElementsAre("AdvanceFrame", "SelectUnit 0", "device1.TestCooperativeLevel", "ReleaseVolatileResources",
                            "device1.Reset", "AcquireVolatileResources", "DrawFrame", "SelectUnit 0",
                            "device1.Present"));
    EXPECT_TRUE(rig.saver.displays.units[0].volatileResourcesHeld);
    EXPECT_FALSE(rig.saver.error.mode);
    // Reset with the parameters the device was created with.
    EXPECT_EQ(rig.Device(0)->parameters.BackBufferFormat, stored.BackBufferFormat);
    EXPECT_EQ(rig.Device(0)->parameters.Windowed, stored.Windowed);
    EXPECT_EQ(rig.saver.displays.units[0].presentParameters.BackBufferWidth, stored.BackBufferWidth);
}

TEST_F(FrameTest, AWindowedResetReadsTheDesktopModeAgain) {
    SaverRig rig;
    rig.Start(TestWindow);
    ASSERT_EQ(rig.saver.displays.unitCount, 1);
    const int adapter = rig.saver.displays.units[0].adapterIndex;
    // Changed after Start, so the host's own adapter record is out of date. Only a new reading
    // during the reset can bring 1280 and 75 into it.
    rig.direct3D->adapters[adapter].desktopMode = fakes::Mode(1280, 1024, D3DFMT_X8R8G8B8, 75);
    rig.Device(0)->script.cooperativeLevels = {D3DERR_DEVICENOTRESET};
    rig.saver.RenderFrame();
    EXPECT_EQ(rig.saver.displays.adapters[adapter]->desktopMode.Width, 1280u);
    EXPECT_EQ(rig.saver.displays.adapters[adapter]->desktopMode.RefreshRate, 75u);
}

TEST_F(FrameTest, AFullScreenResetLeavesTheDesktopModeAlone) {
    SaverRig rig;
    rig.Start(FullScreen);
    rig.direct3D->adapters[0].desktopMode = fakes::Mode(1280, 1024, D3DFMT_X8R8G8B8, 75);
    rig.Device(0)->script.cooperativeLevels = {D3DERR_DEVICENOTRESET};
    rig.saver.RenderFrame();
    // The fake now reports 1280; 1024 is what the host read at the start and has kept.
    EXPECT_EQ(rig.saver.displays.adapters[0]->desktopMode.Width, 1024u);
    // Without this count the test would also pass if no reset had taken place.
    EXPECT_EQ(rig.Device(0)->resetCount, 1);
}

// One row per step that can fail: reset is the result of the device's Reset, acquire that of the
// saver's acquisition of volatile resources. In each row the other step is set to succeed.
struct ResetFailureCase {
    const char* name;
    HRESULT reset;
    ResultCode acquire;
};

class ResetFailureTest : public FrameTest, public testing::WithParamInterface<ResetFailureCase> {};

TEST_P(ResetFailureTest, TurnsOnTheErrorDisplayKeepsTheCodeAndStillPresents) {
    const ResetFailureCase& c = GetParam();
    SaverRig rig;
    rig.Start(FullScreen, SideBySide(2));
    ASSERT_EQ(rig.saver.displays.unitCount, 2);
    // A known value, so that the check after the frame shows that the failure turns on the error
    // mode without writing a code.
    rig.saver.error.code = ResultOk;
    rig.Device(0)->script.cooperativeLevels = {D3DERR_DEVICENOTRESET};
    rig.Device(0)->script.resetResults = {c.reset};
    rig.saver.acquireResult = c.acquire;
    rig.saver.RenderFrame();
    EXPECT_TRUE(rig.saver.error.mode);
    EXPECT_EQ(rig.saver.error.code, ResultOk);
    EXPECT_FALSE(rig.saver.displays.units[0].volatileResourcesHeld);
    // The unit without its volatile resources is not drawn; the other one is.
    EXPECT_EQ(rig.saver.HookCount("DrawFrame"), 1);
    // Unlike a lost device, a failed reset does not stop the frame: unit 0 is presented although
    // nothing was drawn on it.
    EXPECT_EQ(rig.Device(0)->presentCount, 1);
    EXPECT_EQ(rig.Device(1)->presentCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Failures, ResetFailureTest,
                         testing::Values(ResetFailureCase{"Reset", D3DERR_NOTAVAILABLE, ResultOk},
                                         ResetFailureCase{"Acquire", D3D_OK, E_OUTOFMEMORY}),
                         [](const testing::TestParamInfo<ResetFailureCase>& test) {
                             // GoogleTest appends this to the test's name, so the names must be
                             // unique and free of spaces and punctuation.
                             return std::string(test.param.name);
                         });

TEST_F(FrameTest, OtherFailuresOfTheCooperativeLevelAreIgnored) {
    SaverRig rig;
    rig.Start(FullScreen);
    // Neither lost nor waiting for a reset, so the frame goes on as if the test had succeeded.
    rig.Device(0)->script.cooperativeLevels = {D3DERR_DRIVERINTERNALERROR};
    rig.saver.RenderFrame();
    EXPECT_EQ(rig.saver.HookCount("DrawFrame"), 1);
    EXPECT_EQ(rig.Device(0)->resetCount, 0);
    EXPECT_EQ(rig.Device(0)->presentCount, 1);
    EXPECT_FALSE(rig.saver.error.mode);
}

class LoopTest : public FrameTest {};

TEST_F(LoopTest, RunsFramesWithoutMessagesAndEndsWhenTheTestWindowCloses) {
    SaverRig rig;
    ASSERT_EQ(rig.Open(TestWindow), ResultOk);
    int frames = 0;
    // Nothing is posted until the third frame: the loop must not wait for input.
    rig.saver.onDrawFrame = [&] {
        // The equality posts the close once. More frames may be drawn before the loop handles it,
        // so the counts below are compared with frames and not with 3.
        if (++frames == 3) PostMessageA(rig.saver.mainWindow, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(rig.saver.RunSaverLoop(), ResultOk);
    EXPECT_FALSE(IsWindow(rig.saver.mainWindow));
    const std::vector<std::string> hooks = rig.saver.Hooks();
    // The iterator arithmetic below needs at least four entries at either end.
    ASSERT_GE(hooks.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(hooks.begin(), hooks.begin() + 4),
                ElementsAre("StartScene", "SelectUnit 0", "CreateDeviceResources", "AcquireVolatileResources"));
    // Teardown mirrors the start: the unit is selected first, its volatile resources go before the
    // device resources, and the scene is shut down last.
    EXPECT_THAT(std::vector<std::string>(hooks.end() - 4, hooks.end()),
                ElementsAre("SelectUnit 0", "ReleaseVolatileResources", "DestroyDeviceResources", "ShutdownScene"));
    EXPECT_EQ(rig.saver.HookCount("DrawFrame"), frames);
    EXPECT_EQ(rig.saver.HookCount("AdvanceFrame"), frames);
    EXPECT_EQ(rig.saver.HookCount("ShutdownScene"), 1);
    EXPECT_EQ(rig.saver.direct3D, nullptr);
    // The rig is still in scope here, so it was the loop that released Direct3D and the device.
    EXPECT_EQ(fakes::LiveObjectCount(), 0);
}

TEST_F(LoopTest, AFailedSceneStartIsReturnedBeforeAnyDeviceExists) {
    SaverRig rig;
    ASSERT_EQ(rig.Open(TestWindow), ResultOk);
    rig.saver.startSceneResult = ResultFilesMissing;
    EXPECT_EQ(rig.saver.RunSaverLoop(), ResultFilesMissing);
    // A scene that failed to start is not shut down either.
    EXPECT_THAT(rig.saver.Hooks(), ElementsAre("StartScene"));
    EXPECT_THAT(rig.direct3D->createCalls, IsEmpty());
}

TEST_F(LoopTest, InErrorModeTheLoopShowsTheMessageAndStillEndsOnAKey) {
    SaverRig rig;
    ASSERT_EQ(rig.Open(FullScreen), ResultOk);
    rig.saver.SetErrorState(ResultDirect3DUnavailable);
    rig.saver.messageText = "Direct3D manca";
    // Another program taking the foreground could otherwise end the full-screen saver before the
    // key press.
    rig.saver.ignoreDeactivation = true;
    // Once the drifting box has been painted, a key press.
    rig.saver.onPaint = [&](HWND window) {
        // The text stays empty until the message is put there; a key posted earlier could end the
        // loop before anything was shown.
        if (rig.saver.error.text[0]) PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    };
    // The loop reports success even though the error state holds a failure code.
    EXPECT_EQ(rig.saver.RunSaverLoop(), ResultOk);
    EXPECT_STREQ(rig.saver.error.text, "Direct3D manca");
    EXPECT_GT(rig.saver.displays.monitors[0].errorBox.width, 0.0f);
    // No scene was started in error mode; the end still shuts it down once.
    EXPECT_EQ(rig.saver.HookCount("StartScene"), 0);
    EXPECT_EQ(rig.saver.HookCount("ShutdownScene"), 1);
    EXPECT_THAT(rig.direct3D->createCalls, IsEmpty());
}

}  // namespace
