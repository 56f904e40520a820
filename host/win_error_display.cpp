// The error display: the message of the error state in a framed box that drifts
// across every saver window (or fills the preview), and the black of windows
// that have no device.
#include <windows.h>

#include "host/error_box.h"
#include "host/win_monitor_api.h"
#include "host/win_screensaver.h"
#include "platform/win_system_library.h"

namespace {

// One clock for the whole process: the first pass of the display gives dt 0.
ErrorStepClock errorStepClock;

RECT ToRect(const BoxRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

BoxRect ToBoxRect(const RECT& r) { return BoxRect{r.left, r.top, r.right, r.bottom}; }

// A screen rectangle in the client coordinates of `window`.
RECT ScreenRectToClient(HWND window, const RECT& screen) {
    POINT topLeft = {screen.left, screen.top};
    POINT bottomRight = {screen.right, screen.bottom};
    ScreenToClient(window, &topLeft);
    ScreenToClient(window, &bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

}  // namespace

void CD3DScreensaver::AnimateErrorBoxes() {
    // The first pass gives the screens back: every device and the Direct3D object.
    if (displays.unitCount > 0) ReleaseUnits();

    const float dt = errorStepClock.Step(SystemMilliseconds());

    if (error.text[0] == '\0') MessageForResult(error.code, error.text, sizeof(error.text));

    for (int i = 0; i < displays.monitorCount; ++i) {
        MonitorRecord& monitor = displays.monitors[i];
        if (!monitor.window) continue;
        const RECT area = runMode == FullScreen ? ScreenRectToClient(monitor.window, monitor.screen) : renderRect;
        ErrorBox& box = monitor.errorBox;

        if (box.width == 0.0f) {
            const bool fill = runMode == Preview;
            PlaceErrorBox(&box, ToBoxRect(area), fill);
            if (fill) {
                InvalidateRect(monitor.window, nullptr, FALSE);
                UpdateWindow(monitor.window);
            }
            continue;
        }
        if (runMode == Preview) continue;

        BoxRect before, after;
        if (MoveErrorBox(&box, ToBoxRect(area), dt, &before, &after)) {
            const RECT oldRect = ToRect(before);
            const RECT newRect = ToRect(after);
            InvalidateRect(monitor.window, &oldRect, FALSE);
            InvalidateRect(monitor.window, &newRect, FALSE);
            UpdateWindow(monitor.window);
        }
    }
}

void CD3DScreensaver::PaintIdleWindow(HWND window, HDC dc) {
    const HMONITOR windowMonitor = MultiMonitor::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    const MonitorRecord* monitor = nullptr;
    for (int i = 0; i < displays.monitorCount; ++i) {
        if (displays.monitors[i].monitor == windowMonitor) {
            monitor = &displays.monitors[i];
            break;
        }
    }
    if (!monitor) return;

    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT box = ToRect(ErrorBoxRect(monitor->errorBox));
    FillRect(dc, &box, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
    FrameRect(dc, &box, black);

    RECT measured = box;
    const int textHeight = DrawTextA(dc, error.text, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    RECT textRect = box;
    textRect.top = (box.top + box.bottom - textHeight) / 2;
    DrawTextA(dc, error.text, -1, &textRect, DT_WORDBREAK | DT_CENTER);

    ExcludeClipRect(dc, box.left, box.top, box.right, box.bottom);
    RECT screen = ScreenRectToClient(window, monitor->screen);
    FillRect(dc, &screen, black);
}
