// The saver's message table, per run mode: which input ends the saver, what the
// system commands and the timer messages do, and the window procedure's guard.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/host/support/win_plain_window.h"
#include "tests/host/support/win_saver_rig.h"

namespace {

using hostw::DrainQuit;
using hostw::RecordingSaver;
using hostw::SaverRig;

// A plain window to address the messages to.
HWND MakePlainWindow() { return hostw::MakePlainWindow(WS_POPUP, 0, 0, 100, 100, "test"); }

// Mouse positions never used before in this process: the last position seen is
// process-wide and is never reset.
uint32_t FreshPosition() {
    // The counter goes up before it is used, so the first call gives x 1001 and y 500, packed as
    // 500 in the high word and 1001 in the low word. As x changes with each call, two calls in a
    // row give different positions, which the move tests need for a message to count as a move.
    static int16_t next = 1000;
    ++next;
    return static_cast<uint16_t>(next) | (static_cast<uint32_t>(static_cast<uint16_t>(next / 2)) << 16);
}

// The saver here has no window or devices of its own. The tests set its run mode by hand and pass
// messages straight to HandleWindowMessage, so no message loop is needed and the effects can be
// checked as soon as the call returns.
class MessagesTest : public testing::Test {
protected:
    void SetUp() override {
        // A quit message belongs to the thread, not to a window, so one left over from an earlier
        // test would be taken for this test's result.
        DrainQuit();
        window = MakePlainWindow();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // The close commands destroy the window during the test, so it may be gone by now.
        if (IsWindow(window)) DestroyWindow(window);
        DrainQuit();
    }
    // Counts above one also mean ended, because ShutdownScene is logged again when more input
    // follows the first end.
    bool Ended() const { return saver.HookCount("ShutdownScene") > 0; }

