/*
 * Answers Win32 monitor and display queries from an installed list of made-up devices.
 * InstallFakeDisplays replaces the list, and FakeMonitorTable returns the function pointers that
 * read it. Handles are computed from list positions, so they mean something only for the list in
 * place when they were obtained. Window and point lookups both reduce to the rectangle lookup.
 */
#include "tests/doubles/fake_monitors.h"

#include <cstring>

namespace fakes {

namespace {

// The Win32 signatures have no parameter for the fake's own state, so the functions share this
// list.
std::vector<FakeDisplayDevice> displays;

bool OnDesktop(const FakeDisplayDevice& d) { return (d.flags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) != 0; }

// Rebuilds each device's handle and compares. Devices off the desktop have a null handle, so
// without the null test a null query would match one of them.
int IndexOf(HMONITOR monitor) {
    for (size_t i = 0; i < displays.size(); ++i) {
        if (FakeMonitorHandle(i) == monitor && monitor) return static_cast<int>(i);
    }
    return -1;
}

HMONITOR Primary() {
    for (size_t i = 0; i < displays.size(); ++i) {
        if (OnDesktop(displays[i]) && (displays[i].flags & DISPLAY_DEVICE_PRIMARY_DEVICE)) return FakeMonitorHandle(i);
    }
    return nullptr;
}

HMONITOR WINAPI FromRect(LPCRECT rect, DWORD flags) {
    HMONITOR best = nullptr;
    LONG bestArea = 0;
    for (size_t i = 0; rect && i < displays.size(); ++i) {
        RECT overlap;
        if (!OnDesktop(displays[i]) || !IntersectRect(&overlap, rect, &displays[i].rect)) continue;
        const LONG area = (overlap.right - overlap.left) * (overlap.bottom - overlap.top);
        // The largest overlap wins, and a tie keeps the earlier device. With monitors spanning x 0
        // to 1920 and 1920 to 3840, a rectangle from 1800 to 2100, 100 high, scores 12000 and
        // 18000, so the second is chosen.
        if (area > bestArea) {
            bestArea = area;
            best = FakeMonitorHandle(i);
        }
    }
    // Nearest is answered with the primary, with no distance measured. With neither flag, a
    // rectangle that touches no monitor gives null.
    if (!best && (flags & (MONITOR_DEFAULTTOPRIMARY | MONITOR_DEFAULTTONEAREST))) best = Primary();
    return best;
}

HMONITOR WINAPI FromWindow(HWND window, DWORD flags) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) return nullptr;
    return FromRect(&rect, flags);
}

HMONITOR WINAPI FromPoint(POINT point, DWORD flags) {
    // An empty rectangle intersects nothing, so the point becomes one pixel. Right and bottom
    // edges are exclusive, so x = 1920 belongs to the monitor that starts there.
    const RECT rect = {point.x, point.y, point.x + 1, point.y + 1};
    return FromRect(&rect, flags);
}

BOOL WINAPI EnumMonitors(HDC, LPCRECT, MONITORENUMPROC callback, LPARAM data) {
    for (size_t i = 0; i < displays.size(); ++i) {
        if (!OnDesktop(displays[i])) continue;
        // The callback receives a writable pointer, so it gets a copy and cannot alter the
        // installed list.
        RECT r = displays[i].rect;
        if (!callback(FakeMonitorHandle(i), nullptr, &r, data)) break;
    }
    return TRUE;
}

