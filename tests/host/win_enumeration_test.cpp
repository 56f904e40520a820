// The monitor functions and their single-screen fallbacks, the monitor table and
// the adapter table, against fake monitors and a fake Direct3D.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win_monitor_api.h"
#include "tests/doubles/fake_d3d8.h"
#include "tests/doubles/fake_monitors.h"
#include "tests/host/support/win_recording_saver.h"

using fakes::FakeAdapter;
using fakes::FakeDirect3D8;
using fakes::FakeDisplayDevice;
using fakes::Mode;
using ::testing::ElementsAre;

namespace {

using hostw::RecordingSaver;

// Exercises the monitor functions, the monitor table and the adapter table in the order in which
// they build on each other. With a null function table the single-screen fallbacks answer from the
// real screen; with the fake table the installed devices answer. ScanMonitors turns them into
// monitor records with handles, and ScanAdapters then matches adapters to those handles and fills
// each adapter's device types and modes. Monitors must therefore be installed and scanned before
// the adapters. The fixture's saver owns the fake Direct3D, and the hooks on that fake and on the
// saver steer and record what a scan asks.
FakeDisplayDevice Display(int n, RECT rect, DWORD flags, const char* monitor = "Monitor") {
    FakeDisplayDevice d;
    d.name = "\\\\.\\DISPLAY" + std::to_string(n);
    d.description = "Adapter " + std::to_string(n);
    d.flags = flags;
    d.monitorName = monitor;
    d.rect = rect;
    d.work = rect;
    return d;
}

// A device with neither flag gets a record but no handle. The primary one carries the attached
// flag as well, since it is part of the desktop.
constexpr DWORD Attached = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
constexpr DWORD Primary = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;

// Each test gets its own saver, and with it empty tables. Nothing is scanned in advance, so a test
// chooses its displays first and calls the scans itself.
class EnumerationTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the monitor functions are reset while the table
    // still exists.
    void TearDown() override { ResetMonitorApi(); }

    // Must come before ScanMonitors. The fake handles are numbered by position in this list,
    // counting also the devices that a scan skips.
    void UseDisplays(std::vector<FakeDisplayDevice> displays) {
        fakes::InstallFakeDisplays(std::move(displays));
        table = fakes::FakeMonitorTable();
        SetMonitorFunctionsForTesting(&table);
    }
    // Two monitors side by side, each driven by one adapter.
    FakeDirect3D8* TwoMonitorsTwoAdapters() {
        UseDisplays({Display(1, {0, 0, 1024, 768}, Primary), Display(2, {1024, 0, 2304, 1024}, Attached)});
        saver.ScanMonitors();
        return Give({fakes::TypicalAdapter("First", fakes::FakeMonitorHandle(0)),
                     fakes::TypicalAdapter("Second", fakes::FakeMonitorHandle(1))});
    }
    // The saver owns the object (and releases it when it goes).
    FakeDirect3D8* Give(std::vector<FakeAdapter> adapters) {
        auto* d3d = new FakeDirect3D8(std::move(adapters));
        saver.direct3D = d3d;
        return d3d;
    }
    // Both indices have to lie below their counts, as nothing is checked here and an adapter slot
    // that was never filled holds no record.
    const DeviceRecord& Record(int adapter, int device) { return saver.displays.adapters[adapter]->devices[device]; }

    RecordingSaver saver;
    MonitorFunctions table = {};
};

// --- monitor functions ---------------------------------------------------------

TEST_F(EnumerationTest, LooksUpAllSevenFunctionsOrNone) {
    // The same structure serves all three lookups on purpose: after the first has filled it, the
    // failed one has to clear the seven pointers again.
    MonitorFunctions f = {};
    EXPECT_TRUE(LookUpMonitorFunctions(GetModuleHandleA("USER32"), &f));
    EXPECT_TRUE(f.getSystemMetrics && f.monitorFromWindow && f.monitorFromRect && f.monitorFromPoint &&
                f.enumDisplayMonitors && f.getMonitorInfoA && f.enumDisplayDevicesA);

    // KERNEL32 has GetSystemMetrics' neighbours but none of these: all are forgotten.
    EXPECT_FALSE(LookUpMonitorFunctions(GetModuleHandleA("KERNEL32"), &f));
    EXPECT_FALSE(f.getSystemMetrics || f.monitorFromWindow || f.monitorFromRect || f.monitorFromPoint ||
                 f.enumDisplayMonitors || f.getMonitorInfoA || f.enumDisplayDevicesA);
    EXPECT_FALSE(LookUpMonitorFunctions(nullptr, &f));
    // Not one of the seven: this pointer is set even when the lookup fails, here with no module at
    // all.
    EXPECT_TRUE(f.enumDisplaySettingsA != nullptr);
}

