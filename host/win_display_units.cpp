// Display units: one device per drawing target, its mode, its creation with the
// fall-back to smaller modes, and the order in which the application is called.
#include <cstdio>
#include <cstring>

#include "host/win_monitor_api.h"
#include "host/win_screen_settings.h"
#include "host/win_screensaver.h"

namespace {

// The adapter's device records' types and windowed capability, for the device choice.
int ChooseDevice(const AdapterRecord& r, bool windowed, bool allowReference) {
    // The arrays keep the order of the adapter's records, so the chosen index can be used directly
    // on r.devices.
    D3DDEVTYPE types[MaxDeviceTypes];
    bool windowedOk[MaxDeviceTypes];
    const int count = r.deviceCount < MaxDeviceTypes ? r.deviceCount : MaxDeviceTypes;
    for (int i = 0; i < count; ++i) {
        types[i] = r.devices[i].deviceType;
        windowedOk[i] = r.devices[i].canRenderWindowed;
    }
    return ChooseDeviceRecord(types, windowedOk, count, windowed, r.disableHardware, allowReference);
}

}  // namespace

// Creates the drawing units, fits the windows to their monitors, joins the drawn screens into
// renderRect, and lets the application load its resources last. Full-screen mode tries one unit
// per eligible monitor, while the other modes use a single unit in the main window. Failures are
// reported through SetErrorState; the return value is ResultOk either way.
ResultCode CD3DScreensaver::SetUpUnits() {
    if (runMode == FullScreen) {
        singleWindow = false;
        if (options.singleScreen) {
            // All adapters are blacked out first and the preferred one is then released, so at
            // most one is drawn on.
            for (int a = 0; a < displays.adapterCount; ++a) {
                if (displays.adapters[a]) displays.adapters[a]->leaveBlack = true;
            }
            const int a = FindPreferredAdapter();
            if (a < 0) {
                SetErrorState(ResultNoUsableAdapter);
            } else {
                displays.adapters[a]->leaveBlack = false;
            }
        }
        for (int m = 0; m < displays.monitorCount; ++m) {
            AdapterRecord* r = displays.Adapter(displays.monitors[m].adapterIndex);
            if (!r) continue;
            // With hardware disabled, no software device and no reference device allowed, nothing
            // is left to draw with, so the screen stays black.
            if (r->disableHardware && !r->softwareUsable && !options.allowReferenceRasterizer) r->leaveBlack = true;
            if (r->leaveBlack || r->deviceCount < 1 || displays.unitCount >= MaxDisplayUnits) continue;
            r->window = displays.monitors[m].window;
            // The count goes up before the set-up call because that call rejects an index at or
            // above unitCount. On failure the slot is cleared and the count taken back, which
            // keeps the units in use without gaps.
            const int u = displays.unitCount++;
            displays.units[u] = DisplayUnit{};
            displays.units[u].adapterIndex = displays.monitors[m].adapterIndex;
            if (FAILED(SetUpFullScreenUnit(u))) {
                displays.units[u] = DisplayUnit{};
                --displays.unitCount;
                SetErrorState(ResultDeviceCreationFailed);
            }
        }
    } else {
        singleWindow = true;
        GetClientRect(mainWindow, &renderRect);
        targetRect = renderRect;
        const int a = FindPreferredAdapter();
        if (a < 0) {
            SetErrorState(ResultDeviceCreationFailed);
        } else {
            displays.adapters[a]->window = mainWindow;
        }
        // An error already raised, such as the missing adapter above, skips device creation.
        if (!error.mode && a >= 0) {
            const int u = displays.unitCount++;
            displays.units[u] = DisplayUnit{};
            displays.units[u].adapterIndex = a;
            if (FAILED(SetUpWindowedUnit(u))) {
                displays.units[u] = DisplayUnit{};
                --displays.unitCount;
                SetErrorState(runMode == Preview ? ResultPreviewUnavailable : ResultDeviceCreationFailed);
            }
        }
    }

    for (int m = 0; m < displays.monitorCount; ++m) {
        MONITORINFO info = {};
        info.cbSize = sizeof(info);
        MonitorRecord& monitor = displays.monitors[m];
        // Read after the devices exist, since a full-screen device can change the display mode and
        // with it the monitor's rectangle. If the query fails, the earlier rectangle stays.
        if (MultiMonitor::GetMonitorInfoA(monitor.monitor, &info)) monitor.screen = info.rcMonitor;
        if (runMode == FullScreen && displays.monitors[m].window) {
            const RECT& s = displays.monitors[m].screen;
            SetWindowPos(displays.monitors[m].window, HWND_TOPMOST, s.left, s.top, s.right - s.left, s.bottom - s.top,
                         SWP_NOACTIVATE);
        }
    }

    if (runMode == FullScreen) {
        for (int u = 0; u < displays.unitCount; ++u) {
            const int m = displays.units[u].monitorIndex;
            if (m < 0 || m >= displays.monitorCount) continue;
            RECT joined;
            // Grows renderRect to enclose each screen that has a unit: screens spanning 0 to 1024
            // and 1024 to 2048 across join into 0 to 2048.
            UnionRect(&joined, &renderRect, &displays.monitors[m].screen);
            renderRect = joined;
        }
    }

    if (!error.mode) {
        // Runs after the units and renderRect are settled, so the application's set-up code sees
        // the final layout.
        for (int u = 0; u < displays.unitCount; ++u) CreateUnitResources(u);
        DescribeDevices();
    }

    // Moves counted while windows and modes were changing must not help to end the saver.
    mouseMoveCount = 0;
    return ResultOk;
}

