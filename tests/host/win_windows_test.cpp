// The saver windows of each mode, the preview delay, and the runs that have no
// window to show anything in.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/host/support/win_plain_window.h"
#include "tests/host/support/win_saver_rig.h"

namespace {

using hostw::DrainQuit;
using hostw::SaverRig;
using hostw::SideBySide;

// Opens the saver in its test, full-screen and preview modes and inspects the resulting windows
// through Win32 queries: class, styles, owner, parent and position. Each test sets up a rig, fills
// in what Open reads, such as the command window or the title, and then compares the saver's
// monitor slots and rectangles with the windows. The later tests go on to the preview delay and
// the saver loop, including runs where Open failed. Quit messages sit in the thread's queue, which
// the tests share, so the fixture drains them around every test.
std::string ClassOf(HWND window) {
    char name[128] = "";
    GetClassNameA(window, name, sizeof(name));
    return name;
}

std::string TextOf(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

// GetClientRect starts at 0,0, so its right and bottom are the width and height. Adding them to
// the client origin in screen coordinates gives the area: origin 20,30 with a 152x112 client makes
// 20,30,172,142.
RECT ClientOnScreen(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    return RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

// A top-level window standing in for the display settings' preview area.
HWND MakeParentWindow(int width, int height) {
    return hostw::MakePlainWindow(WS_POPUP | WS_VISIBLE, 20, 30, width, height, "parent");
}

// A WM_QUIT left behind by one test would end the next test's message loop early, so the queue is
// drained both before and after.
class WindowsTest : public testing::Test {
protected:
    void SetUp() override { DrainQuit(); }
    void TearDown() override { DrainQuit(); }
};

TEST_F(WindowsTest, TestWindowIsACaptionedWindowWithA600x400ClientAreaAt50_50) {
    SaverRig rig;
    strcpy(rig.saver.title, "Ocean");
    ASSERT_EQ(rig.Open(TestWindow), ResultOk);
    HWND window = rig.saver.mainWindow;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(rig.saver.displays.monitors[0].window, window);
    EXPECT_EQ(ClassOf(window), "D3DSaverWndClass");
    EXPECT_EQ(TextOf(window), "Ocean");
    EXPECT_EQ(GetParent(window), nullptr);
    // The 600x400 is the client area, so the caption and frame lie outside it: 50 + 600 = 650 and
    // 50 + 400 = 450.
    ExpectRect(ClientOnScreen(window), 50, 50, 650, 450);
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    // WS_CAPTION is made of two style bits, so the test compares with the whole mask; a plain
    // non-zero check would pass with a border alone.
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE),
              WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE);
    EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
    EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    ExpectRect(rig.saver.renderRect, 0, 0, 600, 400);
    ExpectRect(rig.saver.targetRect, 0, 0, 600, 400);
}

TEST_F(WindowsTest, TheWindowClassRedrawsOnResizeWithABlackBackgroundAndTheArrow) {
    SaverRig rig;
    ASSERT_EQ(rig.Open(TestWindow), ResultOk);
    HWND window = rig.saver.mainWindow;
    EXPECT_EQ(GetClassLongA(window, GCL_STYLE), static_cast<DWORD>(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrA(window, GCLP_HBRBACKGROUND)), GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCLP_HCURSOR)),
              LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    EXPECT_EQ(GetClassLongA(window, GCL_CBWNDEXTRA), 0u);
}

TEST_F(WindowsTest, FullScreenCoversEveryMonitorOnTheDesktopWithATopMostWindow) {
    // Three 800x600 displays in a row start at x = 0, 800 and 1600.
    auto devices = SideBySide(3, 800, 600);
    // The middle display device is not on the desktop: no monitor, no window.
    devices[1].flags = 0;
    SaverRig rig;
    ASSERT_EQ(rig.Open(FullScreen, devices), ResultOk);
    // The detached display still takes a slot, so monitor indexes stay in step with the device
    // list and the third window is found at index 2.
    ASSERT_EQ(rig.saver.displays.monitorCount, 3);
    HWND first = rig.saver.displays.monitors[0].window;
    HWND third = rig.saver.displays.monitors[2].window;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(rig.saver.displays.monitors[1].window, nullptr);
    EXPECT_EQ(rig.saver.mainWindow, first);

    for (HWND window : {first, third}) {
        EXPECT_EQ(ClassOf(window), "D3DSaverWndClass");
        EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
        EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_POPUP, 0);
        EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_CAPTION, 0);
    }
    RECT r;
    GetWindowRect(first, &r);
    ExpectRect(r, 0, 0, 800, 600);
    GetWindowRect(third, &r);
    // The gap left by the middle display is kept: the third window starts at 1600, not at 800.
    ExpectRect(r, 1600, 0, 2400, 600);
    // Later windows belong to the first, so they come and go together.
    EXPECT_EQ(GetWindow(third, GW_OWNER), first);
    EXPECT_EQ(GetWindow(first, GW_OWNER), nullptr);
}

TEST_F(WindowsTest, FullScreenWithoutAnyMonitorOnTheDesktopHasNoWindow) {
    auto devices = SideBySide(1);
    devices[0].flags = 0;
    SaverRig rig;
    EXPECT_EQ(rig.Open(FullScreen, devices), E_FAIL);
    EXPECT_EQ(rig.saver.mainWindow, nullptr);
}