TEST_F(EnumerationTest, FallbackMonitorFromRectKnowsOnlyThePrimaryScreen) {
    // A null table selects the built-in fallbacks, which know a single screen with its corner at
    // (0, 0).
    SetMonitorFunctionsForTesting(nullptr);
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    // Right and bottom edges are exclusive. {-50, -50, 1, 1} still covers the pixel (0, 0) and
    // names the primary screen, while {-50, 0, 0, 10} stops short of it, and a rectangle starting
    // at x = w begins just past the last column. With either of the other two default flags a
    // rectangle off the screen gives the primary one too.
    struct Case {
        RECT rect;
        DWORD flags;
        bool primary;
    } cases[] = {
        {{10, 10, 20, 20}, MONITOR_DEFAULTTONULL, true},
        {{-50, -50, 1, 1}, MONITOR_DEFAULTTONULL, true},
        {{-50, 0, 0, 10}, MONITOR_DEFAULTTONULL, false},  // right edge at 0
        {{0, -50, 10, 0}, MONITOR_DEFAULTTONULL, false},
        {{w, 0, w + 10, 10}, MONITOR_DEFAULTTONULL, false},
        {{0, h, 10, h + 10}, MONITOR_DEFAULTTONULL, false},
        {{w, h, w + 10, h + 10}, MONITOR_DEFAULTTOPRIMARY, true},
        {{w, h, w + 10, h + 10}, MONITOR_DEFAULTTONEAREST, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MultiMonitor::MonitorFromRect(&c.rect, c.flags), c.primary ? PrimaryMonitorHandle : nullptr)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
}

TEST_F(EnumerationTest, FallbackMonitorFromWindowGoesByTheWindowRectangle) {
    SetMonitorFunctionsForTesting(nullptr);
    HWND inside = CreateWindowExA(0, "STATIC", "", WS_POPUP, 10, 10, 50, 50, nullptr, nullptr, nullptr, nullptr);
    // Its right and bottom edges lie at -500 + 50 = -450, so no part touches the primary screen.
    HWND outside = CreateWindowExA(0, "STATIC", "", WS_POPUP, -500, -500, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(inside && outside);
    EXPECT_EQ(MultiMonitor::MonitorFromWindow(inside, MONITOR_DEFAULTTONULL), PrimaryMonitorHandle);
    EXPECT_EQ(MultiMonitor::MonitorFromWindow(outside, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MultiMonitor::MonitorFromWindow(outside, MONITOR_DEFAULTTONEAREST), PrimaryMonitorHandle);
    // The handle is used once more after this, to cover a window whose rectangle can't be read;
    // such a window counts as lying off the screen.
    DestroyWindow(outside);
    // A window that is gone has no rectangle.
    EXPECT_EQ(MultiMonitor::MonitorFromWindow(outside, MONITOR_DEFAULTTONULL), nullptr);
    DestroyWindow(inside);
}

TEST_F(EnumerationTest, FallbackMonitorInfoAndDisplayDeviceCheckSizesAndNames) {
    SetMonitorFunctionsForTesting(nullptr);
    MONITORINFOEXA info = {};
    // The smaller size is accepted and fills everything except the device name, which stays empty
    // from the initialization above.
    info.cbSize = sizeof(MONITORINFO);
    ASSERT_TRUE(MultiMonitor::GetMonitorInfoA(PrimaryMonitorHandle, &info));
    EXPECT_EQ(info.rcMonitor.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(info.rcMonitor.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(info.dwFlags, DWORD(MONITORINFOF_PRIMARY));
    EXPECT_STREQ(info.szDevice, "");  // only the larger structure gets the name
    info.cbSize = sizeof(MONITORINFOEXA);
    ASSERT_TRUE(MultiMonitor::GetMonitorInfoA(PrimaryMonitorHandle, &info));
    EXPECT_STREQ(info.szDevice, "DISPLAY");
    // One byte less than the smaller structure is refused.
    info.cbSize = sizeof(MONITORINFO) - 1;
    EXPECT_FALSE(MultiMonitor::GetMonitorInfoA(PrimaryMonitorHandle, &info));
    // Back to a valid size, so that the unknown handle alone is the reason for the next refusal.
    info.cbSize = sizeof(MONITORINFO);
    EXPECT_FALSE(MultiMonitor::GetMonitorInfoA(reinterpret_cast<HMONITOR>(0x1234), &info));

    DISPLAY_DEVICEA device = {};
    device.cb = sizeof(device);
    ASSERT_TRUE(MultiMonitor::EnumDisplayDevicesA(nullptr, 0, &device, 0));
    EXPECT_STREQ(device.DeviceName, "DISPLAY");
    EXPECT_STREQ(device.DeviceString, "DISPLAY");
    EXPECT_EQ(device.StateFlags, DWORD(DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE));
    // There is one display device, so index 1 ends the enumeration. A device name is refused too,
    // since the fallback has no monitors to list below its device.
    EXPECT_FALSE(MultiMonitor::EnumDisplayDevicesA(nullptr, 1, &device, 0));
    EXPECT_FALSE(MultiMonitor::EnumDisplayDevicesA("DISPLAY", 0, &device, 0));
    device.cb = sizeof(device) - 1;
    EXPECT_FALSE(MultiMonitor::EnumDisplayDevicesA(nullptr, 0, &device, 0));
}

// Without the multi-monitor functions the only monitor to list is the primary
// screen, cut to the clip rectangle; a clip beside it lists nothing.
struct SeenMonitors {
    // The two lists run in parallel: rects[i] was reported for handles[i].
    std::vector<HMONITOR> handles;
    std::vector<RECT> rects;
};

// The last argument carries the address of the caller's SeenMonitors. The rectangle is copied out
// because the pointer is only good during the call, and TRUE asks for the next monitor.
BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT rect, LPARAM data) {
    SeenMonitors* seen = reinterpret_cast<SeenMonitors*>(data);
    seen->handles.push_back(monitor);
    seen->rects.push_back(*rect);
    return TRUE;
}

TEST_F(EnumerationTest, FallbackEnumDisplayMonitorsListsThePrimaryScreenOnly) {
    SetMonitorFunctionsForTesting(nullptr);
    const LONG cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // clipped tells a null clip pointer from a clip rectangle, and calls is how often the callback
    // should run.
    struct Case {
        bool clipped;
        RECT clip;
        size_t calls;
        RECT shown;
    };
    // The third clip starts 5 pixels inside the lower right corner and reaches 50 beyond it, so
    // only 5 x 5 pixels remain. The last lies wholly beside the screen and gives no call.
    const Case cases[] = {{false, {}, 1, {0, 0, cx, cy}},
                          {true, {10, 20, 30, 40}, 1, {10, 20, 30, 40}},
                          {true, {cx - 5, cy - 5, cx + 50, cy + 50}, 1, {cx - 5, cy - 5, cx, cy}},
                          {true, {-100, -100, -10, -10}, 0, {}}};
    for (const Case& c : cases) {
        SeenMonitors seen;
        // TRUE also when nothing was listed: an empty result is not a failure.
        EXPECT_TRUE(MultiMonitor::EnumDisplayMonitors(nullptr, c.clipped ? &c.clip : nullptr, CollectMonitor,
                                                      reinterpret_cast<LPARAM>(&seen)));
        ASSERT_EQ(seen.handles.size(), c.calls) << c.clip.left;
        // Without a call there is no first entry to look at below.
        if (c.calls == 0) continue;
        EXPECT_EQ(seen.handles[0], PrimaryMonitorHandle);
        EXPECT_TRUE(EqualRect(&seen.rects[0], &c.shown)) << c.clip.left;
    }
}

// --- monitor table -------------------------------------------------------------

TEST_F(EnumerationTest, WithoutMultiMonitorFunctionsOneDisplayCoversThePrimaryScreen) {
    SetMonitorFunctionsForTesting(nullptr);
    saver.ScanMonitors();
    ASSERT_EQ(saver.displays.monitorCount, 1);
    const MonitorRecord& m = saver.displays.monitors[0];
    EXPECT_STREQ(m.adapterName, "DISPLAY");
    EXPECT_STREQ(m.monitorName, "");
    EXPECT_EQ(m.monitor, PrimaryMonitorHandle);
    EXPECT_EQ(m.screen.left, 0);
    EXPECT_EQ(m.screen.top, 0);
    EXPECT_EQ(m.screen.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(m.screen.bottom, GetSystemMetrics(SM_CYSCREEN));
    // -1 means no adapter yet; only ScanAdapters fills in the link.
    EXPECT_EQ(m.adapterIndex, -1);
}

TEST_F(EnumerationTest, ThreeMonitorsWithAMirrorAndADetachedDevice) {
    // Five devices give four records: the mirroring driver is dropped, and the detached one is
    // kept. Record numbers and handle numbers part from the second record on, where record 1 has
    // handle 2.
    UseDisplays({Display(1, {0, 0, 1280, 1024}, Primary, "Left screen"),
                 Display(2, {0, 0, 1280, 1024}, Attached | DISPLAY_DEVICE_MIRRORING_DRIVER),
                 Display(3, {-1024, 100, 0, 868}, Attached, "Right screen"),
                 Display(4, {0, 0, 800, 600}, 0, ""),
                 Display(5, {1280, 0, 3200, 1080}, Attached, "")});
    saver.ScanMonitors();
    ASSERT_EQ(saver.displays.monitorCount, 4);

    const MonitorRecord* m = saver.displays.monitors;
    EXPECT_STREQ(m[0].adapterName, "Adapter 1");
    EXPECT_STREQ(m[0].monitorName, "Left screen");
    EXPECT_EQ(m[0].monitor, fakes::FakeMonitorHandle(0));
    EXPECT_EQ(m[0].screen.right, 1280);
    EXPECT_STREQ(m[1].adapterName, "Adapter 3");  // the mirror is skipped
    EXPECT_EQ(m[1].monitor, fakes::FakeMonitorHandle(2));
    // Monitors left of the primary have negative coordinates, which must come through unchanged.
    EXPECT_EQ(m[1].screen.left, -1024);
    EXPECT_EQ(m[1].screen.top, 100);
    EXPECT_EQ(m[1].screen.right, 0);
    EXPECT_EQ(m[1].screen.bottom, 868);
    // Not on the desktop: a record, but no handle and an empty rectangle.
    EXPECT_STREQ(m[2].adapterName, "Adapter 4");
    EXPECT_EQ(m[2].monitor, nullptr);
    EXPECT_TRUE(IsRectEmpty(&m[2].screen));
    EXPECT_STREQ(m[3].monitorName, "");  // a device without a monitor
    EXPECT_EQ(m[3].monitor, fakes::FakeMonitorHandle(4));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m[i].adapterIndex, -1);
}

// A display device whose current settings come back without a size (32-bit Wine
// without the X RandR library answers so for every monitor but the primary) takes
// its rectangle from the monitor of the same name, and so its own handle: before,
// the empty rectangle at (0, 0) named the primary monitor, and both saver windows
// went there.
TEST_F(EnumerationTest, SettingsWithoutSizeTakeTheRectangleOfTheMonitorOfTheSameName) {
    std::vector<FakeDisplayDevice> displays = {Display(1, {0, 0, 1024, 768}, Primary),
                                               Display(2, {1024, 0, 2048, 768}, Attached),
                                               Display(3, {-800, 100, 0, 700}, Attached)};
    // The devices keep their rectangles as monitors, and only their current settings lack a size.
    // The first device stays normal for comparison.
    displays[1].settingsWithoutSize = true;
    displays[2].settingsWithoutSize = true;
    UseDisplays(displays);
    saver.ScanMonitors();
    ASSERT_EQ(saver.displays.monitorCount, 3);
    // The same rectangles as installed above. The third has a negative left edge, so a monitor at
    // the origin can't pass for it.
    const RECT expected[] = {{0, 0, 1024, 768}, {1024, 0, 2048, 768}, {-800, 100, 0, 700}};
    for (int i = 0; i < 3; ++i) {
        const RECT& r = saver.displays.monitors[i].screen;
        EXPECT_TRUE(EqualRect(&r, &expected[i]))
            << "monitor " << i << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_EQ(saver.displays.monitors[i].monitor, fakes::FakeMonitorHandle(i)) << "monitor " << i;
    }
    // Adapters find their monitor by handle, so this checks the repaired handles in use: with the
    // primary's handle in all three records the links could not come out as 0, 1 and 2.
    Give({fakes::TypicalAdapter("First", fakes::FakeMonitorHandle(0)),
          fakes::TypicalAdapter("Second", fakes::FakeMonitorHandle(1)),
          fakes::TypicalAdapter("Third", fakes::FakeMonitorHandle(2))});
    ASSERT_EQ(saver.ScanAdapters(), ResultOk);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(saver.displays.monitors[i].adapterIndex, i);
}

TEST_F(EnumerationTest, MirroringDriversAloneGiveNoMonitors) {
    // Even the primary flag does not save a mirroring driver from being skipped.
    UseDisplays({Display(1, {0, 0, 1024, 768}, Primary | DISPLAY_DEVICE_MIRRORING_DRIVER),
                 Display(2, {0, 0, 1024, 768}, Attached | DISPLAY_DEVICE_MIRRORING_DRIVER)});
    saver.ScanMonitors();
    EXPECT_EQ(saver.displays.monitorCount, 0);
}

TEST_F(EnumerationTest, KeepsAtMostNineMonitors) {
    std::vector<FakeDisplayDevice> displays;
    // Twelve strips of 100 pixels side by side, three more than the table holds.
    for (int i = 0; i < 12; ++i) displays.push_back(Display(i + 1, {i * 100, 0, i * 100 + 100, 100}, Attached));
    UseDisplays(displays);
    saver.ScanMonitors();
    EXPECT_EQ(saver.displays.monitorCount, MaxMonitors);
    // The first nine are kept in order and the rest left out, so the last slot holds the ninth
    // device.
    EXPECT_STREQ(saver.displays.monitors[8].adapterName, "Adapter 9");
}

// --- adapter table -------------------------------------------------------------

TEST_F(EnumerationTest, LinksMonitorsAndAdaptersBothWays) {
    UseDisplays({Display(1, {0, 0, 1024, 768}, Primary), Display(2, {1024, 0, 2048, 768}, Attached)});
    saver.ScanMonitors();
    // The adapters are listed in a different order from the monitors, and the middle one names a
    // handle that no monitor has. Links made by position instead of by handle would fail.
    Give({fakes::TypicalAdapter("On second", fakes::FakeMonitorHandle(1)),
          fakes::TypicalAdapter("Nowhere", reinterpret_cast<HMONITOR>(0x999)),
          fakes::TypicalAdapter("On first", fakes::FakeMonitorHandle(0))});
    ASSERT_EQ(saver.ScanAdapters(), ResultOk);
    ASSERT_EQ(saver.displays.adapterCount, 3);
    EXPECT_EQ(saver.displays.adapters[0]->monitorIndex, 1);
    EXPECT_EQ(saver.displays.adapters[1]->monitorIndex, -1);
    EXPECT_EQ(saver.displays.adapters[2]->monitorIndex, 0);
    // The reverse of the links above: adapter 2 drives monitor 0, and adapter 0 drives monitor 1.
    EXPECT_EQ(saver.displays.monitors[0].adapterIndex, 2);
    EXPECT_EQ(saver.displays.monitors[1].adapterIndex, 0);
    EXPECT_STREQ(saver.displays.adapters[2]->identifier.Description, "On first");
    EXPECT_EQ(saver.displays.adapters[0]->desktopMode.Width, 1024u);
}

TEST_F(EnumerationTest, DesktopFormatFirstSortedModesAnd640x480In16BitsAsDefault) {
    UseDisplays({Display(1, {0, 0, 1024, 768}, Primary)});
    saver.ScanMonitors();
    FakeAdapter a = fakes::TypicalAdapter("A", fakes::FakeMonitorHandle(0));
    // Of eight offered modes five remain: the 75 Hz entry repeats 640 x 480 in 32 bits, 600 x 480
    // is too narrow and 640 x 350 too low. 640 x 400 is still accepted.
    a.modes = {Mode(1024, 768, D3DFMT_R5G6B5),  Mode(1024, 768, D3DFMT_X8R8G8B8), Mode(640, 480, D3DFMT_X8R8G8B8),
               Mode(640, 480, D3DFMT_X8R8G8B8, 75), Mode(640, 480, D3DFMT_R5G6B5), Mode(640, 400, D3DFMT_X8R8G8B8),
               Mode(600, 480, D3DFMT_X8R8G8B8), Mode(640, 350, D3DFMT_R5G6B5)};
    FakeDirect3D8* d3d = Give({a});
    std::vector<D3DFORMAT> checked;
    // Notes the hardware queries only, as the software type would ask about the same formats
    // again. Each format is asked about once, not once per mode.
    d3d->checkDeviceType = [&](UINT, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT, BOOL) {
        if (type == D3DDEVTYPE_HAL) checked.push_back(display);
        return D3D_OK;
    };
    ASSERT_EQ(saver.ScanAdapters(), ResultOk);
    // The desktop format leads although the first mode offered was 16-bit.
    EXPECT_THAT(checked, ElementsAre(D3DFMT_X8R8G8B8, D3DFMT_R5G6B5));

    ASSERT_EQ(saver.displays.adapters[0]->deviceCount, 2);
    const DeviceRecord& hal = Record(0, 0);
    EXPECT_EQ(hal.deviceType, D3DDEVTYPE_HAL);
    ASSERT_EQ(hal.modeCount, 5);
    // Sorted by width, then height, with the 16-bit format before the 32-bit one of the same size.
    // The 16-bit format has the larger enum value, so this is not a plain ascending sort by that
    // number.
    const UINT expected[][3] = {{640, 400, D3DFMT_X8R8G8B8}, {640, 480, D3DFMT_R5G6B5}, {640, 480, D3DFMT_X8R8G8B8},
                                {1024, 768, D3DFMT_R5G6B5}, {1024, 768, D3DFMT_X8R8G8B8}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(hal.modes[i].width, expected[i][0]) << i;
        EXPECT_EQ(hal.modes[i].height, expected[i][1]) << i;
        EXPECT_EQ(UINT(hal.modes[i].format), expected[i][2]) << i;
        EXPECT_EQ(hal.modes[i].behaviour, DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE));
        // Without the depth buffer option no depth format is looked for.
        EXPECT_EQ(hal.modes[i].depthStencilFormat, D3DFMT_UNKNOWN);
    }
    // Mode 1 is 640 x 480 in 16 bits. It is the default although 640 x 400 sorts before it.
    EXPECT_EQ(hal.currentMode, 1);
    EXPECT_TRUE(hal.canRenderWindowed);
    const DeviceRecord& sw = Record(0, 1);
    EXPECT_EQ(sw.deviceType, D3DDEVTYPE_SW);
    EXPECT_EQ(sw.modes[0].behaviour, DWORD(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
    const AdapterRecord& r = *saver.displays.adapters[0];
    EXPECT_TRUE(r.hasHardwareType && r.hardwareUsable && r.hasSoftwareType && r.softwareUsable);
}

TEST_F(EnumerationTest, BehavioursAreOfferedInOrderUntilOneIsAccepted) {
    TwoMonitorsTwoAdapters();
    // Stays out of the behaviours offered to the hook and is added only to the accepted one, as
    // the stored values at the end show.
    saver.options.multithreadedDevice = true;
    std::vector<DWORD> offered;
    saver.accept = [&](const D3DCAPS8& caps, DWORD behaviour, D3DFORMAT format) {
        // Follows a single format of the hardware type, so the list shows one sequence of offers
        // per adapter. Three modes share this format, so the answer is reused for them all.
        if (caps.DeviceType == D3DDEVTYPE_HAL && format == D3DFMT_X8R8G8B8) offered.push_back(behaviour);
        // Accepting mixed processing ends the hardware sequence at the third offer; software
        // processing is accepted so that the rasterizer keeps its record.
        return behaviour == D3DCREATE_MIXED_VERTEXPROCESSING || behaviour == D3DCREATE_SOFTWARE_VERTEXPROCESSING
                   ? ResultOk
                   : E_FAIL;
    };
    ASSERT_EQ(saver.ScanAdapters(), ResultOk);
    EXPECT_THAT(offered, ElementsAre(DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE),
                                     DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING),
                                     DWORD(D3DCREATE_MIXED_VERTEXPROCESSING),
                                     DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE),
                                     DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING),
                                     DWORD(D3DCREATE_MIXED_VERTEXPROCESSING)));  // once per adapter
    EXPECT_EQ(Record(0, 0).modes[0].behaviour, DWORD(D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_MULTITHREADED));
    EXPECT_EQ(Record(0, 1).modes[0].behaviour,
              DWORD(D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED));
}

TEST_F(EnumerationTest, RefusedFormatsLoseTheirModesAndAFullyRefusedTypeIsDropped) {
    TwoMonitorsTwoAdapters();
    // The hardware type loses its 16-bit format only, and the software type loses both.
    saver.accept = [](const D3DCAPS8& caps, DWORD, D3DFORMAT format) {
        if (caps.DeviceType == D3DDEVTYPE_HAL) return format == D3DFMT_R5G6B5 ? E_FAIL : ResultOk;
        return E_FAIL;  // nothing at all for the software rasterizer
    };
    ASSERT_EQ(saver.ScanAdapters(), ResultOk);
    const AdapterRecord& r = *saver.displays.adapters[0];
    ASSERT_EQ(r.deviceCount, 1);
    const DeviceRecord& hal = r.devices[0];
    // The typical adapter has three sizes in two formats. Without the 16-bit ones 6 - 3 = 3 are
    // left.
    ASSERT_EQ(hal.modeCount, 3);
    for (int i = 0; i < hal.modeCount; ++i) EXPECT_EQ(hal.modes[i].format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(hal.currentMode, 0);  // 640 x 480 in 32 bits, the only one of that size
    // The two flags differ here: the adapter has a software type, but the application accepted
    // none of its formats, so it is not usable and has no record.
    EXPECT_TRUE(r.hasSoftwareType);
    EXPECT_FALSE(r.softwareUsable);
    EXPECT_TRUE(r.hardwareUsable);
}

TEST_F(EnumerationTest, WithoutASoftwareRasterizerOnlyTheHardwareRecordRemains) {
    UseDisplays({Display(1, {0, 0, 1024, 768}, Primary)});
    saver.ScanMonitors();
    FakeAdapter a = fakes::TypicalAdapter("A", fakes::FakeMonitorHandle(0));
    a.deviceTypes = {fakes::HardwareType()};
    Give({a});
    ASSERT_EQ(saver.ScanAdapters(), ResultOk);
    const AdapterRecord& r = *saver.displays.adapters[0];
    EXPECT_EQ(r.deviceCount, 1);
    EXPECT_EQ(r.devices[0].deviceType, D3DDEVTYPE_HAL);
    // Here the type itself is missing, so this flag is false as well, unlike after a refusal by
    // the application.
    EXPECT_FALSE(r.hasSoftwareType);
    EXPECT_FALSE(r.softwareUsable);
    // The record past the kept ones was tried for the software type and is unused.
    EXPECT_EQ(r.devices[1].modeCount, 0);
}

TEST_F(EnumerationTest, ReferenceRasterizerOnlyWhenAllowed) {
    UseDisplays({Display(1, {0, 0, 1024, 768}, Primary)});
    saver.ScanMonitors();
    FakeAdapter a = fakes::TypicalAdapter("A", fakes::FakeMonitorHandle(0));
    // The reference type is offered by the adapter in both halves of the test; only the saver's
    // option differs.
    a.deviceTypes = {fakes::HardwareType(), fakes::SoftwareType(), fakes::ReferenceType()};
    Give({a});
    ASSERT_EQ(saver.ScanAdapters(), ResultOk);
    EXPECT_EQ(saver.displays.adapters[0]->deviceCount, 2);

    // A second saver, because the option has to be set before the scan and the first one has
    // already been scanned.
    RecordingSaver allowing;
    allowing.options.allowReferenceRasterizer = true;
    // Takes the place of ScanMonitors. The handle in the copied record is what the adapter is
    // matched against.
    allowing.displays.monitors[0] = saver.displays.monitors[0];
    allowing.displays.monitorCount = 1;
    allowing.direct3D = new FakeDirect3D8({a});
    ASSERT_EQ(allowing.ScanAdapters(), ResultOk);
    ASSERT_EQ(allowing.displays.adapters[0]->deviceCount, 3);
    EXPECT_EQ(allowing.displays.adapters[0]->devices[2].deviceType, D3DDEVTYPE_REF);
}

TEST_F(EnumerationTest, RendersWindowedOnlyWithTheCapabilityAndAUsableDesktopFormat) {
    UseDisplays({Display(1, {0, 0, 1024, 768}, Primary), Display(2, {1024, 0, 2048, 768}, Attached),
                 Display(3, {2048, 0, 3072, 768}, Attached)});
    saver.ScanMonitors();
    FakeAdapter capable = fakes::TypicalAdapter("Capable", fakes::FakeMonitorHandle(0));
    FakeAdapter noCap = fakes::TypicalAdapter("No capability", fakes::FakeMonitorHandle(1));
    // Entry 0 is the hardware type. Clearing Caps2 takes away the capability to render in a window
    // but leaves the modes as they were.
    noCap.deviceTypes[0].caps.Caps2 = 0;
    FakeAdapter desktopRefused = fakes::TypicalAdapter("Desktop refused", fakes::FakeMonitorHandle(2));
    // A window shares the desktop's format, so refusing that one format rules out windowed
    // rendering although the capability is there.
    desktopRefused.deviceTypes[0].refusedFormats = {D3DFMT_X8R8G8B8};
    Give({capable, noCap, desktopRefused});
    ASSERT_EQ(saver.ScanAdapters(), ResultOk);
    EXPECT_TRUE(Record(0, 0).canRenderWindowed);
    EXPECT_FALSE(Record(1, 0).canRenderWindowed);
    EXPECT_FALSE(Record(2, 0).canRenderWindowed);
    EXPECT_EQ(Record(2, 0).modeCount, 3);  // the 16-bit modes are still there
}

TEST_F(EnumerationTest, WithADepthBufferEveryModeCarriesADepthFormatOrIsDropped) {
    UseDisplays({Display(1, {0, 0, 1024, 768}, Primary)});
    saver.ScanMonitors();
    saver.options.useDepthBuffer = true;
    FakeAdapter a = fakes::TypicalAdapter("A", fakes::FakeMonitorHandle(0));
    // Listed with D32 first, so the result shows that the saver's own order of candidates decides,
    // not the order in which the adapter offers them.
    a.deviceTypes[0].depthFormats = {D3DFMT_D32, D3DFMT_D24S8};
    // No mode of the software type can get a depth format, so all of them are dropped and the type
    // with them.
    a.deviceTypes[1].depthFormats = {};
    Give({a});
    ASSERT_EQ(saver.ScanAdapters(), ResultOk);
    const AdapterRecord& r = *saver.displays.adapters[0];
    ASSERT_EQ(r.deviceCount, 1);
    EXPECT_EQ(r.devices[0].modes[0].depthStencilFormat, D3DFMT_D24S8);  // D24S8 is tried before D32
    EXPECT_FALSE(r.softwareUsable);
    EXPECT_TRUE(r.hasSoftwareType);
}

TEST_F(EnumerationTest, ScanningClearsLeaveBlackAndKeepsAtMostNineAdapters) {
    UseDisplays({Display(1, {0, 0, 1024, 768}, Primary)});
    saver.ScanMonitors();
    std::vector<FakeAdapter> many;
    // A null monitor handle is enough here, as only the number of adapters matters.
    for (int i = 0; i < 11; ++i) many.push_back(fakes::TypicalAdapter("A", nullptr));
    Give(many);
    // Put in place before the scan, which reuses a record it finds in a slot. It must come from
    // new, because the saver takes over its records.
    saver.displays.adapters[0] = new AdapterRecord();
    saver.displays.adapters[0]->leaveBlack = true;
    saver.displays.adapters[0]->savedWidth = 800;
    ASSERT_EQ(saver.ScanAdapters(), ResultOk);
    EXPECT_EQ(saver.displays.adapterCount, MaxAdapters);
    // leaveBlack is worked out afresh after each scan, whereas the saved mode is a setting and has
    // to survive.
    EXPECT_FALSE(saver.displays.adapters[0]->leaveBlack);
    EXPECT_EQ(saver.displays.adapters[0]->savedWidth, 800u);  // an existing record keeps its settings
}

TEST_F(EnumerationTest, PickDepthFormatTakesTheFirstCandidateThatPassesBothChecks) {
    TwoMonitorsTwoAdapters()->checkDepthStencilMatch = [](UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT,
                                                              D3DFORMAT depth) {
        // Passes the first check and fails the second, so the search moves on to D24X8, the next
        // candidate.
        return depth == D3DFMT_D16 ? D3DERR_NOTAVAILABLE : D3D_OK;  // D16 exists but does not match
    };
    D3DFORMAT depth = D3DFMT_UNKNOWN;
    ASSERT_TRUE(saver.PickDepthFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, &depth));
    EXPECT_EQ(depth, D3DFMT_D24X8);
    // D24X8 has enough depth but no stencil bits. D24S8 meets both limits with 24 and 8, more than
    // the 4 asked for.
    saver.options.minDepthBits = 24;
    saver.options.minStencilBits = 4;
    ASSERT_TRUE(saver.PickDepthFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, &depth));
    EXPECT_EQ(depth, D3DFMT_D24S8);
    // No depth format of Direct3D 8 has more than 8 stencil bits, so the search runs out and
    // reports failure.
    saver.options.minStencilBits = 9;
    EXPECT_FALSE(saver.PickDepthFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, &depth));
}

