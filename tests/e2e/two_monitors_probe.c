/* What the system reports about its monitors, and a bare Direct3D 8 program on every
 * adapter, to tell the saver's faults from the platform's on a desk with two screens.
 *
 *   two_monitors_probe monitors
 *       one line per display device: "device NAME flags 0xF settings OK x,y WxH"
 *       (OK 1 when EnumDisplaySettingsA with ENUM_CURRENT_SETTINGS succeeded), one per
 *       monitor: "monitor NAME l,t,r,b primary P", one per Direct3D 8 adapter:
 *       "adapter I monitor NAME mode WxH"
 *   two_monitors_probe d3d SECONDS full|windowed [vb|novb [first|monitor|primary]]
 *       one window per monitor over its rectangle and one device per adapter, full
 *       screen or windowed, each cleared to its own colour (adapter 0 red, 1 green,
 *       2 blue) and presented every 10 ms for SECONDS or until a key or a click;
 *       with "vb" every device also creates a default-pool dynamic vertex buffer of
 *       the sea's size and locks it every frame. An adapter that reports no display
 *       mode is given its first mode ("first", as the saver would) or its monitor's
 *       size in X8R8G8B8 ("monitor"); "primary" makes a device for the first
 *       monitor only (the windows stay on all). Prints what every call gave and
 *       "end" once everything is released; exit code 0.
 *   two_monitors_probe tabs HANDLE ID
 *       the tab control ID in dialog HANDLE (decimal): "N tabs, selected S"
 */
#include <windows.h>
#include <commctrl.h>
#include <d3d8.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef IDirect3D8*(WINAPI* CreateFunction)(UINT);

enum { MaxUnits = 4 };

struct Unit {
    HMONITOR monitor;
    RECT rect;
    HWND window;
    IDirect3DDevice8* device;
    IDirect3DVertexBuffer8* buffer;
};

static struct Unit units[MaxUnits];
static int unitCount;
static int ending;

static BOOL CALLBACK ListMonitor(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM param) {
    MONITORINFOEXA info;
    (void)dc;
    (void)rect;
    (void)param;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoA(monitor, (LPMONITORINFO)&info)) {
        printf("monitor ? GetMonitorInfoA failed\n");
        return TRUE;
    }
    printf("monitor %s %ld,%ld,%ld,%ld primary %d\n", info.szDevice, info.rcMonitor.left, info.rcMonitor.top,
           info.rcMonitor.right, info.rcMonitor.bottom, (info.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0);
    return TRUE;
}

static IDirect3D8* OpenDirect3D(void) {
    HMODULE module = LoadLibraryA("d3d8.dll");
    CreateFunction create;
    if (!module) return NULL;
    create = (CreateFunction)(void (*)(void))GetProcAddress(module, "Direct3DCreate8");
    return create ? create(D3D_SDK_VERSION) : NULL;
}

static int Monitors(void) {
    DISPLAY_DEVICEA device;
    DWORD i;
    IDirect3D8* d3d;
    for (i = 0;; ++i) {
        DEVMODEA settings;
        BOOL ok;
        memset(&device, 0, sizeof(device));
        device.cb = sizeof(device);
        if (!EnumDisplayDevicesA(NULL, i, &device, 0)) break;
        memset(&settings, 0, sizeof(settings));
        settings.dmSize = sizeof(settings);
        ok = EnumDisplaySettingsA(device.DeviceName, ENUM_CURRENT_SETTINGS, &settings);
        printf("device %s flags 0x%lx settings %d %ld,%ld %lux%lu\n", device.DeviceName,
               (unsigned long)device.StateFlags, ok ? 1 : 0, settings.dmPosition.x, settings.dmPosition.y,
               (unsigned long)settings.dmPelsWidth, (unsigned long)settings.dmPelsHeight);
    }
    EnumDisplayMonitors(NULL, NULL, ListMonitor, 0);
    d3d = OpenDirect3D();
    if (!d3d) {
        printf("no Direct3D 8\n");
        return 0;
    }
    for (i = 0; i < IDirect3D8_GetAdapterCount(d3d); ++i) {
        MONITORINFOEXA info;
        D3DDISPLAYMODE mode;
        memset(&info, 0, sizeof(info));
        info.cbSize = sizeof(info);
        memset(&mode, 0, sizeof(mode));
        GetMonitorInfoA(IDirect3D8_GetAdapterMonitor(d3d, i), (LPMONITORINFO)&info);
        IDirect3D8_GetAdapterDisplayMode(d3d, i, &mode);
        printf("adapter %lu monitor %s mode %ux%u\n", (unsigned long)i, info.szDevice, mode.Width, mode.Height);
    }
    IDirect3D8_Release(d3d);
    return 0;
}

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN: ending = 1; return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

