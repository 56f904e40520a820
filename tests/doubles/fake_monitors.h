// A test double of the system's monitors: display devices with or without a
// monitor, attached to the desktop or not, mirroring or not, at given positions.
// Table() gives the host's monitor-function table answering from them; install
// it with SetMonitorFunctionsForTesting(&table).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "host/win_monitor_api.h"

namespace fakes {

struct FakeDisplayDevice {
    std::string name;         // DeviceName, e.g. "\\\\.\\DISPLAY1"
    std::string description;  // DeviceString: the adapter's name
    DWORD flags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
    std::string monitorName;  // the first monitor's DeviceString; empty: no monitor
    RECT rect = {0, 0, 1024, 768};  // virtual-screen position and size
    RECT work = {0, 0, 1024, 728};
    // The current settings succeed with position (0, 0) and no size, as 32-bit Wine
    // answers for a second monitor when it lacks the X RandR library.
    bool settingsWithoutSize = false;
};

// Replaces the devices the table answers from (process-wide).
void InstallFakeDisplays(std::vector<FakeDisplayDevice> devices);
MonitorFunctions FakeMonitorTable();
// The handle of the i-th installed device; null for a device not on the desktop.
HMONITOR FakeMonitorHandle(size_t deviceIndex);

}  // namespace fakes
