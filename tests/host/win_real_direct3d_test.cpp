// The enumeration and a windowed unit with the system's own Direct3D 8 and
// monitors: the path the test window takes. Skipped where d3d8.dll cannot give
// a Direct3D object (no display, no OpenGL).
#include <gtest/gtest.h>

#include "host/win_monitor_api.h"
#include "win_hook_recorder.h"

namespace {

using hostd::RecordingSaver;

TEST(RealDirect3DTest, FindsTheAdapterAndCreatesAWindowedDevice) {
    ResetMonitorApi();
    IDirect3D8* d3d = CreateSystemDirect3D(220);
    if (!d3d) GTEST_SKIP() << "Direct3D 8 is not available here";

    RecordingSaver saver;
    saver.runMode = TestWindow;
    saver.ScanMonitors();
    ASSERT_GE(saver.monitorCount, 1);
    ASSERT_NE(saver.monitors[0].monitor, nullptr);

    saver.direct3D = d3d;
    ASSERT_EQ(saver.ScanAdapters(), ResultOk);
    ASSERT_GE(saver.adapterCount, 1);
    const AdapterRecord& r = *saver.adapters[0];
    EXPECT_EQ(r.monitorIndex, 0);
    EXPECT_EQ(saver.monitors[0].adapterIndex, 0);
    EXPECT_TRUE(r.hardwareUsable);
    ASSERT_GE(r.deviceCount, 1);
    const DeviceRecord& hal = r.devices[0];
    EXPECT_EQ(hal.deviceType, D3DDEVTYPE_HAL);
    EXPECT_TRUE(hal.canRenderWindowed);
    bool desktopSize = false;
    for (int i = 0; i < hal.modeCount; ++i) {
        desktopSize |= hal.modes[i].width == r.desktopMode.Width && hal.modes[i].height == r.desktopMode.Height;
    }
    EXPECT_TRUE(desktopSize);
    EXPECT_EQ(saver.FindPreferredAdapter(), 0);

    RECT frame = {50, 50, 650, 450};
    AdjustWindowRect(&frame, WS_POPUP, FALSE);
    saver.mainWindow = CreateWindowExA(0, "STATIC", "Ocean", WS_POPUP | WS_VISIBLE, frame.left, frame.top,
                                       frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(saver.mainWindow, nullptr);
    ASSERT_EQ(saver.SetUpUnits(), ResultOk);
    EXPECT_FALSE(saver.errorMode) << std::hex << saver.errorCode;
    ASSERT_EQ(saver.unitCount, 1);
    ASSERT_NE(saver.units[0].device, nullptr);
    EXPECT_EQ(saver.units[0].deviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(saver.backBufferDesc.Width, 600u);
    EXPECT_EQ(saver.backBufferDesc.Height, 400u);

    IDirect3DDevice8* device = saver.units[0].device;
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 64), 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    saver.ReleaseUnits();
    EXPECT_EQ(saver.unitCount, 0);
    EXPECT_EQ(saver.direct3D, nullptr);
    DestroyWindow(saver.mainWindow);
}

}  // namespace
