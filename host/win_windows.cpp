// The saver windows, the window procedure, and the decision when the saver ends.
#include <windows.h>

#include "host/mouse_moves.h"
#include "host/win_screensaver.h"
#include "resources/resource_ids.h"

namespace {

constexpr char SaverWindowClass[] = "D3DSaverWndClass";
constexpr UINT_PTR PreviewTimer = 1;
constexpr UINT PreviewTimerMilliseconds = 500;

// Shared by every saver window and never reset: a window that appears under a
// resting mouse must not count as a move.
MousePosition lastMousePosition = NoMousePosition;

LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CD3DScreensaver* saver = TheScreensaver();
    if (!saver) return DefWindowProcA(window, message, wParam, lParam);
    // Nothing may unwind through the system's dispatcher.
    try {
        return saver->HandleWindowMessage(window, message, wParam, lParam);
    } catch (...) {
        return 1;
    }
}

HWND CreateSaverWindow(DWORD exStyle, DWORD style, const RECT& rect, HWND parent, HINSTANCE instance,
                       const char* title, void* host) {
    return CreateWindowExA(exStyle, SaverWindowClass, title, style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, instance, host);
}

}  // namespace

// The preview and the test window draw into one window: it is the main window and
// monitor 0's, and its client area is both the render and the target rectangle.
bool CD3DScreensaver::AdoptSingleWindow(HWND window) {
    if (!window) return false;
    mainWindow = window;
    displays.monitors[0].window = window;
    GetClientRect(window, &renderRect);
    targetRect = renderRect;
    return true;
}

ResultCode CD3DScreensaver::OpenWindows() {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = SaverWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_VELMARIS));
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = SaverWindowClass;
    // Already registered (a second call in the same process) is fine.
    RegisterClassA(&windowClass);

    switch (runMode) {
    case Preview: {
        // No number on the command line, or one that names no window: nothing to
        // draw into.
        RECT rect;
        if (!commandWindow || !IsWindow(commandWindow) || !GetClientRect(commandWindow, &rect)) return E_FAIL;
        const DWORD style = WS_CHILD | WS_VISIBLE;
        AdjustWindowRect(&rect, style, FALSE);
        if (!AdoptSingleWindow(CreateSaverWindow(0, style, rect, commandWindow, instance, title, this)))
            return E_FAIL;
        break;
    }
    case FullScreen:
        mainWindow = nullptr;
        for (int i = 0; i < displays.monitorCount; ++i) {
            MonitorRecord& monitor = displays.monitors[i];
            if (!monitor.monitor) continue;
            HWND window = CreateSaverWindow(WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, monitor.screen, mainWindow,
                                            instance, title, this);
            if (!window) return E_FAIL;
            monitor.window = window;
            if (!mainWindow) mainWindow = window;
        }
        break;
    case TestWindow: {
        RECT rect = {50, 50, 650, 450};
        const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        AdjustWindowRect(&rect, style, FALSE);
        if (!AdoptSingleWindow(CreateSaverWindow(0, style, rect, nullptr, instance, title, this))) return E_FAIL;
        break;
    }
    default: break;
    }
    return mainWindow ? ResultOk : E_FAIL;
}

void CD3DScreensaver::WaitForPreviewDelay() {
    // Without a window there is no timer to wait for.
    if (!mainWindow) return;
    waitingForPreviewDelay = true;
    PostMessageA(mainWindow, WM_USER, 0, 0);
    while (waitingForPreviewDelay) {
        MSG message;
        const BOOL got = GetMessageA(&message, mainWindow, 0, 0);
        if (got == -1) {
            // The window went away while we waited (its parent closed).
            waitingForPreviewDelay = false;
            break;
        }
        if (got == 0) {
            // Leave the quit for the saver loop, which must see it too.
            PostQuitMessage(0);
            waitingForPreviewDelay = false;
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

LRESULT CD3DScreensaver::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        if (runMode == Preview || runMode == TestWindow) EndSaver();
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (runMode == Preview && !error.mode) {
            RECT client;
            GetClientRect(window, &client);
            FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        } else {
            PaintIdleWindow(window, dc);
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // Direct3D covers the whole window; erasing would only flicker.
        if (!password.checking && displays.IsUnitWindow(window)) return 1;
        break;
    case WM_ACTIVATEAPP:
        if (wParam == FALSE && runMode != TestWindow) RequestEnd();
        break;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (runMode != TestWindow) RequestEnd();
        break;
    case WM_MOUSEMOVE:
        if (runMode != TestWindow &&
            CountMouseMove(static_cast<uint32_t>(lParam), &lastMousePosition, &mouseMoveCount))
            RequestEnd();
        break;
    case WM_SETCURSOR:
        if (runMode == FullScreen && !password.checking) {
            SetCursor(nullptr);
            return 1;
        }
        break;
    case WM_SYSCOMMAND:
        if (runMode == FullScreen) {
            // The low four bits of the command are the system's own.
            switch (wParam & 0xFFF0) {
            case SC_NEXTWINDOW:
            case SC_PREVWINDOW:
            case SC_CLOSE:
            case SC_SCREENSAVE: return 0;
            default: break;
            }
        }
        break;
    case WM_TIMER:
        waitingForPreviewDelay = false;
        KillTimer(window, PreviewTimer);
        break;
    case WM_POWERBROADCAST:
        if (wParam == PBT_APMSUSPEND && !password.verify) RequestEnd();
        break;
    case WM_USER:
        SetTimer(window, PreviewTimer, PreviewTimerMilliseconds, nullptr);
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void CD3DScreensaver::RequestEnd() {
    if (runMode == TestWindow) {
        EndSaver();
        return;
    }
    // In Preview the parent decides; while the password dialog is open, input
    // belongs to it.
    if (runMode != FullScreen || password.checking) return;
    if (password.windowsFamilyPlatform && password.verify) {
        RunPasswordFlow();
        return;
    }
    EndSaver();
}

void CD3DScreensaver::EndSaver() {
    if (runMode == FullScreen) {
        BOOL wasRunning = FALSE;
        SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, &wasRunning, 0);
    }
    ReleaseUnits();
    ShutdownScene();
    if (password.module) {
        passwordSystem->ReleaseModule(password.module);
        password.module = nullptr;
        password.verify = nullptr;
    }
    PostQuitMessage(0);
}