BOOL WINAPI MonitorInfo(HMONITOR monitor, LPMONITORINFO info) {
    const int i = IndexOf(monitor);
    if (i < 0 || !info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
    info->rcMonitor = displays[i].rect;
    info->rcWork = displays[i].work;
    info->dwFlags = (displays[i].flags & DISPLAY_DEVICE_PRIMARY_DEVICE) ? MONITORINFOF_PRIMARY : 0;
    // cbSize, set by the caller, tells which structure was passed. The extended one begins with
    // the plain one, so the cast is valid and the name is written only when there is room.
    if (info->cbSize >= sizeof(MONITORINFOEXA)) {
        MONITORINFOEXA* ex = reinterpret_cast<MONITORINFOEXA*>(info);
        strncpy(ex->szDevice, displays[i].name.c_str(), sizeof(ex->szDevice) - 1);
        ex->szDevice[sizeof(ex->szDevice) - 1] = '\0';
    }
    return TRUE;
}

// Cuts long text to fit; strncpy adds no terminator when the text fills the field, so the last
// byte is set by hand.
void Put(char* field, size_t size, const std::string& text) {
    strncpy(field, text.c_str(), size - 1);
    field[size - 1] = '\0';
}

BOOL WINAPI DisplayDevices(LPCSTR device, DWORD index, PDISPLAY_DEVICEA info, DWORD) {
    if (!info || info->cb < sizeof(DISPLAY_DEVICEA)) return FALSE;
    // A null device name lists the adapters, including those off the desktop. A given name lists
    // that adapter's monitors, of which there is at most one, at index 0.
    if (!device) {
        if (index >= displays.size()) return FALSE;
        const FakeDisplayDevice& d = displays[index];
        Put(info->DeviceName, sizeof(info->DeviceName), d.name);
        Put(info->DeviceString, sizeof(info->DeviceString), d.description);
        info->StateFlags = d.flags;
        return TRUE;
    }
    for (const FakeDisplayDevice& d : displays) {
        if (d.name != device) continue;
        if (index != 0 || d.monitorName.empty()) return FALSE;
        Put(info->DeviceName, sizeof(info->DeviceName), d.name + "\\Monitor0");
        Put(info->DeviceString, sizeof(info->DeviceString), d.monitorName);
        info->StateFlags = DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED;
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI DisplaySettings(LPCSTR device, DWORD mode, DEVMODEA* settings) {
    if (!device || !settings || mode != ENUM_CURRENT_SETTINGS) return FALSE;
    for (const FakeDisplayDevice& d : displays) {
        if (d.name != device || !OnDesktop(d)) continue;
        // Reports success and flags size and position as present, yet leaves those members as the
        // caller passed them.
        if (d.settingsWithoutSize) {
            settings->dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_POSITION;
            return TRUE;
        }
        // A rectangle from x 1920 to 3840 gives width 1920 at position 1920.
        settings->dmPelsWidth = static_cast<DWORD>(d.rect.right - d.rect.left);
        settings->dmPelsHeight = static_cast<DWORD>(d.rect.bottom - d.rect.top);
        settings->dmPosition.x = d.rect.left;
        settings->dmPosition.y = d.rect.top;
        settings->dmBitsPerPel = 32;
        settings->dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_POSITION | DM_BITSPERPEL;
        return TRUE;
    }
    return FALSE;
}

}  // namespace

void InstallFakeDisplays(std::vector<FakeDisplayDevice> devices) { displays = std::move(devices); }

HMONITOR FakeMonitorHandle(size_t deviceIndex) {
    if (deviceIndex >= displays.size() || !OnDesktop(displays[deviceIndex])) return nullptr;
    // The nonzero base keeps the handle of device 0 from being null; device 2 gets 0x7002.
    return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x7000 + deviceIndex));
}

MonitorFunctions FakeMonitorTable() {
    MonitorFunctions f;
    // This entry is the real system call, so its answers do not follow the installed list.
    f.getSystemMetrics = ::GetSystemMetrics;
    f.monitorFromWindow = FromWindow;
    f.monitorFromRect = FromRect;
    f.monitorFromPoint = FromPoint;
    f.enumDisplayMonitors = EnumMonitors;
    f.getMonitorInfoA = MonitorInfo;
    f.enumDisplayDevicesA = DisplayDevices;
    f.enumDisplaySettingsA = DisplaySettings;
    return f;
}

}  // namespace fakes