// Picks a device and a mode, then tries to create the device, stepping down through the modes
// until one works or none is left. The unit must already be counted in unitCount and carry its
// adapterIndex.
ResultCode CD3DScreensaver::SetUpFullScreenUnit(int unitIndex) {
    if (unitIndex < 0 || unitIndex >= displays.unitCount) return E_FAIL;
    DisplayUnit& unit = displays.units[unitIndex];
    AdapterRecord* r = displays.Adapter(unit.adapterIndex);
    if (!r || r->deviceCount < 1 || !direct3D) return E_FAIL;

    const int chosen = ChooseDevice(*r, false, options.allowReferenceRasterizer);
    if (chosen < 0) return ResultNoSuitableDeviceType;
    r->currentDeviceIndex = chosen;
    DeviceRecord& d = r->devices[chosen];
    if (d.modeCount < 1) return ResultNoSuitableDeviceType;

    int mode = -1;
    // A saved width of 0 means no stored mode. A stored mode that is no longer in the list leaves
    // `mode` negative, and the automatic choice takes over.
    if (r->savedWidth != 0) mode = FindMode(d.modes, d.modeCount, r->savedWidth, r->savedHeight, r->savedFormat);
    if (mode < 0) {
        mode = AutomaticModeIndex(d.modes, d.modeCount, d.deviceType == D3DDEVTYPE_SW, r->desktopMode.Width,
                                  r->desktopMode.Height);
    }
    d.currentMode = mode;

    bool modeChanged = false;
    for (;;) {
        const ModeRecord& m = d.modes[d.currentMode];
        unit.deviceType = d.deviceType;
        unit.behaviour = m.behaviour;
        unit.monitorIndex = r->monitorIndex;

        D3DPRESENT_PARAMETERS& p = unit.presentParameters;
        // Filled afresh on each pass, because the mode differs and CreateDevice may alter the
        // structure it is given.
        p = D3DPRESENT_PARAMETERS{};
        p.BackBufferWidth = m.width;
        p.BackBufferHeight = m.height;
        p.BackBufferFormat = m.format;
        p.BackBufferCount = 1;
        p.MultiSampleType = D3DMULTISAMPLE_NONE;
        p.SwapEffect = options.fullScreenSwapEffect;
        p.hDeviceWindow = r->window;
        p.Windowed = FALSE;
        p.EnableAutoDepthStencil = options.useDepthBuffer;
        p.AutoDepthStencilFormat = m.depthStencilFormat;
        p.Flags = 0;
        p.FullScreen_RefreshRateInHz = 0;
        p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;

        // The main window is the focus window for all units, while hDeviceWindow names the
        // monitor's own window. Direct3D expects full-screen devices on several adapters to share
        // one focus window.
        ResultCode result = direct3D->CreateDevice(static_cast<UINT>(unit.adapterIndex), d.deviceType, mainWindow,
                                                   m.behaviour, &p, &unit.device);
        if (SUCCEEDED(result)) {
            result = OnDeviceCreated(unit.device);
            if (SUCCEEDED(result)) break;
            // The application can still refuse a device that was created. It must be released
            // before the next try, because the adapter cannot be held by two full-screen devices
            // at once.
            unit.device->Release();
            unit.device = nullptr;
        } else {
            unit.device = nullptr;
        }
        modeChanged = true;
        // When no further mode exists, the caller gets the result of the last attempt.
        if (!StepDownMode(&d)) return result;
    }

    // modeChanged is set by a failed attempt, so a mode that worked at once is not written back.
    if (modeChanged && registryKeyPath[0] != '\0') {
        r->savedWidth = unit.presentParameters.BackBufferWidth;
        r->savedHeight = unit.presentParameters.BackBufferHeight;
        r->savedFormat = unit.presentParameters.BackBufferFormat;
        // Kept for the next run, so the saver does not fail its way down again every
        // time it starts.
        StoreScreenMode(registryKeyPath, r->monitorIndex, *r);
    }
    return ResultOk;
}