TEST_F(EnumerationTest, PreferredAdapterIsTheFirstHardwareOneElseTheLastSoftwareOne) {
    UseDisplays({Display(1, {0, 0, 100, 100}, Primary), Display(2, {100, 0, 200, 100}, Attached),
                 Display(3, {200, 0, 300, 100}, Attached)});
    saver.ScanMonitors();
    // The flags and the expected result are given by monitor. In the first case monitors 1 and 2
    // have hardware and the first of them wins; in the second only software is left, on monitors 0
    // and 1, and the last of them wins.
    struct Case {
        bool hardware[3], software[3];
        int expected;
    } cases[] = {
        {{false, true, true}, {true, true, true}, 1},
        {{false, false, false}, {true, true, false}, 1},
        {{false, false, false}, {false, false, false}, -1},
        {{true, false, false}, {false, false, false}, 0},
    };
    for (int i = 0; i < 3; ++i) {
        saver.displays.adapters[i] = new AdapterRecord();
        // Adapter i drives monitor 2 - i, so the monitor order decides.
        saver.displays.monitors[2 - i].adapterIndex = i;
        saver.displays.adapters[i]->disableHardware = true;  // not looked at
    }
    saver.displays.adapterCount = 3;
    for (const Case& c : cases) {
        // Adapter 2 - m drives monitor m. In the first case the hardware is therefore in adapters
        // 1 and 0, and a search by adapter number would stop at 0, which is monitor 2 and not the
        // expected 1.
        for (int m = 0; m < 3; ++m) {
            saver.displays.adapters[2 - m]->hardwareUsable = c.hardware[m];
            saver.displays.adapters[2 - m]->softwareUsable = c.software[m];
        }
        const int found = saver.FindPreferredAdapter();
        // Turns the adapter index back into a monitor index. -1 is passed through separately,
        // since 2 - (-1) would give 3.
        EXPECT_EQ(found < 0 ? -1 : 2 - found, c.expected);  // as a monitor index
    }
}

