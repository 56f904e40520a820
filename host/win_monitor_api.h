// The multi-monitor functions of USER32, looked up at run time. On a system
// without them every wrapper answers for one primary screen of SM_CXSCREEN x
// SM_CYSCREEN pixels, whose handle is PrimaryMonitorHandle.
//
// The table is also the seam through which tests give the host two or three
// monitors: SetMonitorFunctionsForTesting replaces what LoadMonitorApi found.
#pragma once

#include <windows.h>

struct MonitorFunctions {
    int(WINAPI* getSystemMetrics)(int);
    HMONITOR(WINAPI* monitorFromWindow)(HWND, DWORD);
    HMONITOR(WINAPI* monitorFromRect)(LPCRECT, DWORD);
    HMONITOR(WINAPI* monitorFromPoint)(POINT, DWORD);
    BOOL(WINAPI* enumDisplayMonitors)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
    BOOL(WINAPI* getMonitorInfoA)(HMONITOR, LPMONITORINFO);
    BOOL(WINAPI* enumDisplayDevicesA)(LPCSTR, DWORD, PDISPLAY_DEVICEA, DWORD);
    // Not one of the looked-up seven (every system has it), but the positions of the
    // monitors come from it, so tests replace it with the others.
    BOOL(WINAPI* enumDisplaySettingsA)(LPCSTR, DWORD, DEVMODEA*);
};

// Looks the seven functions up in the loaded USER32, once per process. True when
// all were found and are used; false when the fallbacks answer.
bool LoadMonitorApi();

// Fills `functions` from `user32`; when the module is null or any one function is
// missing, clears the seven and returns false.
bool LookUpMonitorFunctions(HMODULE user32, MonitorFunctions* functions);

// Tests: a non-null table is used from now on (every entry must be set); null makes
// the fallbacks answer. ResetMonitorApi makes the next call look USER32 up again.
void SetMonitorFunctionsForTesting(const MonitorFunctions* functions);
void ResetMonitorApi();

// The wrappers, with the signatures and meanings of the Win32 functions of the same
// names, plus EnumDisplaySettingsA through the same table.
namespace MultiMonitor {
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info);
BOOL EnumDisplayDevicesA(LPCSTR device, DWORD index, PDISPLAY_DEVICEA info, DWORD flags);
BOOL EnumDisplaySettingsA(LPCSTR device, DWORD mode, DEVMODEA* settings);
// Without the multi-monitor functions: the one primary screen.
BOOL EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC callback, LPARAM data);
}  // namespace MultiMonitor
