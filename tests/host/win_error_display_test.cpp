// The error display inside the saver windows: placement on each monitor, the
// first pass giving the screens back, the preview filled, and what the idle
// painter puts on the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include "host/win_monitor_api.h"
#include "tests/host/support/win_plain_window.h"
#include "tests/host/support/win_saver_rig.h"

namespace {

using hostw::DrainQuit;
using hostw::SaverRig;
using hostw::SideBySide;

class ErrorDisplayTest : public testing::Test {
protected:
    void SetUp() override { DrainQuit(); }
    void TearDown() override { DrainQuit(); }
};

void ExpectBox(const ErrorBox& box, float x, float y, float width, float height, float speedX, float speedY) {
    EXPECT_FLOAT_EQ(box.x, x);
    EXPECT_FLOAT_EQ(box.y, y);
    EXPECT_FLOAT_EQ(box.width, width);
    EXPECT_FLOAT_EQ(box.height, height);
    EXPECT_FLOAT_EQ(box.speedX, speedX);
    EXPECT_FLOAT_EQ(box.speedY, speedY);
}

TEST_F(ErrorDisplayTest, OnA1280x1024MonitorTheBoxStartsAt490_437) {
    SaverRig rig;
    // The 1280 x 1024 monitor is the second one, right of an 800 x 600 primary:
    // each box is placed in its own window's coordinates. (A window covering the
    // whole test screen would upset Wine's X11 driver when it is destroyed.)
    auto devices = SideBySide(2);
    devices[1].rect = RECT{800, 0, 2080, 1024};
    rig.Start(FullScreen, devices);
    ASSERT_EQ(rig.saver.displays.unitCount, 2);
    rig.saver.SetErrorState(ResultDeviceCreationFailed);

    rig.saver.AnimateErrorBoxes();
    ExpectBox(rig.saver.displays.monitors[1].errorBox, 490, 437, 300, 150, 128, 51.2f);
    ExpectBox(rig.saver.displays.monitors[0].errorBox, 250, 225, 300, 150, 80, 30);
    EXPECT_STREQ(rig.saver.error.text, "Messaggio di prova");

    // The first pass gave every device and the Direct3D object back.
    EXPECT_EQ(rig.saver.displays.unitCount, 0);
    EXPECT_EQ(rig.saver.direct3D, nullptr);
    EXPECT_EQ(fakes::LiveObjectCount(), 0);
    EXPECT_EQ(rig.saver.HookCount("DestroyDeviceResources"), 2);
}

TEST_F(ErrorDisplayTest, AMonitorLeftBlackShowsTheBoxToo) {
    SaverRig rig;
    rig.Open(FullScreen, SideBySide(2));
    rig.saver.displays.adapters[1]->leaveBlack = true;
    rig.saver.SetUpUnits();
    ASSERT_EQ(rig.saver.displays.unitCount, 1);
    rig.saver.SetErrorState(ResultSceneSetupFailed);
    rig.saver.AnimateErrorBoxes();
    EXPECT_EQ(rig.saver.displays.monitors[1].errorBox.width, 300.0f);
}

TEST_F(ErrorDisplayTest, TheBoxDriftsOnLaterPasses) {
    SaverRig rig;
    ASSERT_EQ(rig.Open(TestWindow), ResultOk);
    rig.saver.SetErrorState(ResultDirect3DUnavailable);
    rig.saver.AnimateErrorBoxes();
    // The test window's client area: 600 x 400.
    ExpectBox(rig.saver.displays.monitors[0].errorBox, 150, 125, 300, 150, 60, 20);
    Sleep(30);
    rig.saver.AnimateErrorBoxes();
    EXPECT_GT(rig.saver.displays.monitors[0].errorBox.x, 150.0f);
    EXPECT_GT(rig.saver.displays.monitors[0].errorBox.y, 125.0f);
}

TEST_F(ErrorDisplayTest, ThePreviewIsFilledAndTheBoxStaysStill) {
    HWND parent = hostw::MakePlainWindow(WS_POPUP | WS_VISIBLE, 0, 0, 152, 112);
    SaverRig rig;
    rig.saver.commandWindow = parent;
    ASSERT_EQ(rig.Open(Preview), ResultOk);
    rig.saver.SetErrorState(ResultPreviewUnavailable);
    rig.saver.AnimateErrorBoxes();
    ExpectBox(rig.saver.displays.monitors[0].errorBox, 0, 0, 152, 112, 0, 0);
    // Painted at once, through the idle painter.
    EXPECT_GE(rig.saver.paintCount, 1);
    Sleep(20);
    rig.saver.AnimateErrorBoxes();
    ExpectBox(rig.saver.displays.monitors[0].errorBox, 0, 0, 152, 112, 0, 0);
    DestroyWindow(parent);
}

TEST_F(ErrorDisplayTest, AnExistingErrorTextIsKept) {
    SaverRig rig;
    ASSERT_EQ(rig.Open(TestWindow), ResultOk);
    rig.saver.SetErrorState(ResultDirect3DUnavailable);
    strcpy(rig.saver.error.text, "gia scritto");
    rig.saver.AnimateErrorBoxes();
    EXPECT_STREQ(rig.saver.error.text, "gia scritto");
}

// The idle painter, drawing into a bitmap the size of the window's client area.
class IdlePaintTest : public ErrorDisplayTest {
protected:
    void SetUp() override {
        ErrorDisplayTest::SetUp();
        ASSERT_EQ(rig.Open(TestWindow), ResultOk);
        window = rig.saver.mainWindow;
        // Whatever monitor the wrappers place the window on is record 0's.
        rig.saver.displays.monitors[0].monitor = MultiMonitor::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
        rig.saver.displays.monitors[0].screen = RECT{0, 0, 1024, 768};
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, 600, 400);
        ReleaseDC(nullptr, screen);
        previous = SelectObject(dc, bitmap);
        RECT all = {0, 0, 600, 400};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &all, red);
        DeleteObject(red);
    }
    void TearDown() override {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ErrorDisplayTest::TearDown();
    }
    // Pixels of the text: neither the box's colour nor black, inside the box.
    int InkPixels(const RECT& r) const {
        const COLORREF paper = GetSysColor(COLOR_WINDOW);
        int ink = 0;
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 2; x < r.right - 2; ++x)
                if (GetPixel(dc, x, y) != paper) ++ink;
        return ink;
    }

    SaverRig rig;
    HWND window = nullptr;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
};

