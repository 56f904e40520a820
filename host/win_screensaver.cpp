// The host object: construction, start-up, the run sequence and the default
// bodies of the application's hooks.
#include "host/win_screensaver.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>

#include "platform/win_startup_steps.h"
#include "platform/win_system_library.h"

namespace {

// Set by the constructor and cleared by the destructor, so TheScreensaver returns null before a
// host exists and after it is gone. A second host built while the first lives takes the pointer
// over.
CD3DScreensaver* theScreensaver = nullptr;

// The SDK version number Direct3D 8 programs pass to Direct3DCreate8.
constexpr UINT Direct3DSdkVersion = 220;

}  // namespace

Direct3DAhead::~Direct3DAhead() {
    // Take with a null creator joins a worker still running but makes nothing new. The join has to
    // happen before the thread member is destroyed, because destroying a joinable std::thread ends
    // the process.
    if (IDirect3D8* unused = Take(nullptr)) unused->Release();
}

void Direct3DAhead::Start(Direct3DCreator creator) {
    if (started) return;
    // Set before the thread is tried, so a failed thread start is not repeated by the second call
    // from Prepare.
    started = true;
    try {
        // The worker writes `made` through `this` without a lock. That holds because Take reads
        // `made` only after the join, and because the object cannot be copied away from under the
        // thread.
        worker = std::thread([this, creator] {
            MarkStartupStep("Direct3D begun ahead");
            made = creator(Direct3DSdkVersion);
            MarkStartupStep("Direct3D made ahead");
        });
    } catch (const std::exception&) {
        // No thread: Take makes it on the caller's.
    }
}

// Ownership passes to the caller, who must release the object. If the worker ran and its creator
// gave null, that null is the answer; `creator` is not tried again here.
IDirect3D8* Direct3DAhead::Take(Direct3DCreator creator) {
    if (worker.joinable()) {
        worker.join();
        IDirect3D8* result = made;
        // Cleared so that the object handed out is no longer held here as well.
        made = nullptr;
        return result;
    }
    return creator ? creator(Direct3DSdkVersion) : nullptr;
}

CD3DScreensaver* TheScreensaver() { return theScreensaver; }

IDirect3D8* WINAPI CreateSystemDirect3D(UINT sdkVersion) {
    // Kept loaded for the life of the process: the Direct3D object lives in it.
    static HMODULE d3d8 = LoadSystemLibrary("d3d8.dll");
    // The static is filled on the first call only, so a failed load is remembered and every later
    // call returns null too.
    if (!d3d8) return nullptr;
    typedef IDirect3D8*(WINAPI * CreateFunction)(UINT);
    auto create = reinterpret_cast<CreateFunction>(
        reinterpret_cast<void*>(GetProcAddress(d3d8, "Direct3DCreate8")));
    return create ? create(sdkVersion) : nullptr;
}

AdapterRecord* DisplayTables::Adapter(int a) const {
    // Both bounds count: adapterCount limits the records in use, MaxAdapters the array itself. An
    // index of -1, as a monitor without an adapter has, gives null.
    return a >= 0 && a < adapterCount && a < MaxAdapters ? adapters[a] : nullptr;
}

AdapterRecord* DisplayTables::AdapterOfMonitor(int m) const {
    if (m < 0 || m >= monitorCount || m >= MaxMonitors) return nullptr;
    return Adapter(monitors[m].adapterIndex);
}

bool DisplayTables::IsUnitWindow(HWND window) const {
    for (int i = 0; i < unitCount && i < MaxDisplayUnits; ++i) {
        const AdapterRecord* adapter = Adapter(units[i].adapterIndex);
        if (adapter && adapter->window == window) return true;
    }
    return false;
}

CD3DScreensaver::CD3DScreensaver() { theScreensaver = this; }

// The body runs before the members are destroyed, so a Direct3D object that was made ahead but
// never taken is released afterwards, by the destructor of direct3DAhead.
CD3DScreensaver::~CD3DScreensaver() {
    DeleteAdapterRecords();
    if (direct3D) {
        direct3D->Release();
        direct3D = nullptr;
    }
    // Only the host currently registered clears the pointer; an older one leaves its successor in
    // place.
    if (theScreensaver == this) theScreensaver = nullptr;
}