TEST_F(WindowsTest, PreviewIsAChildFillingTheParentsClientArea) {
    HWND parent = MakeParentWindow(152, 112);
    ASSERT_NE(parent, nullptr);
    SaverRig rig;
    // Preview takes its parent from commandWindow, so this must be set before Open.
    rig.saver.commandWindow = parent;
    ASSERT_EQ(rig.Open(Preview), ResultOk);
    HWND window = rig.saver.mainWindow;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetParent(window), parent);
    EXPECT_EQ(rig.saver.displays.monitors[0].window, window);
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_CHILD, 0);
    // The parent is a frameless popup at 20,30, so the child's client area on screen is exactly
    // the parent's: 20 + 152 = 172 and 30 + 112 = 142.
    ExpectRect(ClientOnScreen(window), 20, 30, 172, 142);
    ExpectRect(rig.saver.renderRect, 0, 0, 152, 112);
    ExpectRect(rig.saver.targetRect, 0, 0, 152, 112);

    // The parent going away takes the preview with it, and that ends the saver.
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(window));
    // DestroyWindow destroys the children before it returns, so the shutdown hook has already run
    // without any message being pumped.
    EXPECT_EQ(rig.saver.HookCount("ShutdownScene"), 1);
    // Gone before the loop started (during the delay, say): nothing is set up.
    EXPECT_EQ(rig.saver.RunSaverLoop(), ResultOk);
    EXPECT_EQ(rig.saver.HookCount("StartScene"), 0);
    EXPECT_TRUE(rig.direct3D->createCalls.empty());
    // The quit message is still in the queue, so the loop above returned without using it up.
    EXPECT_TRUE(DrainQuit());
}

// The parameter is the command window's handle as an integer, which lets one test body cover both
// a null handle and a stale one.
class PreviewWithoutParentTest : public WindowsTest, public testing::WithParamInterface<uintptr_t> {};

TEST_P(PreviewWithoutParentTest, FailsToOpenAndEndsAtOnce) {
    SaverRig rig;
    rig.saver.commandWindow = reinterpret_cast<HWND>(GetParam());
    EXPECT_EQ(rig.Open(Preview), E_FAIL);
    EXPECT_EQ(rig.saver.mainWindow, nullptr);
    EXPECT_EQ(rig.saver.displays.monitors[0].window, nullptr);

    // Start-up goes on as Prepare would: no delay to wait for, and a loop that
    // ends without touching the scene or a device.
    rig.saver.SetErrorState(E_FAIL);
    rig.saver.WaitForPreviewDelay();
    EXPECT_FALSE(rig.saver.waitingForPreviewDelay);
    EXPECT_EQ(rig.saver.RunSaverLoop(), ResultOk);
    EXPECT_TRUE(rig.saver.Hooks().empty());
    EXPECT_TRUE(rig.direct3D->createCalls.empty());
}

// No number on the command line, and a number that names no window.
INSTANTIATE_TEST_SUITE_P(Handles, PreviewWithoutParentTest, testing::Values(uintptr_t{0}, uintptr_t{0x7fff1234}));

TEST_F(WindowsTest, AFullScreenRunWithoutWindowsEndsAtOnce) {
    auto devices = SideBySide(1);
    devices[0].flags = 0;
    SaverRig rig;
    // The result is not checked here; the test of a full-screen run without monitors already
    // expects E_FAIL.
    rig.Open(FullScreen, devices);
    rig.saver.SetErrorState(E_FAIL);
    EXPECT_EQ(rig.saver.RunSaverLoop(), ResultOk);
    EXPECT_TRUE(rig.saver.Hooks().empty());
}

TEST_F(WindowsTest, ThePreviewDelayServesTheWindowUntilItsTimerFires) {
    HWND parent = MakeParentWindow(100, 80);
    SaverRig rig;
    rig.saver.commandWindow = parent;
    ASSERT_EQ(rig.Open(Preview), ResultOk);
    // This call returns only when the wait is over, so a timer that failed to end it would hang
    // the test here.
    rig.saver.WaitForPreviewDelay();
    EXPECT_FALSE(rig.saver.waitingForPreviewDelay);
    // The timer was started by WM_USER and stopped by WM_TIMER.
    EXPECT_FALSE(KillTimer(rig.saver.mainWindow, 1));
    // A wait that ended normally must not leave a quit message, or the loop that follows would
    // stop at once.
    EXPECT_FALSE(DrainQuit());
    DestroyWindow(parent);
}

TEST_F(WindowsTest, AQuitDuringThePreviewDelayEndsTheWaitAndIsKeptForTheLoop) {
    HWND parent = MakeParentWindow(100, 80);
    SaverRig rig;
    rig.saver.commandWindow = parent;
    ASSERT_EQ(rig.Open(Preview), ResultOk);
    // The quit is queued before the wait begins, so the wait meets it while pumping messages
    // rather than running on to its timer.
    PostQuitMessage(0);
    rig.saver.WaitForPreviewDelay();
    EXPECT_FALSE(rig.saver.waitingForPreviewDelay);
    // The wait has seen the quit, yet it must still be in the queue; if it were swallowed, the
    // saver loop would start and keep running.
    EXPECT_TRUE(DrainQuit());
    DestroyWindow(parent);
}

}  // namespace