// Moves currentMode to the next fallback. When there is none it stays as it was, and the false
// result ends the creation loop.
bool CD3DScreensaver::StepDownMode(DeviceRecord* device) {
    const int next = StepDownModeIndex(device->modes, device->modeCount, device->currentMode);
    if (next < 0) return false;
    device->currentMode = next;
    return true;
}

// Checks one back-buffer format for use in a window on the present desktop. It reads the adapter's
// currentDeviceIndex, so the caller has to choose the device first. The outputs count only on
// success: `*behaviour` may already be written when the depth check fails.
ResultCode CD3DScreensaver::ConfirmWindowedFormat(UINT adapter, D3DFORMAT backBufferFormat, DWORD* behaviour,
                                                  D3DFORMAT* depthFormat) {
    AdapterRecord* r = displays.Adapter(static_cast<int>(adapter));
    if (!r || !direct3D || r->currentDeviceIndex < 0 || r->currentDeviceIndex >= r->deviceCount) return E_FAIL;
    const DeviceRecord& d = r->devices[r->currentDeviceIndex];

    const ResultCode check =
        direct3D->CheckDeviceType(adapter, d.deviceType, r->desktopMode.Format, backBufferFormat, TRUE);
    if (FAILED(check)) return check;
    if (!ChooseBehaviour(d.caps, backBufferFormat, behaviour)) return E_FAIL;
    *depthFormat = D3DFMT_UNKNOWN;
    if (options.useDepthBuffer && !PickDepthFormat(adapter, d.deviceType, backBufferFormat, depthFormat))
        return E_FAIL;
    return ResultOk;
}

ResultCode CD3DScreensaver::SetUpWindowedUnit(int unitIndex) {
    if (unitIndex < 0 || unitIndex >= displays.unitCount) return E_FAIL;
    DisplayUnit& unit = displays.units[unitIndex];
    AdapterRecord* r = displays.Adapter(unit.adapterIndex);
    if (!r || !direct3D) return E_FAIL;

    const int chosen = ChooseDevice(*r, true, options.allowReferenceRasterizer);
    if (chosen < 0) return ResultNoSuitableDeviceType;
    // Must be set before the format loop, as ConfirmWindowedFormat looks up the device through
    // this index.
    r->currentDeviceIndex = chosen;
    const DeviceRecord& d = r->devices[chosen];

    // The desktop's own format is tried first, then two 32-bit formats and two 16-bit ones; the
    // first confirmed format wins.
    const D3DFORMAT tries[] = {r->desktopMode.Format, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A1R5G5B5,
                               D3DFMT_R5G6B5};
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD behaviour = 0;
    D3DFORMAT depth = D3DFMT_UNKNOWN;
    bool confirmed = false;
    for (const D3DFORMAT f : tries) {
        if (SUCCEEDED(ConfirmWindowedFormat(static_cast<UINT>(unit.adapterIndex), f, &behaviour, &depth))) {
            format = f;
            confirmed = true;
            break;
        }
    }
    if (!confirmed) return E_FAIL;

    unit.deviceType = d.deviceType;
    unit.behaviour = behaviour;
    unit.monitorIndex = r->monitorIndex;

    D3DPRESENT_PARAMETERS& p = unit.presentParameters;
    p = D3DPRESENT_PARAMETERS{};
    // A zero size makes Direct3D take the dimensions from the device window's client area.
    p.BackBufferWidth = 0;
    p.BackBufferHeight = 0;
    p.BackBufferFormat = format;
    p.BackBufferCount = 1;
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    p.SwapEffect = options.windowedSwapEffect;
    p.hDeviceWindow = r->window;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = options.useDepthBuffer;
    p.AutoDepthStencilFormat = depth;
    p.Flags = 0;
    p.FullScreen_RefreshRateInHz = 0;
    p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;

    const ResultCode result = direct3D->CreateDevice(static_cast<UINT>(unit.adapterIndex), d.deviceType, mainWindow,
                                                     behaviour, &p, &unit.device);
    if (FAILED(result)) unit.device = nullptr;
    // A window has no list of smaller modes to fall back on, so a failure goes straight to the
    // caller.
    return result;
}