RunMode CD3DScreensaver::ReadCommandLine() {
    if (!commandLineRead) {
        int32_t window = 0;
        runMode = ReadRunMode(GetCommandLineA(), &window);
        // A window handle has 32 significant bits; widening through intptr_t extends the sign,
        // which gives the right handle in a 64-bit process as well.
        commandWindow = reinterpret_cast<HWND>(static_cast<intptr_t>(window));
        commandLineRead = true;
    }
    return runMode;
}

void CD3DScreensaver::BeginDirect3DAhead() {
    const RunMode mode = ReadCommandLine();
    if (mode == FullScreen || mode == TestWindow) direct3DAhead.Start(direct3DCreator);
}

// Apart from the missing clock, failures are stored with SetErrorState and the result is still
// ResultOk, so that Execute runs and can show them.
ResultCode CD3DScreensaver::Prepare(HINSTANCE moduleInstance) {
    // Affects this thread only: new threads start at normal priority, so the Direct3D worker is
    // not held back by it.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);

    instance = moduleInstance;
    // Reads the run mode; a second start of the worker does nothing.
    BeginDirect3DAhead();

    // The sea is timed by winmm's clock, which every Windows has: without it the saver
    // and the test window refuse to start. The dialogs need no clock, and the preview
    // says what is wrong in its own window, as for any other fault.
    const bool clockAvailable = SystemClockAvailable();
    // A worker may already be running at this point; the destructor of direct3DAhead waits for it
    // and releases what it made.
    if (!clockAvailable && (runMode == FullScreen || runMode == TestWindow)) return ResultGenericFailure;

    ScanMonitors();

    if (runMode == Preview || runMode == FullScreen || runMode == TestWindow) {
        const ResultCode r = OpenWindows();
        // Start-up goes on after this failure, and a later one replaces the code.
        if (FAILED(r)) SetErrorState(r);
    }
    MarkStartupStep("windows open");
    if (runMode == Preview) {
        WaitForPreviewDelay();
        MarkStartupStep("preview wait over");
    }
    if (!clockAvailable && runMode == Preview) {
        SetErrorState(ResultGenericFailure);
        return ResultOk;
    }

    // Waits for the worker in full screen and the test window. In the other modes none was
    // started, so the object is made here.
    direct3D = direct3DAhead.Take(direct3DCreator);
    MarkStartupStep("Direct3D created");
    if (!direct3D) {
        SetErrorState(ResultDirect3DUnavailable);
        return ResultOk;
    }

    ResultCode r = AfterDirect3DCreated();
    if (FAILED(r)) {
        SetErrorState(r);
        return ResultOk;
    }
    r = ScanAdapters();
    if (FAILED(r)) {
        SetErrorState(r);
        return ResultOk;
    }
    bool anyUsable = false;
    for (int i = 0; i < displays.adapterCount; ++i) {
        const AdapterRecord* adapter = displays.adapters[i];
        // One adapter usable in hardware or software is enough; empty records are skipped.
        if (adapter && (adapter->hardwareUsable || adapter->softwareUsable)) anyUsable = true;
    }
    if (!anyUsable) {
        SetErrorState(ResultNoUsableAdapter);
        return ResultOk;
    }

    MarkStartupStep("adapters scanned");
    // Reached only with a usable adapter. After the earlier returns the settings keep their
    // initial values and no sound channel is opened.
    LoadSettings();
    OpenSoundChannel();
    MarkStartupStep("settings and sound");
    return ResultOk;
}

int CD3DScreensaver::Execute() {
    switch (runMode) {
    case Configure:
        // After a failed start the dialog is replaced by the message, since the settings may not
        // have been loaded.
        if (error.mode) {
            ShowResultMessage(error.code);
        } else {
            OpenConfigDialog();
        }
        break;
    case Preview:
    case FullScreen:
    case TestWindow: {
        // An error state from Prepare is animated inside the loop; only a failure the loop
        // returns, such as one from StartScene, gets a message box here.
        const ResultCode r = RunSaverLoop();
        if (FAILED(r)) ShowResultMessage(r);
        break;
    }
    case SetPassword: RunPasswordChange(); break;
    }

    // The destructor repeats this clean-up, so direct3D is set to null to keep it from being
    // released twice.
    DeleteAdapterRecords();
    if (direct3D) {
        direct3D->Release();
        direct3D = nullptr;
    }
    return 0;
}

