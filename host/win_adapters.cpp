// The adapter table: what every Direct3D adapter can draw this saver with.
#include <new>

#include "host/win_screensaver.h"

// Tries the values in the order BehaviourCandidates gives them and keeps the first that
// AcceptDevice passes. When none passes, *behaviour keeps its old value.
bool CD3DScreensaver::ChooseBehaviour(const D3DCAPS8& caps, D3DFORMAT format, DWORD* behaviour) {
    DWORD candidates[MaxBehaviourCandidates];
    const int count = BehaviourCandidates((caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0,
                                          (caps.DevCaps & D3DDEVCAPS_PUREDEVICE) != 0, candidates);
    for (int i = 0; i < count; ++i) {
        if (SUCCEEDED(AcceptDevice(&caps, candidates[i], format))) {
            *behaviour = candidates[i];
            // Added only after acceptance, so AcceptDevice judges the value without this flag.
            if (options.multithreadedDevice) *behaviour |= D3DCREATE_MULTITHREADED;
            return true;
        }
    }
    return false;
}

// A format must pass two tests: the device can use it for a depth-stencil surface under this
// display format, and it can be paired with a render target of that same format. The first to pass
// both wins; on false *depthFormat is untouched.
bool CD3DScreensaver::PickDepthFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT format,
                                      D3DFORMAT* depthFormat) {
    if (!direct3D) return false;
    D3DFORMAT candidates[MaxDepthCandidates];
    const int count = DepthFormatCandidates(options.minDepthBits, options.minStencilBits, candidates);
    for (int i = 0; i < count; ++i) {
        if (SUCCEEDED(direct3D->CheckDeviceFormat(adapter, type, format, D3DUSAGE_DEPTHSTENCIL,
                                                  D3DRTYPE_SURFACE, candidates[i])) &&
            SUCCEEDED(direct3D->CheckDepthStencilMatch(adapter, type, format, format, candidates[i]))) {
            *depthFormat = candidates[i];
            return true;
        }
    }
    return false;
}