static BOOL CALLBACK AddUnit(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM param) {
    (void)dc;
    (void)param;
    if (unitCount >= MaxUnits) return FALSE;
    units[unitCount].monitor = monitor;
    units[unitCount].rect = *rect;
    ++unitCount;
    return TRUE;
}

/* The sea's dynamic buffer at quality 10: 97 x 97 vertices of 24 bytes. */
static const UINT SeaBufferBytes = 97 * 97 * 24;

static int Draw(int seconds, int fullScreen, int withBuffer, int sizeMode) {
    static const D3DCOLOR colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    IDirect3D8* d3d = OpenDirect3D();
    WNDCLASSA windowClass;
    HWND focus = NULL;
    DWORD start;
    int i, frames = 0, lockFailures = 0;
    if (!d3d) {
        printf("no Direct3D 8\n");
        return 1;
    }
    memset(&windowClass, 0, sizeof(windowClass));
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    windowClass.lpszClassName = "TwoMonitorsProbe";
    RegisterClassA(&windowClass);
    EnumDisplayMonitors(NULL, NULL, AddUnit, 0);
    for (i = 0; i < unitCount; ++i) {
        const RECT* r = &units[i].rect;
        units[i].window = CreateWindowExA(WS_EX_TOPMOST, "TwoMonitorsProbe", "two monitors probe", WS_POPUP | WS_VISIBLE,
                                          r->left, r->top, r->right - r->left, r->bottom - r->top, focus, NULL,
                                          windowClass.hInstance, NULL);
        if (!focus) focus = units[i].window;
        printf("window %d %ld,%ld,%ld,%ld\n", i, r->left, r->top, r->right, r->bottom);
    }
    for (i = 0; i < unitCount; ++i) {
        UINT a;
        HRESULT hr = E_FAIL;
        for (a = 0; a < IDirect3D8_GetAdapterCount(d3d) && (sizeMode != 2 || i == 0); ++a) {
            D3DPRESENT_PARAMETERS p;
            D3DDISPLAYMODE mode;
            if (IDirect3D8_GetAdapterMonitor(d3d, a) != units[i].monitor) continue;
            IDirect3D8_GetAdapterDisplayMode(d3d, a, &mode);
            if (mode.Width == 0 || mode.Height == 0) {
                /* An adapter that does not know its own mode: first of the adapter's
                 * modes, or with "monitor", the size of its monitor. */
                if (sizeMode == 1) {
                    mode.Width = (UINT)(units[i].rect.right - units[i].rect.left);
                    mode.Height = (UINT)(units[i].rect.bottom - units[i].rect.top);
                    mode.Format = D3DFMT_X8R8G8B8;
                } else {
                    IDirect3D8_EnumAdapterModes(d3d, a, 0, &mode);
                }
                printf("adapter %u has no mode: trying %ux%u format %d\n", a, mode.Width, mode.Height, (int)mode.Format);
            }
            memset(&p, 0, sizeof(p));
            p.BackBufferWidth = fullScreen ? mode.Width : 0;
            p.BackBufferHeight = fullScreen ? mode.Height : 0;
            p.BackBufferFormat = mode.Format;
            p.BackBufferCount = 1;
            p.SwapEffect = fullScreen ? D3DSWAPEFFECT_FLIP : D3DSWAPEFFECT_DISCARD;
            p.hDeviceWindow = units[i].window;
            p.Windowed = !fullScreen;
            p.EnableAutoDepthStencil = TRUE;
            p.AutoDepthStencilFormat = D3DFMT_D16;
            p.FullScreen_PresentationInterval = fullScreen ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_DEFAULT;
            hr = IDirect3D8_CreateDevice(d3d, a, D3DDEVTYPE_HAL, focus, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p,
                                         &units[i].device);
            printf("device %d adapter %u %s: 0x%08lx\n", i, a, fullScreen ? "full" : "windowed", (unsigned long)hr);
            break;
        }
        if (FAILED(hr)) units[i].device = NULL;
        if (units[i].device && withBuffer) {
            hr = IDirect3DDevice8_CreateVertexBuffer(units[i].device, SeaBufferBytes,
                                                     D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x52, D3DPOOL_DEFAULT,
                                                     &units[i].buffer);
            printf("buffer %d: 0x%08lx\n", i, (unsigned long)hr);
            if (FAILED(hr)) units[i].buffer = NULL;
        }
    }
    start = GetTickCount();
    while (!ending && GetTickCount() - start < (DWORD)seconds * 1000) {
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(10);
        for (i = 0; i < unitCount; ++i) {
            IDirect3DDevice8* d = units[i].device;
            if (!d) continue;
            if (units[i].buffer) {
                BYTE* data = NULL;
                if (SUCCEEDED(IDirect3DVertexBuffer8_Lock(units[i].buffer, 0, 0, &data, D3DLOCK_DISCARD)) && data) {
                    memset(data, 0, SeaBufferBytes);
                    IDirect3DVertexBuffer8_Unlock(units[i].buffer);
                } else {
                    ++lockFailures;
                }
            }
            IDirect3DDevice8_Clear(d, 0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colours[i & 3], 1.0f, 0);
            if (SUCCEEDED(IDirect3DDevice8_BeginScene(d))) IDirect3DDevice8_EndScene(d);
        }
        for (i = 0; i < unitCount; ++i) {
            if (units[i].device) IDirect3DDevice8_Present(units[i].device, NULL, NULL, NULL, NULL);
        }
        ++frames;
    }
    printf("frames %d lock failures %d ended by %s\n", frames, lockFailures, ending ? "input" : "time");
    fflush(stdout);
    for (i = 0; i < unitCount; ++i) {
        if (units[i].buffer) IDirect3DVertexBuffer8_Release(units[i].buffer);
        if (units[i].device) printf("release %d: %lu\n", i, (unsigned long)IDirect3DDevice8_Release(units[i].device));
        fflush(stdout);
    }
    IDirect3D8_Release(d3d);
    for (i = 0; i < unitCount; ++i) DestroyWindow(units[i].window);
    printf("end\n");
    return 0;
}