bool CD3DScreensaver::MessageForResult(ResultCode code, char* buffer, int bufferSize) {
    const int id = MessageIdForResult(code);
    LoadStringA(instance ? instance : GetModuleHandleA(nullptr), id, buffer, bufferSize);
    // Depends on the message number alone, not on whether the string could be loaded.
    return id != GenericMessageId;
}

ResultCode CD3DScreensaver::ShowResultMessage(ResultCode code) {
    char text[512] = "";
    MessageForResult(code, text, sizeof(text));
    MessageBoxA(mainWindow, text, title, MB_ICONERROR);
    return code;
}

void CD3DScreensaver::MeasureFrameRate(double clockSeconds) {
    float rate = 0.0f;
    // Most of the work waits for the meter: until it yields a rate, the previous rate and frame
    // texts stay.
    if (!frameRateMeter.CountFrame(clockSeconds, &rate)) return;
    framesPerSecond = rate;
    for (int i = 0; i < displays.unitCount; ++i) {
        DisplayUnit& unit = displays.units[i];
        // Zeroed so that without a Direct3D object the text gets size 0 by 0 and an unknown format
        // instead of stray values.
        D3DDISPLAYMODE mode = {};
        if (direct3D) direct3D->GetAdapterDisplayMode(unit.adapterIndex, &mode);
        D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
        const AdapterRecord* adapter = displays.Adapter(unit.adapterIndex);
        // Both indices are checked before use; if either is out of range the depth format stays
        // D3DFMT_UNKNOWN.
        if (adapter && adapter->currentDeviceIndex >= 0 && adapter->currentDeviceIndex < MaxDeviceTypes) {
            const DeviceRecord& device = adapter->devices[adapter->currentDeviceIndex];
            if (device.currentMode >= 0 && device.currentMode < MaxModes)
                depthFormat = device.modes[device.currentMode].depthStencilFormat;
        }
        FormatFrameText(unit.frameText, framesPerSecond, mode.Width, mode.Height, mode.Format,
                        options.useDepthBuffer, depthFormat);
    }
}

void CD3DScreensaver::DescribeDevices() {
    for (int i = 0; i < displays.unitCount; ++i) {
        DisplayUnit& unit = displays.units[i];
        const AdapterRecord* adapter = displays.Adapter(unit.adapterIndex);
        FormatDeviceText(unit.deviceText, unit.deviceType, unit.behaviour,
                         adapter ? adapter->identifier.Description : "");
    }
}

// The hooks an application does not override.
void CD3DScreensaver::OpenConfigDialog() {}
void CD3DScreensaver::LoadSettings() {}
void CD3DScreensaver::SelectUnit(int) {}
ResultCode CD3DScreensaver::AfterDirect3DCreated() { return ResultOk; }
// Accepting everything makes ChooseBehaviour settle on the first behaviour it offers.
ResultCode CD3DScreensaver::AcceptDevice(const D3DCAPS8*, DWORD, D3DFORMAT) { return ResultOk; }
ResultCode CD3DScreensaver::OnDeviceCreated(IDirect3DDevice8*) { return ResultOk; }
ResultCode CD3DScreensaver::StartScene() { return ResultOk; }
ResultCode CD3DScreensaver::CreateDeviceResources() { return ResultOk; }
// Must report success: after a device reset RenderFrame turns a failure here into error mode.
ResultCode CD3DScreensaver::AcquireVolatileResources() { return ResultOk; }
ResultCode CD3DScreensaver::AdvanceFrame() { return ResultOk; }
// Draws nothing, yet RenderFrame still presents the unit's back buffer.
ResultCode CD3DScreensaver::DrawFrame() { return ResultOk; }
ResultCode CD3DScreensaver::ReleaseVolatileResources() { return ResultOk; }
ResultCode CD3DScreensaver::DestroyDeviceResources() { return ResultOk; }
ResultCode CD3DScreensaver::ShutdownScene() { return ResultOk; }