// Run this after ScanMonitors, which sets every adapterIndex to -1 and would wipe the links made
// here. Records are appended at adapterCount, which DeleteAdapterRecords puts back to 0.
ResultCode CD3DScreensaver::ScanAdapters() {
    if (!direct3D) return ResultDirect3DUnavailable;

    D3DDEVTYPE types[MaxDeviceTypes] = {D3DDEVTYPE_HAL, D3DDEVTYPE_SW, D3DDEVTYPE_REF};
    // The reference rasterizer stands last in the list, so a count of 2 leaves it out.
    const int typeCount = options.allowReferenceRasterizer ? 3 : 2;

    // Adapters beyond the table are not drawn on.
    for (UINT a = 0; a < direct3D->GetAdapterCount() && displays.adapterCount < MaxAdapters; ++a) {
        AdapterRecord*& slot = displays.adapters[displays.adapterCount];
        // A record left from an earlier scan is used again. If allocation fails, the adapters
        // already counted stay in the table.
        if (!slot) {
            slot = new (std::nothrow) AdapterRecord();
            if (!slot) return E_OUTOFMEMORY;
        }
        AdapterRecord& r = *slot;

        r.identifier = D3DADAPTER_IDENTIFIER8{};
        direct3D->GetAdapterIdentifier(a, D3DENUM_NO_WHQL_LEVEL, &r.identifier);
        r.desktopMode = D3DDISPLAYMODE{};
        direct3D->GetAdapterDisplayMode(a, &r.desktopMode);
        r.monitorIndex = -1;
        r.deviceCount = 0;
        r.currentDeviceIndex = 0;
        r.leaveBlack = false;

        const HMONITOR h = direct3D->GetAdapterMonitor(a);
        // A monitor record without a screen has a null handle too, so a null here must not reach
        // the comparison.
        if (h) {
            for (int m = 0; m < displays.monitorCount; ++m) {
                if (displays.monitors[m].monitor == h) {
                    displays.monitors[m].adapterIndex = static_cast<int>(a);
                    r.monitorIndex = m;
                    break;
                }
            }
        }

        ModeCandidates candidates(r.desktopMode.Format);
        const UINT modeCount = direct3D->GetAdapterModeCount(a);
        for (UINT m = 0; m < modeCount; ++m) {
            D3DDISPLAYMODE mode = {};
            if (FAILED(direct3D->EnumAdapterModes(a, m, &mode))) continue;
            candidates.Offer(mode.Width, mode.Height, mode.Format);
        }
        candidates.Sort();

        for (int t = 0; t < typeCount && r.deviceCount < MaxDeviceTypes; ++t) {
            // The slot is claimed only when deviceCount goes up below. If HAL yields no modes, the
            // software device overwrites its record and becomes devices[0].
            DeviceRecord& d = r.devices[r.deviceCount];
            d.deviceType = types[t];
            d.caps = D3DCAPS8{};
            direct3D->GetDeviceCaps(a, types[t], &d.caps);
            d.modeCount = 0;
            d.currentMode = 0;
            d.canRenderWindowed = false;

            // These three arrays run parallel to candidates.formats: index f means the same format
            // in each.
            bool usable[MaxCandidateFormats] = {};
            DWORD behaviour[MaxCandidateFormats] = {};
            D3DFORMAT depth[MaxCandidateFormats] = {};
            for (int f = 0; f < candidates.formatCount; ++f) {
                const D3DFORMAT format = candidates.formats[f];
                if (FAILED(direct3D->CheckDeviceType(a, types[t], format, format, FALSE))) continue;
                // The has flags record that the type exists for some format; the usable flags
                // further down also need at least one accepted mode.
                if (types[t] == D3DDEVTYPE_HAL) r.hasHardwareType = true;
                if (types[t] == D3DDEVTYPE_SW) r.hasSoftwareType = true;
                usable[f] = ChooseBehaviour(d.caps, format, &behaviour[f]);
                // Without a depth buffer, depth[f] stays zero, which is D3DFMT_UNKNOWN.
                if (usable[f] && options.useDepthBuffer) usable[f] = PickDepthFormat(a, types[t], format, &depth[f]);
            }

            for (int c = 0; c < candidates.modeCount; ++c) {
                const CandidateMode& mode = candidates.modes[c];
                for (int f = 0; f < candidates.formatCount && d.modeCount < MaxModes; ++f) {
                    // A mode is stored only under its own format, and only if that format passed
                    // every check above. The list keeps the candidates' sorted order.
                    if (mode.format != candidates.formats[f] || !usable[f]) continue;
                    d.modes[d.modeCount++] = ModeRecord{mode.width, mode.height, mode.format, behaviour[f], depth[f]};
                }
            }
            d.currentMode = DefaultModeIndex(d.modes, d.modeCount);
            if (usable[0] && (d.caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED)) d.canRenderWindowed = true;

            if (d.modeCount > 0) {
                ++r.deviceCount;
                if (types[t] == D3DDEVTYPE_HAL) r.hardwareUsable = true;
                if (types[t] == D3DDEVTYPE_SW) r.softwareUsable = true;
            }
        }
        ++displays.adapterCount;
    }
    return ResultOk;
}

// The first monitor whose adapter has usable hardware wins at once. Otherwise the last one with a
// usable software device is returned, or -1 when there is none: with software only on monitors 0
// and 1, monitor 1's adapter is chosen.
int CD3DScreensaver::FindPreferredAdapter() {
    int softwareAdapter = -1;
    for (int m = 0; m < displays.monitorCount; ++m) {
        const int a = displays.monitors[m].adapterIndex;
        const AdapterRecord* adapter = displays.Adapter(a);
        if (!adapter) continue;
        if (adapter->hardwareUsable) return a;
        if (adapter->softwareUsable) softwareAdapter = a;
    }
    return softwareAdapter;
}

void CD3DScreensaver::DeleteAdapterRecords() {
    // Goes through the whole table, not just adapterCount, because slots can outlive the count.
    // Clearing each pointer makes the next ScanAdapters allocate again instead of writing to freed
    // memory.
    for (int i = 0; i < MaxAdapters; ++i) {
        delete displays.adapters[i];
        displays.adapters[i] = nullptr;
    }
    displays.adapterCount = 0;
}