    RecordingSaver saver;
    HWND window = nullptr;
};

// One message with the mode it arrives in. The meaning of wParam depends on the message: a key,
// the buttons held, the activation flag or the power event. lParam is sent as 0 in all rows.
struct EndCase {
    const char* name;
    RunMode mode;
    UINT message;
    WPARAM wParam;
    bool ends;
};

class EndingTest : public MessagesTest, public testing::WithParamInterface<EndCase> {};

TEST_P(EndingTest, EndsTheSaverOnlyWhereTheModeSaysSo) {
    const EndCase& c = GetParam();
    saver.runMode = c.mode;
    // The handler is called directly, so in the WM_DESTROY rows the window itself still exists and
    // TearDown destroys it.
    saver.HandleWindowMessage(window, c.message, c.wParam, 0);
    EXPECT_EQ(Ended(), c.ends);
    // Ending means the loop's quit message is on its way.
    EXPECT_EQ(DrainQuit(), c.ends);
}

// The three modes differ in more than the keys. Full screen ends on input, on deactivation and on
// suspend, but not on WM_DESTROY. The test window ends on suspend and on WM_DESTROY, and the
// preview only on WM_DESTROY. Activation, resume and key-up rows guard against a handler that
// looks at the message but not at its wParam or direction.
INSTANTIATE_TEST_SUITE_P(
    Table, EndingTest,
    testing::Values(
        EndCase{"FullScreenKey", FullScreen, WM_KEYDOWN, 'A', true},
        EndCase{"FullScreenLeftClick", FullScreen, WM_LBUTTONDOWN, MK_LBUTTON, true},
        EndCase{"FullScreenRightClick", FullScreen, WM_RBUTTONDOWN, MK_RBUTTON, true},
        EndCase{"FullScreenMiddleClick", FullScreen, WM_MBUTTONDOWN, MK_MBUTTON, true},
        EndCase{"FullScreenDeactivated", FullScreen, WM_ACTIVATEAPP, FALSE, true},
        EndCase{"FullScreenActivated", FullScreen, WM_ACTIVATEAPP, TRUE, false},
        EndCase{"FullScreenSuspend", FullScreen, WM_POWERBROADCAST, PBT_APMSUSPEND, true},
        EndCase{"FullScreenResume", FullScreen, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, false},
        EndCase{"FullScreenDestroyed", FullScreen, WM_DESTROY, 0, false},
        EndCase{"FullScreenKeyUp", FullScreen, WM_KEYUP, 'A', false},
        EndCase{"TestWindowKey", TestWindow, WM_KEYDOWN, 'A', false},
        EndCase{"TestWindowClick", TestWindow, WM_LBUTTONDOWN, MK_LBUTTON, false},
        EndCase{"TestWindowDeactivated", TestWindow, WM_ACTIVATEAPP, FALSE, false},
        EndCase{"TestWindowSuspend", TestWindow, WM_POWERBROADCAST, PBT_APMSUSPEND, true},
        EndCase{"TestWindowDestroyed", TestWindow, WM_DESTROY, 0, true},
        EndCase{"PreviewKey", Preview, WM_KEYDOWN, 'A', false},
        EndCase{"PreviewClick", Preview, WM_RBUTTONDOWN, MK_RBUTTON, false},
        EndCase{"PreviewDeactivated", Preview, WM_ACTIVATEAPP, FALSE, false},
        EndCase{"PreviewSuspend", Preview, WM_POWERBROADCAST, PBT_APMSUSPEND, false},
        EndCase{"PreviewDestroyed", Preview, WM_DESTROY, 0, true}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

struct MoveCase {
    const char* name;
    RunMode mode;
    bool sixthEnds;
    uint32_t countAfterSix;
};

class MouseMoveTest : public MessagesTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(MouseMoveTest, SixChangesOfPositionEndTheFullScreenSaverOnly) {
    const MoveCase& c = GetParam();
    saver.runMode = c.mode;
    // Five different positions are still tolerated in full screen, so a small knock does not end
    // the saver; the sixth is sent separately to show the exact limit.
    for (int i = 0; i < 5; ++i) saver.HandleWindowMessage(window, WM_MOUSEMOVE, 0, FreshPosition());
    EXPECT_FALSE(Ended());
    saver.HandleWindowMessage(window, WM_MOUSEMOVE, 0, FreshPosition());
    EXPECT_EQ(Ended(), c.sixthEnds);
    EXPECT_EQ(saver.mouseMoveCount, c.countAfterSix);
}

// The count and the ending are separate rules: the preview counts up to 6 without ending, while
// the test window does not count moves, so its count stays 0.
INSTANTIATE_TEST_SUITE_P(Modes, MouseMoveTest,
                         testing::Values(MoveCase{"FullScreen", FullScreen, true, 6},
                                         MoveCase{"Preview", Preview, false, 6},
                                         MoveCase{"TestWindow", TestWindow, false, 0}),
                         [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(MessagesTest, RepeatedMovesToOnePositionDoNotCount) {
    saver.runMode = FullScreen;
    // The position has to be new to the process. If it equalled the last one seen by an earlier
    // test, even the first message would not count and the result would be 0 instead of 1.
    const uint32_t here = FreshPosition();
    for (int i = 0; i < 20; ++i) saver.HandleWindowMessage(window, WM_MOUSEMOVE, 0, here);
    EXPECT_EQ(saver.mouseMoveCount, 1u);
    EXPECT_FALSE(Ended());
}

TEST_F(MessagesTest, ASecondInputBeforeTheQuitMessageEndsTheSaverAgain) {
    // This test needs a saver with a unit to release, so it uses the rig's saver and leaves the
    // fixture's bare one alone.
    SaverRig rig;
    rig.Start(FullScreen);
    ASSERT_EQ(rig.saver.displays.unitCount, 1);
    // The first input ends the saver and releases its unit. The quit message is still waiting when
    // the click arrives, so the second end runs with no units left and must cope with that.
    rig.saver.HandleWindowMessage(rig.saver.mainWindow, WM_KEYDOWN, 'A', 0);
    rig.saver.HandleWindowMessage(rig.saver.mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(rig.saver.HookCount("ShutdownScene"), 2);
    // The units and their resources went once, with the first end.
    EXPECT_EQ(rig.saver.HookCount("ReleaseVolatileResources"), 1);
    // The rig has one unit, so a count of 1 means the hook ran once for that unit and was not
    // repeated by the click.
    EXPECT_EQ(rig.saver.HookCount("DestroyDeviceResources"), 1);
    EXPECT_EQ(rig.saver.displays.unitCount, 0);
    EXPECT_EQ(rig.saver.direct3D, nullptr);
    EXPECT_EQ(fakes::LiveObjectCount(), 0);
    EXPECT_TRUE(DrainQuit());
}

TEST_F(MessagesTest, FullScreenHidesTheCursorUnlessThePasswordDialogIsOpen) {
    HCURSOR arrow = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    saver.runMode = FullScreen;
    // The arrow is set first so that a null cursor afterwards can only come from the handler. The
    // result 1 tells the system that the message is dealt with, which keeps it from setting a
    // cursor of its own.
    SetCursor(arrow);
    EXPECT_EQ(saver.HandleWindowMessage(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), HTCLIENT), 1);
    EXPECT_EQ(GetCursor(), nullptr);

    // The flag is set by hand, without a dialog. The handler must then leave the cursor alone, or
    // the user could not see the pointer in the password dialog.
    saver.password.checking = true;
    SetCursor(arrow);
    EXPECT_EQ(saver.HandleWindowMessage(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), HTCLIENT), 0);
    EXPECT_EQ(GetCursor(), arrow);

    saver.password.checking = false;
    saver.runMode = TestWindow;
    EXPECT_EQ(saver.HandleWindowMessage(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), HTCLIENT), 0);
    EXPECT_EQ(GetCursor(), arrow);
}

struct CloseCase {
    const char* name;
    RunMode mode;
    WPARAM command;
    bool windowSurvives;
};

class SystemCommandTest : public MessagesTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(SystemCommandTest, FullScreenDropsTheCloseCommand) {
    const CloseCase& c = GetParam();
    saver.runMode = c.mode;
    // The result is 0 whether the command is dropped or carried out, so only the window's survival
    // tells the two apart. Where the command is passed on, SC_CLOSE leads to WM_CLOSE, whose
    // default handling destroys the window.
    EXPECT_EQ(saver.HandleWindowMessage(window, WM_SYSCOMMAND, c.command, 0), 0);
    EXPECT_EQ(IsWindow(window) != FALSE, c.windowSurvives);
}

// The row with flags sends 0xF063. Only after masking with 0xFFF0 does it equal SC_CLOSE, 0xF060;
// a plain comparison would let the close command through.
INSTANTIATE_TEST_SUITE_P(
    Commands, SystemCommandTest,
    testing::Values(CloseCase{"FullScreenClose", FullScreen, SC_CLOSE, true},
                    // The system keeps its own flags in the low four bits.
                    CloseCase{"FullScreenCloseWithFlags", FullScreen, SC_CLOSE | 0x3, true},
                    CloseCase{"TestWindowClose", TestWindow, SC_CLOSE, false},
                    CloseCase{"PreviewClose", Preview, SC_CLOSE, false}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(MessagesTest, TheUserMessageStartsThePreviewTimerAndTheTimerEndsTheWait) {
    saver.runMode = Preview;
    saver.HandleWindowMessage(window, WM_USER, 0, 0);
    // The timer exists now: killing it succeeds once.
    EXPECT_TRUE(KillTimer(window, 1));

    // The check above removed the timer, so the test sets it again. Its period of 100 seconds
    // keeps it from firing by itself, and the WM_TIMER message is delivered by hand.
    SetTimer(window, 1, 100000, nullptr);
    saver.waitingForPreviewDelay = true;
    saver.HandleWindowMessage(window, WM_TIMER, 1, 0);
    EXPECT_FALSE(saver.waitingForPreviewDelay);
    // Killing the timer fails now because the handler has already done so: the delay runs once and
    // does not repeat.
    EXPECT_FALSE(KillTimer(window, 1));
}

TEST_F(MessagesTest, AUnitWindowIsNotErasedWhileNoPasswordIsAsked) {
    SaverRig rig;
    rig.Start(FullScreen);
    RecordingSaver& s = rig.saver;
    ASSERT_EQ(s.displays.unitCount, 1);
    HWND unitWindow = s.displays.adapters[s.displays.units[0].adapterIndex]->window;
    // With a single unit, the unit's window and the main window are the same window.
    ASSERT_EQ(unitWindow, s.mainWindow);
    HDC dc = GetDC(unitWindow);
    // A nonzero answer claims that the background is erased, so the system does not paint over the
    // rendered picture.
    EXPECT_EQ(s.HandleWindowMessage(unitWindow, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    // Not a unit's window: the default erase, which has no brush here.
    HDC plainDc = GetDC(window);
    EXPECT_EQ(s.HandleWindowMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(plainDc), 0), 0);
    ReleaseDC(window, plainDc);
    // While the password dialog is up the windows erase normally (black brush).
    s.password.checking = true;
    RECT client;
    GetClientRect(unitWindow, &client);
    // The window is painted white first; a black pixel afterwards proves that the erase really
    // took place, where the return value alone could not.
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_NE(s.HandleWindowMessage(unitWindow, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0));
    ReleaseDC(unitWindow, dc);
}

struct PaintCase {
    const char* name;
    RunMode mode;
    bool errorMode;
    int idlePaints;
};

class PaintTest : public MessagesTest, public testing::WithParamInterface<PaintCase> {};

// Only the preview without an error leaves WM_PAINT unpainted. Once error.mode is set, the preview
// paints as the other modes do, so the count goes from 0 to 1.
TEST_P(PaintTest, PaintsThroughPaintIdleWindowExceptForAHealthyPreview) {
    const PaintCase& c = GetParam();
    saver.runMode = c.mode;
    saver.error.mode = c.errorMode;
    EXPECT_EQ(saver.HandleWindowMessage(window, WM_PAINT, 0, 0), 0);
    EXPECT_EQ(saver.paintCount, c.idlePaints);
}

INSTANTIATE_TEST_SUITE_P(Modes, PaintTest,
                         testing::Values(PaintCase{"Preview", Preview, false, 0},
                                         PaintCase{"PreviewInError", Preview, true, 1},
                                         PaintCase{"FullScreen", FullScreen, false, 1},
                                         PaintCase{"TestWindow", TestWindow, false, 1}),
                         [](const testing::TestParamInfo<PaintCase>& info) { return std::string(info.param.name); });

TEST_F(MessagesTest, TheWindowProcedureTurnsAnExceptionIntoOne) {
    SaverRig rig;
    ASSERT_EQ(rig.Open(TestWindow), ResultOk);
    // The saver throws when this message reaches it. The message must go through SendMessageA,
    // because the guard is in the window procedure and a direct call to HandleWindowMessage would
    // bypass it.
    rig.saver.throwingMessage = WM_APP + 7;
    // The answer 1 marks the caught exception, since the default procedure answers 0 to an
    // application message, as the next message shows.
    EXPECT_EQ(SendMessageA(rig.saver.mainWindow, WM_APP + 7, 0, 0), 1);
    // The window goes on serving messages, through the default procedure.
    EXPECT_EQ(SendMessageA(rig.saver.mainWindow, WM_APP + 8, 0, 0), 0);
}

}  // namespace