// Copies one unit's device, rectangle, back-buffer description and texts into the members shared
// by all units. It has to run before application code that works on a particular unit. An index
// out of range changes nothing.
void CD3DScreensaver::MakeUnitCurrent(int unitIndex) {
    if (unitIndex < 0 || unitIndex >= displays.unitCount) return;
    DisplayUnit& unit = displays.units[unitIndex];
    unitDevice = unit.device;
    // With a single window, targetRect keeps the client rectangle set in SetUpUnits.
    if (!singleWindow && unit.monitorIndex >= 0 && unit.monitorIndex < displays.monitorCount)
        targetRect = displays.monitors[unit.monitorIndex].screen;
    if (unit.device) {
        IDirect3DSurface8* backBuffer = nullptr;
        if (SUCCEEDED(unit.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer) {
            backBuffer->GetDesc(&backBufferDesc);
            // GetBackBuffer adds a reference; without this release the surface would stay held
            // after its description was read.
            backBuffer->Release();
        }
    }
    memcpy(deviceText, unit.deviceText, sizeof(deviceText));
    memcpy(frameText, unit.frameText, sizeof(frameText));
    SelectUnit(unitIndex);
}

// Runs the application's two set-up steps for one unit, the device resources before the volatile
// ones. Each flag is set after its step succeeds, so if the second step fails, ReleaseUnitDevice
// still destroys what the first one made.
void CD3DScreensaver::CreateUnitResources(int unitIndex) {
    MakeUnitCurrent(unitIndex);
    DisplayUnit& unit = displays.units[unitIndex];
    if (FAILED(CreateDeviceResources())) {
        SetErrorState(ResultSceneSetupFailed);
        return;
    }
    unit.deviceResourcesCreated = true;
    if (FAILED(AcquireVolatileResources())) {
        SetErrorState(ResultSceneSetupFailed);
        return;
    }
    unit.volatileResourcesHeld = true;
}

// Undoes the set-up in reverse order: volatile resources, device resources, then the device they
// belong to. The unit is made current first so that the application's release code finds the right
// device. Clearing each flag and pointer keeps a repeated call from releasing twice.
void CD3DScreensaver::ReleaseUnitDevice(int unitIndex) {
    MakeUnitCurrent(unitIndex);
    DisplayUnit& unit = displays.units[unitIndex];
    if (unit.volatileResourcesHeld) {
        ReleaseVolatileResources();
        unit.volatileResourcesHeld = false;
    }
    if (unit.deviceResourcesCreated) {
        DestroyDeviceResources();
        unit.deviceResourcesCreated = false;
    }
    if (unit.device) {
        unit.device->Release();
        unit.device = nullptr;
    }
    // The shared pointer must not outlive the device just released.
    unitDevice = nullptr;
}

void CD3DScreensaver::ReleaseUnits() {
    for (int u = 0; u < displays.unitCount; ++u) ReleaseUnitDevice(u);
    // Reset after the loop, because MakeUnitCurrent ignores indices at or above unitCount and the
    // release code would then run without its unit selected.
    displays.unitCount = 0;
    if (direct3D) {
        // The Direct3D object goes last, after the devices created from it.
        direct3D->Release();
        direct3D = nullptr;
    }
}
