// The enumeration and a windowed unit with the system's own Direct3D 8 and
// monitors: the path the test window takes. Skipped where d3d8.dll cannot give
// a Direct3D object (no display, no OpenGL).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/win_monitor_api.h"
#include "tests/host/support/win_recording_saver.h"

namespace {

using hostw::RecordingSaver;

TEST(RealDirect3DTest, FindsTheAdapterAndCreatesAWindowedDevice) {
    ResetMonitorApi();
    IDirect3D8* d3d = CreateSystemDirect3D(220);
    if (!d3d) GTEST_SKIP() << "Direct3D 8 is not available here";

    RecordingSaver saver;
    saver.runMode = TestWindow;
    // The monitors are found first, because the adapter scan links the two lists: the record holds
    // its monitor's index and the monitor its adapter's.
    saver.ScanMonitors();
    ASSERT_GE(saver.displays.monitorCount, 1);
    ASSERT_NE(saver.displays.monitors[0].monitor, nullptr);

    // From here the pointer is in the saver's hands; ReleaseUnits clears it at the end, and the
    // test does not release it itself.
    saver.direct3D = d3d;
    ASSERT_EQ(saver.ScanAdapters(), ResultOk);
    ASSERT_GE(saver.displays.adapterCount, 1);
    const AdapterRecord& r = *saver.displays.adapters[0];
    EXPECT_EQ(r.monitorIndex, 0);
    EXPECT_EQ(saver.displays.monitors[0].adapterIndex, 0);
    EXPECT_TRUE(r.hardwareUsable);
    ASSERT_GE(r.deviceCount, 1);
    const DeviceRecord& hal = r.devices[0];
    EXPECT_EQ(hal.deviceType, D3DDEVTYPE_HAL);
    EXPECT_TRUE(hal.canRenderWindowed);
    bool desktopSize = false;
    for (int i = 0; i < hal.modeCount; ++i) {
        // Only the size is compared. One matching mode is enough, whatever its format.
        desktopSize |= hal.modes[i].width == r.desktopMode.Width && hal.modes[i].height == r.desktopMode.Height;
    }
    EXPECT_TRUE(desktopSize);
    EXPECT_EQ(saver.FindPreferredAdapter(), 0);

    RECT frame = {50, 50, 650, 450};
    // A popup without a border gets no extra room, so the window's client area is the 600 by 400
    // given by 50 to 650 and 50 to 450. The back buffer is expected to have that size.
    AdjustWindowRect(&frame, WS_POPUP, FALSE);
    saver.mainWindow = CreateWindowExA(0, "STATIC", "Ocean", WS_POPUP | WS_VISIBLE, frame.left, frame.top,
                                       frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(saver.mainWindow, nullptr);
    ASSERT_EQ(saver.SetUpUnits(), ResultOk);
    EXPECT_FALSE(saver.error.mode) << std::hex << saver.error.code;
    ASSERT_EQ(saver.displays.unitCount, 1);
    ASSERT_NE(saver.displays.units[0].device, nullptr);
    EXPECT_EQ(saver.displays.units[0].deviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(saver.backBufferDesc.Width, 600u);
    EXPECT_EQ(saver.backBufferDesc.Height, 400u);

    IDirect3DDevice8* device = saver.displays.units[0].device;
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // Only the colour target is named in the flags, so the depth 1.0 and the stencil 0 have no
    // effect.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 64), 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // The device goes before the window it draws to.
    saver.ReleaseUnits();
    EXPECT_EQ(saver.displays.unitCount, 0);
    EXPECT_EQ(saver.direct3D, nullptr);
    DestroyWindow(saver.mainWindow);
}

// Under Wine a window that had a full-screen device cannot be hidden or destroyed
// afterwards (a fatal X error), so the full-screen check runs in a child process
// that leaves its window to the end of the process, as the saver does.
const char ChildMarkerVariable[] = "VELMARIS_FULLSCREEN_MARKER";

void WriteMarker(const char* text) {
    char path[MAX_PATH];
    // Without the variable there is nobody to report to, so running the disabled test by hand
    // leaves no file behind.
    if (!GetEnvironmentVariableA(ChildMarkerVariable, path, sizeof(path))) return;
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(f, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    CloseHandle(f);
}

// A missing or empty file gives an empty string, which matches neither "skipped" nor "passed". A
// child that dies early is therefore not taken for a success.
std::string ReadMarker(const char* path) {
    char text[64] = "";
    HANDLE f = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "";
    DWORD read = 0;
    ReadFile(f, text, sizeof(text) - 1, &read, nullptr);
    CloseHandle(f);
    return std::string(text, read);
}

// Run only by the test below, in its own process.
TEST(RealDirect3DTest, DISABLED_FullScreenDeviceInThisProcess) {
    ResetMonitorApi();
    IDirect3D8* d3d = CreateSystemDirect3D(220);
    if (!d3d) {
        // A skipped test leaves the exit code at 0, just as a passed one does, so the parent needs
        // this word to tell them apart.
        WriteMarker("skipped");
        GTEST_SKIP();
    }
    RecordingSaver saver;
    saver.runMode = FullScreen;
    saver.ScanMonitors();
    ASSERT_GE(saver.displays.monitorCount, 1);
    const RECT screen = saver.displays.monitors[0].screen;
    // The window covers the whole monitor, and it is the size the full-screen back buffer is
    // compared with below.
    saver.displays.monitors[0].window =
        CreateWindowExA(WS_EX_TOPMOST, "STATIC", "Ocean", WS_POPUP | WS_VISIBLE, screen.left, screen.top,
                        screen.right - screen.left, screen.bottom - screen.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(saver.displays.monitors[0].window, nullptr);
    saver.mainWindow = saver.displays.monitors[0].window;
    saver.direct3D = d3d;
    ASSERT_EQ(saver.ScanAdapters(), ResultOk);

    ASSERT_EQ(saver.SetUpUnits(), ResultOk);
    ASSERT_FALSE(saver.error.mode) << std::hex << saver.error.code;
    ASSERT_EQ(saver.displays.unitCount, 1);
    const D3DPRESENT_PARAMETERS& p = saver.displays.units[0].presentParameters;
    EXPECT_FALSE(p.Windowed);
    EXPECT_EQ(p.BackBufferWidth, UINT(screen.right - screen.left));
    EXPECT_EQ(p.BackBufferHeight, UINT(screen.bottom - screen.top));
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(saver.backBufferDesc.Width, p.BackBufferWidth);
    IDirect3DDevice8* device = saver.displays.units[0].device;
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    saver.ReleaseUnits();
    EXPECT_EQ(saver.direct3D, nullptr);
    // A failed EXPECT does not stop the test, so reaching this line is not enough. A failed ASSERT
    // returns earlier, and in both cases "passed" is not written.
    if (!HasFailure()) WriteMarker("passed");
}

TEST(RealDirect3DTest, CreatesAFullScreenDeviceAtTheDesktopMode) {
    char self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof(self)), 0u);
    char marker[MAX_PATH];
    char folder[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof(folder), folder), 0u);
    // The 0 asks for a unique name and makes the system create the empty file at once; the child
    // overwrites it.
    ASSERT_NE(GetTempFileNameA(folder, "vmf", 0, marker), 0u);
    // The child is started with a null environment and so inherits this variable. It gets its own
    // copy, which is why the parent can remove the variable right after the start.
    SetEnvironmentVariableA(ChildMarkerVariable, marker);

    // The path is quoted because it may contain spaces. The first option is needed for a test with
    // the DISABLED_ prefix to run at all, and the filter keeps the child to that one test, so it
    // does not start a child in turn.
    std::string command = std::string("\"") + self +
                          "\" --gtest_also_run_disabled_tests"
                          " --gtest_filter=RealDirect3DTest.DISABLED_FullScreenDeviceInThisProcess";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // The command line is passed as a writable buffer, as CreateProcessA asks for one.
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    SetEnvironmentVariableA(ChildMarkerVariable, nullptr);
    // A child that hangs fails the test after two minutes instead of blocking the run.
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 120000), WAIT_OBJECT_0);
    // Starts as a failure, so an exit code that cannot be read does not count as success.
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const std::string result = ReadMarker(marker);
    DeleteFileA(marker);
    // Comes before the two checks below, since a skipped child has the exit code 0 but not the
    // word "passed".
    if (result == "skipped") GTEST_SKIP() << "Direct3D 8 is not available here";
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(result, "passed");
}

}  // namespace
