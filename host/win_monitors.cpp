// The monitor table: one record per display device of the desktop.
#include <cstring>

#include "host/win_monitor_api.h"
#include "host/win_screensaver.h"

namespace {

// The current settings of a display device. The primary device's name may be one
// the settings function does not know (the single-screen fallback calls it
// "DISPLAY"); then the settings of the display itself, and at worst the screen
// metrics, stand in, so the primary screen is never taken for an empty one.
bool ReadCurrentSettings(const DISPLAY_DEVICEA& device, DEVMODEA* settings) {
    memset(settings, 0, sizeof(*settings));
    settings->dmSize = sizeof(*settings);
    if (MultiMonitor::EnumDisplaySettingsA(device.DeviceName, ENUM_CURRENT_SETTINGS, settings)) return true;
    if (!(device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE)) return false;
    memset(settings, 0, sizeof(*settings));
    settings->dmSize = sizeof(*settings);
    if (MultiMonitor::EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, settings)) return true;
    settings->dmPelsWidth = static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN));
    settings->dmPelsHeight = static_cast<DWORD>(GetSystemMetrics(SM_CYSCREEN));
    return settings->dmPelsWidth > 0 && settings->dmPelsHeight > 0;
}

struct NamedMonitor {
    const char* deviceName;
    RECT rect;
    bool found;
};

BOOL CALLBACK MatchMonitorName(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    NamedMonitor* wanted = reinterpret_cast<NamedMonitor*>(data);
    MONITORINFOEXA info;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    if (!MultiMonitor::GetMonitorInfoA(monitor, &info) || strcmp(info.szDevice, wanted->deviceName) != 0)
        return TRUE;
    wanted->rect = info.rcMonitor;
    wanted->found = true;
    return FALSE;
}

// A display device on the desktop whose current settings give it no size: some
// systems answer so for every device but the primary (32-bit Wine without the X
// RandR library does). Its monitor, found by the device's name, still knows where
// it is; without it the empty rectangle at (0, 0) would be taken for a place on
// the primary screen.
bool FindMonitorRectByName(const char* deviceName, RECT* rect) {
    NamedMonitor wanted = {deviceName, {0, 0, 0, 0}, false};
    MultiMonitor::EnumDisplayMonitors(nullptr, nullptr, MatchMonitorName, reinterpret_cast<LPARAM>(&wanted));
    if (!wanted.found || IsRectEmpty(&wanted.rect)) return false;
    *rect = wanted.rect;
    return true;
}

}  // namespace

void CD3DScreensaver::ScanMonitors() {
    displays.monitorCount = 0;
    DISPLAY_DEVICEA device;
    for (DWORD i = 0; displays.monitorCount < MaxMonitors; ++i) {
        memset(&device, 0, sizeof(device));
        device.cb = sizeof(device);
        if (!MultiMonitor::EnumDisplayDevicesA(nullptr, i, &device, 0)) break;
        if (device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) continue;

        DISPLAY_DEVICEA monitor;
        memset(&monitor, 0, sizeof(monitor));
        monitor.cb = sizeof(monitor);
        const bool hasMonitor = MultiMonitor::EnumDisplayDevicesA(device.DeviceName, 0, &monitor, 0) != FALSE;

        MonitorRecord& record = displays.monitors[displays.monitorCount++];
        memset(&record, 0, sizeof(record));
        // The system's texts are zero-terminated within the same 128 characters.
        memcpy(record.adapterName, device.DeviceString, sizeof(record.adapterName));
        record.adapterName[sizeof(record.adapterName) - 1] = '\0';
        if (hasMonitor) {
            memcpy(record.monitorName, monitor.DeviceString, sizeof(record.monitorName));
            record.monitorName[sizeof(record.monitorName) - 1] = '\0';
        }
        record.adapterIndex = -1;

        if (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) {
            DEVMODEA settings;
            ReadCurrentSettings(device, &settings);
            RECT& r = record.screen;
            if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) {
                r.left = 0;
                r.top = 0;
            } else {
                r.left = settings.dmPosition.x;
                r.top = settings.dmPosition.y;
            }
            r.right = r.left + static_cast<LONG>(settings.dmPelsWidth);
            r.bottom = r.top + static_cast<LONG>(settings.dmPelsHeight);
            if (IsRectEmpty(&r)) FindMonitorRectByName(device.DeviceName, &r);
            record.monitor = MultiMonitor::MonitorFromRect(&r, MONITOR_DEFAULTTONULL);
        }
    }
}
