/*
 * Answers questions about the desktop's monitors, either through function pointers found in USER32
 * or through local fallbacks that describe a single screen. The wrappers in MultiMonitor first
 * make sure LoadMonitorApi has run, which does its lookup once and remembers the outcome. All but
 * EnumDisplaySettingsA then choose by haveTable, so their answers come from one source at a time.
 * The display settings have a table entry of their own that is filled in either way.
 */
#include "host/win_monitor_api.h"

#include <cstring>

#include "host/win_screensaver.h"

namespace {

bool looked = false;     // LoadMonitorApi has run (or a test set the table)
bool haveTable = false;  // the table answers; otherwise the fallbacks do
MonitorFunctions table = {};

template <class F>
bool Find(HMODULE module, const char* name, F* function) {
    *function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return *function != nullptr;
}

bool UseTable() {
    LoadMonitorApi();
    return haveTable;
}

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

HMONITOR FallbackMonitorFromRect(LPCRECT rect, DWORD flags) {
    // With either default flag the primary screen is the answer wherever the rectangle lies, so a
    // null one is accepted here.
    if (flags & (MONITOR_DEFAULTTOPRIMARY | MONITOR_DEFAULTTONEAREST)) return PrimaryMonitorHandle;
    if (!rect) return nullptr;
    // Right and bottom edges are exclusive. On a 1024 x 768 screen a rectangle with left 1023 can
    // still hit, one with left 1024 misses, and the empty one at (0, 0) misses because its right
    // is 0.
    if (rect->right > 0 && rect->bottom > 0 && rect->left < ScreenWidth() && rect->top < ScreenHeight())
        return PrimaryMonitorHandle;
    return nullptr;
}

HMONITOR FallbackMonitorFromWindow(HWND window, DWORD flags) {
    if (flags & (MONITOR_DEFAULTTOPRIMARY | MONITOR_DEFAULTTONEAREST)) return PrimaryMonitorHandle;
    RECT rect;
    // A minimized window's own rectangle does not tell where it will reappear, so its restored
    // position is tested instead.
    if (IsIconic(window)) {
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof(placement);
        if (!GetWindowPlacement(window, &placement)) return nullptr;
        rect = placement.rcNormalPosition;
    } else if (!GetWindowRect(window, &rect)) {
        return nullptr;
    }
    return FallbackMonitorFromRect(&rect, flags);
}

BOOL FallbackGetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info) {
    if (monitor != PrimaryMonitorHandle || !info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
    RECT work;
    // Asked before anything is written, so a failure leaves the caller's structure as it was.
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return FALSE;
    SetRect(&info->rcMonitor, 0, 0, ScreenWidth(), ScreenHeight());
    info->rcWork = work;
    info->dwFlags = MONITORINFOF_PRIMARY;
    // The name field exists only in the larger structure; cbSize tells which one the caller
    // passed.
    if (info->cbSize >= sizeof(MONITORINFOEXA)) {
        strcpy(reinterpret_cast<MONITORINFOEXA*>(info)->szDevice, "DISPLAY");
    }
    return TRUE;
}

BOOL FallbackEnumDisplayDevicesA(LPCSTR device, DWORD index, PDISPLAY_DEVICEA info, DWORD) {
    // Only index 0 with a null device succeeds, so a loop over adapters ends at index 1, and
    // asking for an adapter's monitor by name gets FALSE.
    if (device || index != 0 || !info || info->cb < sizeof(DISPLAY_DEVICEA)) return FALSE;
    strcpy(info->DeviceName, "DISPLAY");
    strcpy(info->DeviceString, "DISPLAY");
    info->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;
    return TRUE;
}

BOOL FallbackEnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC callback, LPARAM data) {
    if (!callback) return FALSE;
    RECT screen = {0, 0, ScreenWidth(), ScreenHeight()};
    RECT shown = screen;
    // A clip rectangle that misses the screen is still a success, just without a callback.
    if (clip && !IntersectRect(&shown, &screen, clip)) return TRUE;
    callback(PrimaryMonitorHandle, dc, &shown, data);
    return TRUE;
}

}  // namespace