TEST_F(IdlePaintTest, WithoutAnErrorTheWholeWindowIsBlack) {
    rig.saver.PaintIdleWindow(window, dc);
    for (POINT p : {POINT{0, 0}, POINT{300, 200}, POINT{599, 399}}) EXPECT_EQ(GetPixel(dc, p.x, p.y), RGB(0, 0, 0));
}

TEST_F(IdlePaintTest, TheBoxIsFramedFilledAndHoldsTheCentredText) {
    rig.saver.displays.monitors[0].errorBox = ErrorBox{100.7f, 50.2f, 300, 150, 0, 0};
    strcpy(rig.saver.error.text, "Impossibile creare device Direct3D.");
    rig.saver.PaintIdleWindow(window, dc);
    const COLORREF paper = GetSysColor(COLOR_WINDOW);
    // Truncated: left 100, top 50, right 400, bottom 200; a black frame inside.
    EXPECT_EQ(GetPixel(dc, 100, 120), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 399, 120), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 250, 50), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 101, 52), paper);
    EXPECT_EQ(GetPixel(dc, 398, 198), paper);
    EXPECT_EQ(GetPixel(dc, 99, 120), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 401, 120), RGB(0, 0, 0));
    // The text sits in the middle band of the box, none of it near top or bottom.
    EXPECT_GT(InkPixels(RECT{100, 100, 400, 150}), 20);
    EXPECT_EQ(InkPixels(RECT{100, 50, 400, 95}), 0);
    EXPECT_EQ(InkPixels(RECT{100, 155, 400, 200}), 0);
    // Centred horizontally: ink on both sides of the middle, none at the edges.
    EXPECT_GT(InkPixels(RECT{150, 100, 250, 150}), 0);
    EXPECT_GT(InkPixels(RECT{250, 100, 350, 150}), 0);
    EXPECT_EQ(InkPixels(RECT{100, 100, 108, 150}), 0);
}

TEST_F(IdlePaintTest, AWindowOnAMonitorNotInTheTablePaintsNothing) {
    rig.saver.displays.monitors[0].monitor = nullptr;
    rig.saver.PaintIdleWindow(window, dc);
    EXPECT_EQ(GetPixel(dc, 300, 200), RGB(255, 0, 0));
}

}  // namespace
