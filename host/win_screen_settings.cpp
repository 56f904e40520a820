// The per-monitor screen settings in the registry: the reverse-order flag in the
// key itself and one "Screen %d" subkey per monitor that has an adapter.
#include "host/win_screen_settings.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr BYTE ZeroIdentifier[sizeof(GUID)] = {};

bool ReadDword(HKEY key, const char* name, DWORD* value) {
    DWORD stored = 0;
    DWORD size = sizeof(stored);
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&stored), &size) != ERROR_SUCCESS ||
        size != sizeof(stored))
        return false;
    *value = stored;
    return true;
}

template <typename Field>
void ReadInto(HKEY key, const char* name, Field* field) {
    DWORD stored = 0;
    if (ReadDword(key, name, &stored)) *field = static_cast<Field>(stored);
}

void ReadFlag(HKEY key, const char* name, bool* field) {
    DWORD stored = 0;
    if (ReadDword(key, name, &stored)) *field = stored != 0;
}

void WriteDword(HKEY key, const char* name, DWORD value) {
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// The subkey of monitor `monitorIndex`, created when missing; null on failure.
HKEY OpenScreenKey(HKEY key, int monitorIndex) {
    char name[32];
    snprintf(name, sizeof(name), "Screen %d", monitorIndex + 1);
    HKEY screen = nullptr;
    if (RegCreateKeyExA(key, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &screen, nullptr) !=
        ERROR_SUCCESS)
        return nullptr;
    return screen;
}

}  // namespace

int RenderingTextId(const AdapterRecord* adapter) {
    if (adapter && adapter->hasHardwareType && !adapter->disableHardware && adapter->hardwareUsable) return 2210;
    if (adapter && adapter->hasSoftwareType && adapter->softwareUsable) return 2211;
    return 2212;
}

int RenderingHelpTextId(const MonitorRecord& monitor, const AdapterRecord* adapter) {
    if (!monitor.monitor || !adapter) return 2206;
    const AdapterRecord& r = *adapter;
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
    ReadInto(key, "AllScreensSame", &reverseOrder);
    for (int i = 0; i < monitorCount && i < MaxMonitors; ++i) {
        const int a = monitors[i].adapterIndex;
        if (a < 0 || a >= MaxAdapters || !adapters[a]) continue;
        AdapterRecord& adapter = *adapters[a];
        HKEY screen = OpenScreenKey(key, i);
        if (!screen) continue;

        BYTE stored[sizeof(GUID)] = {};
        DWORD size = sizeof(stored);
        if (RegQueryValueExA(screen, "Adapter ID", nullptr, nullptr, stored, &size) != ERROR_SUCCESS ||
            size != sizeof(stored))
            memset(stored, 0, sizeof(stored));

        // Leave Black belongs to the monitor; the rest only to the adapter it was chosen for.
        ReadFlag(screen, "Leave Black", &adapter.leaveBlack);
        if (memcmp(stored, &adapter.identifier.DeviceIdentifier, sizeof(stored)) == 0 ||
            memcmp(stored, ZeroIdentifier, sizeof(stored)) == 0) {
            ReadFlag(screen, "Disable Hardware", &adapter.disableHardware);
            ReadInto(screen, "Width", &adapter.savedWidth);
            ReadInto(screen, "Height", &adapter.savedHeight);
            ReadInto(screen, "Format", &adapter.savedFormat);
        }
        RegCloseKey(screen);
    }
}

void CD3DScreensaver::StoreScreenSettings(HKEY key) {
    WriteDword(key, "AllScreensSame", reverseOrder);
    for (int i = 0; i < monitorCount && i < MaxMonitors; ++i) {
        const int a = monitors[i].adapterIndex;
        if (a < 0 || a >= MaxAdapters || !adapters[a]) continue;
        const AdapterRecord& adapter = *adapters[a];
        HKEY screen = OpenScreenKey(key, i);
        if (!screen) continue;
        WriteDword(screen, "Leave Black", adapter.leaveBlack ? 1 : 0);
        WriteDword(screen, "Disable Hardware", adapter.disableHardware ? 1 : 0);
        WriteDword(screen, "Width", adapter.savedWidth);
        WriteDword(screen, "Height", adapter.savedHeight);
        WriteDword(screen, "Format", static_cast<DWORD>(adapter.savedFormat));
        RegSetValueExA(screen, "Adapter ID", 0, REG_BINARY,
                       reinterpret_cast<const BYTE*>(&adapter.identifier.DeviceIdentifier), sizeof(GUID));
        RegCloseKey(screen);
    }
}