static int Tabs(HWND dialog, int id) {
    HWND tabs = GetDlgItem(dialog, id);
    if (!tabs) {
        printf("no control %d\n", id);
        return 1;
    }
    printf("%ld tabs, selected %ld\n", (long)SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0),
           (long)SendMessageA(tabs, TCM_GETCURSEL, 0, 0));
    return 0;
}

int main(int argc, char** argv) {
    setvbuf(stdout, NULL, _IONBF, 0);
    if (argc >= 2 && strcmp(argv[1], "monitors") == 0) return Monitors();
    if (argc >= 4 && strcmp(argv[1], "tabs") == 0)
        return Tabs((HWND)(ULONG_PTR)strtoul(argv[2], NULL, 10), atoi(argv[3]));
    if (argc >= 4 && strcmp(argv[1], "d3d") == 0)
        return Draw(atoi(argv[2]), strcmp(argv[3], "full") == 0, argc >= 5 && strcmp(argv[4], "vb") == 0,
                    argc < 6 ? 0 : strcmp(argv[5], "monitor") == 0 ? 1 : strcmp(argv[5], "primary") == 0 ? 2 : 0);
    fprintf(stderr, "usage: two_monitors_probe monitors | d3d SECONDS full|windowed [vb|novb [first|monitor|primary]] | tabs HANDLE ID\n");
    return 2;
}