static_assert(sizeof(MONITORINFO) == 40 && sizeof(MONITORINFOEXA) == 72, "monitor info sizes");
static_assert(sizeof(DISPLAY_DEVICEA) == 424 && sizeof(DEVMODEA) == 156, "display device sizes");

bool LookUpMonitorFunctions(HMODULE user32, MonitorFunctions* f) {
    // The chain stops at the first missing function, leaving later entries untouched and earlier
    // ones filled; the block below clears both kinds.
    const bool all = user32 && Find(user32, "GetSystemMetrics", &f->getSystemMetrics) &&
                     Find(user32, "MonitorFromWindow", &f->monitorFromWindow) &&
                     Find(user32, "MonitorFromRect", &f->monitorFromRect) &&
                     Find(user32, "MonitorFromPoint", &f->monitorFromPoint) &&
                     Find(user32, "EnumDisplayMonitors", &f->enumDisplayMonitors) &&
                     Find(user32, "GetMonitorInfoA", &f->getMonitorInfoA) &&
                     Find(user32, "EnumDisplayDevicesA", &f->enumDisplayDevicesA);
    if (!all) {
        // Half a set is no set: the fallbacks answer for all of them.
        f->getSystemMetrics = nullptr;
        f->monitorFromWindow = nullptr;
        f->monitorFromRect = nullptr;
        f->monitorFromPoint = nullptr;
        f->enumDisplayMonitors = nullptr;
        f->getMonitorInfoA = nullptr;
        f->enumDisplayDevicesA = nullptr;
    }
    // Set whether or not the seven were found, because EnumDisplaySettingsA uses this entry
    // without asking haveTable.
    f->enumDisplaySettingsA = ::EnumDisplaySettingsA;
    return all;
}

bool LoadMonitorApi() {
    if (!looked) {
        // Set before the result is known, so a failed lookup is not repeated on each call.
        looked = true;
        haveTable = LookUpMonitorFunctions(GetModuleHandleA("USER32"), &table);
    }
    return haveTable;
}

void SetMonitorFunctionsForTesting(const MonitorFunctions* functions) {
    // Marks the lookup as done; otherwise the next wrapper call would overwrite the table given
    // here.
    looked = true;
    haveTable = functions != nullptr;
    if (functions) {
        table = *functions;
    } else {
        table = MonitorFunctions{};
        table.enumDisplaySettingsA = ::EnumDisplaySettingsA;
    }
}

void ResetMonitorApi() {
    looked = false;
    haveTable = false;
    table = MonitorFunctions{};
}

namespace MultiMonitor {

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
    return UseTable() ? table.monitorFromRect(rect, flags) : FallbackMonitorFromRect(rect, flags);
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
    return UseTable() ? table.monitorFromWindow(window, flags) : FallbackMonitorFromWindow(window, flags);
}

BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info) {
    return UseTable() ? table.getMonitorInfoA(monitor, info) : FallbackGetMonitorInfoA(monitor, info);
}

BOOL EnumDisplayDevicesA(LPCSTR device, DWORD index, PDISPLAY_DEVICEA info, DWORD flags) {
    return UseTable() ? table.enumDisplayDevicesA(device, index, info, flags)
                      : FallbackEnumDisplayDevicesA(device, index, info, flags);
}

BOOL EnumDisplaySettingsA(LPCSTR device, DWORD mode, DEVMODEA* settings) {
    // Called only to have the table filled; its result does not matter here.
    LoadMonitorApi();
    return table.enumDisplaySettingsA ? table.enumDisplaySettingsA(device, mode, settings)
                                      : ::EnumDisplaySettingsA(device, mode, settings);
}

BOOL EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC callback, LPARAM data) {
    return UseTable() ? table.enumDisplayMonitors(dc, clip, callback, data)
                      : FallbackEnumDisplayMonitors(dc, clip, callback, data);
}

}  // namespace MultiMonitor