// Every lookup of an adapter by index: only indices below the adapter count name
// a record, even where a slot past the count still holds one.
TEST_F(EnumerationTest, AdapterLookupsStayWithinTheAdapterCount) {
    // These records live on the stack, so their addresses must be out of the table before the
    // saver is destroyed; the last two lines see to that.
    AdapterRecord first = {}, stale = {};
    // Made-up handles that are only compared; no window function ever receives them.
    first.window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x100));
    stale.window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x200));
    DisplayTables& d = saver.displays;
    d.adapters[0] = &first;
    d.adapters[1] = &stale;
    // Makes slot 1 stale: its pointer is set, but the count excludes it. The monitor and unit
    // counts stay at 2, so only the adapter count can stop the lookups below.
    d.adapterCount = 1;
    d.monitorCount = 2;
    d.monitors[0].adapterIndex = 0;
    d.monitors[1].adapterIndex = 1;
    d.unitCount = 2;
    d.units[0].adapterIndex = 0;
    d.units[1].adapterIndex = 1;

    // Index 1 is the stale slot, -1 the mark for no adapter, and MaxAdapters the first index past
    // the array, which must be turned away before the array is read.
    const struct {
        int index;
        AdapterRecord* expected;
    } lookups[] = {{0, &first}, {1, nullptr}, {-1, nullptr}, {MaxAdapters, nullptr}, {1000, nullptr}};
    for (const auto& l : lookups) EXPECT_EQ(d.Adapter(l.index), l.expected) << l.index;
    EXPECT_EQ(d.AdapterOfMonitor(0), &first);
    EXPECT_EQ(d.AdapterOfMonitor(1), nullptr);
    EXPECT_TRUE(d.IsUnitWindow(first.window));
    // Unit 1 exists and points at adapter 1, yet the window is not found, because the search goes
    // through the checked lookup.
    EXPECT_FALSE(d.IsUnitWindow(stale.window));

    // Without this the saver would find pointers to the two local records when it cleans up.
    d.adapters[0] = d.adapters[1] = nullptr;
    d.adapterCount = 0;
}

TEST_F(EnumerationTest, NothingOfTheFakeDirect3DIsLeftAlive) {
    const int before = fakes::LiveObjectCount();
    {
        // The inner scope ends the saver's life before the second count, so what is measured is
        // its destructor, with no call to ReleaseUnits.
        RecordingSaver s;
        s.direct3D = new FakeDirect3D8({fakes::TypicalAdapter("A", nullptr)});
        // Exactly one more: the saver itself brings no fake object along, so the later comparison
        // concerns this one.
        EXPECT_EQ(fakes::LiveObjectCount(), before + 1);
        ASSERT_EQ(s.ScanAdapters(), ResultOk);
    }
    EXPECT_EQ(fakes::LiveObjectCount(), before);
}

}  // namespace
