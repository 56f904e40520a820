// A host with an application that writes down every hook call, for the tests of
// the enumeration and the display units. It opens the host's protected steps to
// the tests and lets them make the application refuse what it is offered.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/win_screensaver.h"
#include "tests/host/support/win_host_access.h"

namespace hostd {

class RecordingSaver final : public HostAccess<CD3DScreensaver> {
public:
    using CD3DScreensaver::ConfirmWindowedFormat;
    using CD3DScreensaver::DeleteAdapterRecords;
    using CD3DScreensaver::FindPreferredAdapter;
    using CD3DScreensaver::MakeUnitCurrent;
    using CD3DScreensaver::PickDepthFormat;
    using CD3DScreensaver::ReleaseUnits;
    using CD3DScreensaver::ScanAdapters;
    using CD3DScreensaver::ScanMonitors;
    using CD3DScreensaver::SetUpFullScreenUnit;
    using CD3DScreensaver::SetUpUnits;
    using CD3DScreensaver::SetUpWindowedUnit;
    using CD3DScreensaver::StepDownMode;

    ~RecordingSaver() = default;

    // Hook calls in order: "SelectUnit 0", "CreateDeviceResources", ...; the
    // per-unit hooks also name the current device's position in `devicesSeen`.
    std::vector<std::string> calls;
    std::vector<IDirect3DDevice8*> devicesSeen;

    // What the application answers; by default it accepts everything.
    std::function<ResultCode(const D3DCAPS8&, DWORD behaviour, D3DFORMAT)> accept;
    std::function<ResultCode(IDirect3DDevice8*)> onDeviceCreated;
    ResultCode createResourcesResult = ResultOk;
    ResultCode acquireResult = ResultOk;

    void SelectUnit(int unitIndex) override { calls.push_back("SelectUnit " + std::to_string(unitIndex)); }
    ResultCode AcceptDevice(const D3DCAPS8* caps, DWORD behaviour, D3DFORMAT format) override {
        return accept ? accept(*caps, behaviour, format) : ResultOk;
    }
    ResultCode OnDeviceCreated(IDirect3DDevice8* device) override {
        calls.push_back("OnDeviceCreated");
        return onDeviceCreated ? onDeviceCreated(device) : ResultOk;
    }
    ResultCode CreateDeviceResources() override {
        Note("CreateDeviceResources");
        return createResourcesResult;
    }
    ResultCode AcquireVolatileResources() override {
        Note("AcquireVolatileResources");
        return acquireResult;
    }
    ResultCode ReleaseVolatileResources() override {
        Note("ReleaseVolatileResources");
        return ResultOk;
    }
    ResultCode DestroyDeviceResources() override {
        Note("DestroyDeviceResources");
        return ResultOk;
    }
    void DescribeDevices() override {
        calls.push_back("DescribeDevices");
        CD3DScreensaver::DescribeDevices();
    }

private:
    void Note(const char* hook) {
        calls.push_back(hook);
        devicesSeen.push_back(unitDevice);
    }
};

}  // namespace hostd
