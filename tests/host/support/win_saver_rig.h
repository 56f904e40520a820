// A recording saver on doubles of the monitors and of Direct3D 8, brought to the
// point where the saver loop would start: monitors scanned, windows open,
// adapters enumerated and, on request, the display units set up. The windows are
// real windows of this thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "host/win_monitor_api.h"
#include "tests/doubles/fake_d3d8.h"
#include "tests/doubles/fake_monitors.h"
#include "tests/host/support/win_recording_saver.h"

namespace hostw {

// `count` monitors side by side, `width` x `height` each, the first primary.
inline std::vector<fakes::FakeDisplayDevice> SideBySide(int count, LONG width = 800, LONG height = 600) {
    std::vector<fakes::FakeDisplayDevice> devices;
    for (int i = 0; i < count; ++i) {
        fakes::FakeDisplayDevice d;
        d.name = "\\\\.\\DISPLAY" + std::to_string(i + 1);
        d.description = "Scheda " + std::to_string(i + 1);
        d.monitorName = "Monitor " + std::to_string(i + 1);
        d.flags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (i == 0 ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
        d.rect = RECT{width * i, 0, width * (i + 1), height};
        d.work = d.rect;
        devices.push_back(d);
    }
    return devices;
}

class SaverRig {
public:
    RecordingSaver saver;
    fakes::FakeDirect3D8* direct3D = nullptr;  // owned by the saver once handed over

    ~SaverRig() {
        // Windows first, while the saver still answers their messages; owned
        // windows before their owner.
        for (int i = MaxMonitors - 1; i >= 0; --i) {
            HWND window = saver.displays.monitors[i].window;
            if (window && IsWindow(window)) DestroyWindow(window);
        }
        if (saver.mainWindow && IsWindow(saver.mainWindow)) DestroyWindow(saver.mainWindow);
        saver.ReleaseUnits();
        DrainQuit();
        ResetMonitorApi();
    }

    void InstallMonitors(std::vector<fakes::FakeDisplayDevice> devices) {
        fakes::InstallFakeDisplays(std::move(devices));
        static MonitorFunctions table;
        table = fakes::FakeMonitorTable();
        SetMonitorFunctionsForTesting(&table);
    }

    // Monitors, windows and a Direct3D double with one typical adapter per monitor.
    // Returns the result of OpenWindows.
    ResultCode Open(RunMode mode, std::vector<fakes::FakeDisplayDevice> devices = SideBySide(1)) {
        const size_t monitorCount = devices.size();
        InstallMonitors(std::move(devices));
        saver.runMode = mode;
        saver.ScanMonitors();
        const ResultCode opened = saver.OpenWindows();
        std::vector<fakes::FakeAdapter> adapters;
        for (size_t i = 0; i < monitorCount; ++i)
            adapters.push_back(fakes::TypicalAdapter(("Adattatore " + std::to_string(i + 1)).c_str(),
                                                     fakes::FakeMonitorHandle(i)));
        direct3D = new fakes::FakeDirect3D8(adapters);
        direct3D->log = saver.log;
        saver.direct3D = direct3D;
        saver.ScanAdapters();
        return opened;
    }

    // Open, then the display units as the saver loop would set them up.
    void Start(RunMode mode, std::vector<fakes::FakeDisplayDevice> devices = SideBySide(1)) {
        Open(mode, std::move(devices));
        saver.SetUpUnits();
        saver.log->Clear();
    }

    fakes::FakeDevice8* Device(int unit) const {
        return static_cast<fakes::FakeDevice8*>(saver.displays.units[unit].device);
    }
};

}  // namespace hostw
