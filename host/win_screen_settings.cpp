// The per-monitor screen settings in the registry: the reverse-order flag in the
// key itself and one "Screen %d" subkey per monitor that has an adapter.
#include "host/win_screen_settings.h"

#include <cstdio>
#include <vector>

#include "host/win_registry.h"

namespace {

// WriteScreenMode stores sizeof(GUID) bytes and LoadScreenSettings hands the same field to
// ScreenValuesApply as raw bytes, so both sides must agree on the length.
static_assert(sizeof(GUID) == AdapterIdentifierSize, "an adapter identifier is a GUID");

// The subkey of monitor `monitorIndex`, created when missing; null on failure.
HKEY OpenScreenKey(HKEY key, int monitorIndex) {
    char name[32];
    // Indexes count from 0 and key names from 1: monitor 0 is kept under "Screen 1".
    snprintf(name, sizeof(name), "Screen %d", monitorIndex + 1);
    return OpenSubkey(key, name);
}

// The adapter's mode and the identifier it was chosen for.
void WriteScreenMode(HKEY screen, const AdapterRecord& adapter) {
    // A width and height of 0 with D3DFMT_UNKNOWN are written like any other mode; the settings
    // dialog sets them for its automatic entry.
    WriteNumber(screen, "Width", adapter.savedWidth);
    WriteNumber(screen, "Height", adapter.savedHeight);
    WriteNumber(screen, "Format", static_cast<DWORD>(adapter.savedFormat));
    WriteBytes(screen, "Adapter ID", REG_BINARY, &adapter.identifier.DeviceIdentifier, sizeof(GUID));
}

}  // namespace

int RenderingTextId(const AdapterRecord* adapter) {
    // Hardware wins when it may be used; hardware that is disabled or unusable falls through to
    // the software test, and a null adapter ends at 2212.
    if (adapter && adapter->hasHardwareType && !adapter->disableHardware && adapter->hardwareUsable) return 2210;
    if (adapter && adapter->hasSoftwareType && adapter->softwareUsable) return 2211;
    return 2212;
}

int RenderingHelpTextId(const MonitorRecord& monitor, const AdapterRecord* adapter) {
    if (!monitor.monitor || !adapter) return 2206;
    const AdapterRecord& r = *adapter;
    // The user's choice is tested before usability, so disabled hardware gets 2207 to 2209 even if
    // it would work. Example: hardware present, not disabled and not usable, with usable software,
    // gives 2201.
    if (r.hasHardwareType) {
        if (r.disableHardware) {
            if (r.hasSoftwareType) return r.softwareUsable ? 2207 : 2208;
            return 2209;
        }
        if (r.hardwareUsable) return 2200;
        if (r.hasSoftwareType) return r.softwareUsable ? 2201 : 2202;
        return 2203;
    }
    if (r.hasSoftwareType) return r.softwareUsable ? 2204 : 2205;
    return 2206;
}

void CD3DScreensaver::LoadScreenSettings(HKEY key) {
    // A value that is absent leaves the member as it was, here and in the reads below, so the
    // defaults must be in place before loading.
    ReadNumberInto(key, "AllScreensSame", &reverseOrder);
    for (int i = 0; i < displays.monitorCount && i < MaxMonitors; ++i) {
        AdapterRecord* driving = displays.AdapterOfMonitor(i);
        if (!driving) continue;
        AdapterRecord& adapter = *driving;
        HKEY screen = OpenScreenKey(key, i);
        if (!screen) continue;

        std::vector<uint8_t> stored;
        // The result need not be checked: a failed read empties the vector, and ScreenValuesApply
        // is then given a size of 0.
        ReadValue(screen, "Adapter ID", &stored);  // none: empty

        // Leave Black belongs to the monitor; the rest only to the adapter it was chosen for.
        ReadNumberInto(screen, "Leave Black", &adapter.leaveBlack);
        if (ScreenValuesApply(stored.data(), stored.size(),
                              reinterpret_cast<const uint8_t*>(&adapter.identifier.DeviceIdentifier))) {
            ReadNumberInto(screen, "Disable Hardware", &adapter.disableHardware);
            ReadNumberInto(screen, "Width", &adapter.savedWidth);
            ReadNumberInto(screen, "Height", &adapter.savedHeight);
            ReadNumberInto(screen, "Format", &adapter.savedFormat);
        }
        RegCloseKey(screen);
    }
}

// Writes what LoadScreenSettings reads, under the same names. A monitor without an adapter, or
// whose subkey cannot be opened, is skipped and keeps what the registry already holds.
void CD3DScreensaver::StoreScreenSettings(HKEY key) {
    WriteNumber(key, "AllScreensSame", reverseOrder);
    for (int i = 0; i < displays.monitorCount && i < MaxMonitors; ++i) {
        const AdapterRecord* driving = displays.AdapterOfMonitor(i);
        if (!driving) continue;
        const AdapterRecord& adapter = *driving;
        HKEY screen = OpenScreenKey(key, i);
        if (!screen) continue;
        WriteNumber(screen, "Leave Black", adapter.leaveBlack ? 1 : 0);
        WriteNumber(screen, "Disable Hardware", adapter.disableHardware ? 1 : 0);
        WriteScreenMode(screen, adapter);
        RegCloseKey(screen);
    }
}

// Leave Black and Disable Hardware are not written here, so the user's stored choices survive a
// change of mode.
void StoreScreenMode(const char* keyPath, int monitorIndex, const AdapterRecord& adapter) {
    HKEY key = OpenSettingsKey(keyPath);
    if (!key) return;
    if (HKEY screen = OpenScreenKey(key, monitorIndex)) {
        WriteScreenMode(screen, adapter);
        RegCloseKey(screen);
    }
    // The settings key is open from here up to its own check, so it is closed whether or not the
    // subkey could be opened.
    RegCloseKey(key);
}
