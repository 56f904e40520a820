/* The floor for the saver's start-up: the least a Direct3D 8 screen saver must do
 * before its first frame, with the saver's own window styles and device parameters.
 *
 *   bare_d3d8 /s          full screen: a topmost popup over the primary monitor, a
 *                         full-screen device at the desktop's size in X8R8G8B8
 *   bare_d3d8 /t          a 600 x 400 window at (50, 50), a windowed device
 *   bare_d3d8 /p HANDLE   a child of HANDLE filling its client area, the preview's
 *                         half-second wait, then a windowed device
 *
 * Each creates Direct3D, the HAL device with hardware vertex processing and a 16-bit
 * depth buffer, clears and presents one frame, then serves its window, presenting
 * cleared frames every 10 ms as a saver does, until a key, a click, WM_CLOSE or the
 * destruction of its window (the preview's parent going away). Exit code 0, or 1
 * when Direct3D or the device cannot be had.
 *
 * It marks its steps as the saver does, as debug strings "bare start-up: STEP at MS ms"
 * (ms since the process was created), for startup_figures.sh to set side by side. */
#include <windows.h>
#include <d3d8.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef IDirect3D8*(WINAPI* CreateFunction)(UINT);

static int previewWaiting;
static int ending;

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        previewWaiting = 0;
        KillTimer(window, 1);
        return 0;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_CLOSE:
        ending = 1;
        return 0;
    case WM_DESTROY:
        ending = 1;
        PostQuitMessage(0);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

/* Milliseconds since the process was created: the creation time is the system clock's,
 * tied to the performance counter at the first mark. */
static double MillisecondsSinceCreation(void) {
    static LARGE_INTEGER frequency, anchor;
    static double anchorMs = -1.0;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (anchorMs < 0.0) {
        FILETIME created, exited, kernel, user, system;
        ULARGE_INTEGER c, s;
        QueryPerformanceFrequency(&frequency);
        GetSystemTimeAsFileTime(&system);
        anchor = now;
        anchorMs = 0.0;
        if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
            c.LowPart = created.dwLowDateTime;
            c.HighPart = created.dwHighDateTime;
            s.LowPart = system.dwLowDateTime;
            s.HighPart = system.dwHighDateTime;
            if (s.QuadPart > c.QuadPart) anchorMs = (double)(s.QuadPart - c.QuadPart) / 10000.0;
        }
    }
    return anchorMs + (double)(now.QuadPart - anchor.QuadPart) * 1000.0 / (double)frequency.QuadPart;
}

static void Mark(const char* step) {
    char line[96];
    snprintf(line, sizeof line, "bare start-up: %s at %.1f ms\n", step, MillisecondsSinceCreation());
    OutputDebugStringA(line);
}

static int Serve(void) {
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return 0;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return !ending;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE unused, LPSTR commandLine, int show) {
    char mode = 's';
    HWND parent = NULL;
    WNDCLASSA windowClass;
    HWND window;
    HMODULE d3d8;
    CreateFunction create;
    IDirect3D8* direct3D;
    IDirect3DDevice8* device = NULL;
    D3DDISPLAYMODE desktop;
    D3DPRESENT_PARAMETERS parameters;
    RECT rect;
    int presented = 0;
    const char* p = commandLine;
    (void)unused;
    (void)show;
    Mark("entry");

    while (*p == ' ' || *p == '/' || *p == '-') ++p;
    if (*p) mode = (char)(*p | 0x20);
    if (mode == 'p') {
        while (*p && *p != ' ' && *p != ':') ++p;
        parent = (HWND)(INT_PTR)strtoul(p + (*p != 0), NULL, 10);
    }

    memset(&windowClass, 0, sizeof(windowClass));
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(NULL, IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    windowClass.lpszClassName = "BareD3D8WndClass";
    RegisterClassA(&windowClass);

    if (mode == 'p') {
        GetClientRect(parent, &rect);
        window = CreateWindowExA(0, windowClass.lpszClassName, "bare", WS_CHILD | WS_VISIBLE, 0, 0,
                                 rect.right, rect.bottom, parent, NULL, instance, NULL);
    } else if (mode == 't') {
        SetRect(&rect, 50, 50, 650, 450);
        AdjustWindowRect(&rect, WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE);
        window = CreateWindowExA(0, windowClass.lpszClassName, "bare",
                                 WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, NULL, NULL, instance, NULL);
    } else {
        window = CreateWindowExA(WS_EX_TOPMOST, windowClass.lpszClassName, "bare", WS_POPUP | WS_VISIBLE, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), NULL, NULL,
                                 instance, NULL);
    }
    if (!window) return 1;
    Mark("windows open");

    if (mode == 'p') {
        MSG message;
        previewWaiting = 1;
        SetTimer(window, 1, 500, NULL);
        while (previewWaiting && GetMessageA(&message, window, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Mark("preview wait over");
    }

    d3d8 = LoadLibraryA("d3d8.dll");
    create = d3d8 ? (CreateFunction)(void*)GetProcAddress(d3d8, "Direct3DCreate8") : NULL;
    direct3D = create ? create(D3D_SDK_VERSION) : NULL;
    Mark("Direct3D created");
    if (!direct3D) return 1;
    IDirect3D8_GetAdapterDisplayMode(direct3D, D3DADAPTER_DEFAULT, &desktop);

    memset(&parameters, 0, sizeof(parameters));
    parameters.BackBufferCount = 1;
    parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    parameters.hDeviceWindow = window;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    if (mode == 's') {
        parameters.BackBufferWidth = desktop.Width;
        parameters.BackBufferHeight = desktop.Height;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = FALSE;
        parameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    } else {
        parameters.BackBufferFormat = desktop.Format;
        parameters.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
        parameters.Windowed = TRUE;
    }
    if (FAILED(IDirect3D8_CreateDevice(direct3D, D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                       D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device))) {
        IDirect3D8_Release(direct3D);
        return 1;
    }
    Mark("devices created");
    while (Serve()) {
        IDirect3DDevice8_Clear(device, 0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        IDirect3DDevice8_Present(device, NULL, NULL, NULL, NULL);
        if (!presented) Mark("first frame presented");
        presented = 1;
        Sleep(10);
    }
    IDirect3DDevice8_Release(device);
    IDirect3D8_Release(direct3D);
    return 0;
}
