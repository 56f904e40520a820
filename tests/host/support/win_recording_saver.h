// A saver application for the host's Windows tests: it writes every hook the host
// calls into a call log (the Direct3D doubles' log, when given, so that hooks and
// device calls appear in one order), answers with configurable results (and can
// refuse what enumeration and device creation offer), and makes the host's own
// operations callable.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/win_screensaver.h"
#include "tests/host/support/win_host_access.h"
#include "tests/doubles/fake_d3d8.h"

namespace hostw {

class RecordingSaver : public HostAccess<CD3DScreensaver> {
public:
    RecordingSaver() { instance = GetModuleHandleA(nullptr); }
    ~RecordingSaver() = default;

    using CD3DScreensaver::AnimateErrorBoxes;
    using CD3DScreensaver::ConfirmWindowedFormat;
    using CD3DScreensaver::DeleteAdapterRecords;
    using CD3DScreensaver::EndSaver;
    using CD3DScreensaver::FindPreferredAdapter;
    using CD3DScreensaver::MakeUnitCurrent;
    using CD3DScreensaver::OpenWindows;
    using CD3DScreensaver::PickDepthFormat;
    using CD3DScreensaver::PreparePassword;
    using CD3DScreensaver::ReleaseUnits;
    using CD3DScreensaver::RenderFrame;
    using CD3DScreensaver::RequestEnd;
    using CD3DScreensaver::RunPasswordChange;
    using CD3DScreensaver::RunPasswordFlow;
    using CD3DScreensaver::RunSaverLoop;
    using CD3DScreensaver::ScanAdapters;
    using CD3DScreensaver::ScanMonitors;
    using CD3DScreensaver::SetUpFullScreenUnit;
    using CD3DScreensaver::SetUpUnits;
    using CD3DScreensaver::SetUpWindowedUnit;
    using CD3DScreensaver::StepDownMode;
    using CD3DScreensaver::WaitForPreviewDelay;

    std::shared_ptr<fakes::CallLog> log = std::make_shared<fakes::CallLog>();

    ResultCode startSceneResult = ResultOk;
    ResultCode createResult = ResultOk;
    ResultCode acquireResult = ResultOk;
    // What the application answers when offered a device; by default it accepts.
    std::function<ResultCode(const D3DCAPS8&, DWORD behaviour, D3DFORMAT)> accept;
    std::function<ResultCode(IDirect3DDevice8*)> onDeviceCreated;
    // The current device at each per-unit resource hook (create, acquire, release,
    // destroy), in order.
    std::vector<IDirect3DDevice8*> devicesSeen;
    // Text MessageForResult gives (the test program has no string table).
    std::string messageText = "Messaggio di prova";
    int paintCount = 0;
    // Called after the hook of the same name has been logged.
    std::function<void()> onDrawFrame;
    std::function<void(HWND)> onPaint;
    // A message that makes HandleWindowMessage throw.
    UINT throwingMessage = 0;
    // Other Wine programs sharing the prefix (tests run side by side) take the
    // foreground now and then; a test whose full-screen loop must end only on
    // its own input drops the deactivation this brings.
    bool ignoreDeactivation = false;

    ResultCode StartScene() override { return Note("StartScene", startSceneResult); }
    ResultCode AcceptDevice(const D3DCAPS8* caps, DWORD behaviour, D3DFORMAT format) override {
        return accept ? accept(*caps, behaviour, format) : ResultOk;
    }
    ResultCode OnDeviceCreated(IDirect3DDevice8* device) override {
        log->Add("OnDeviceCreated");
        return onDeviceCreated ? onDeviceCreated(device) : ResultOk;
    }
    void DescribeDevices() override {
        log->Add("DescribeDevices");
        CD3DScreensaver::DescribeDevices();
    }
    ResultCode CreateDeviceResources() override { return NoteUnit("CreateDeviceResources", createResult); }
    ResultCode AcquireVolatileResources() override { return NoteUnit("AcquireVolatileResources", acquireResult); }
    ResultCode AdvanceFrame() override { return Note("AdvanceFrame", ResultOk); }
    ResultCode DrawFrame() override {
        Note("DrawFrame", ResultOk);
        if (onDrawFrame) onDrawFrame();
        return ResultOk;
    }
    ResultCode ReleaseVolatileResources() override { return NoteUnit("ReleaseVolatileResources", ResultOk); }
    ResultCode DestroyDeviceResources() override { return NoteUnit("DestroyDeviceResources", ResultOk); }
    ResultCode ShutdownScene() override { return Note("ShutdownScene", ResultOk); }
    void SelectUnit(int unit) override { log->Add("SelectUnit " + std::to_string(unit)); }
    bool MessageForResult(ResultCode code, char* buffer, int size) override {
        snprintf(buffer, size, "%s", messageText.c_str());
        return code != ResultGenericFailure;
    }
    void PaintIdleWindow(HWND window, HDC dc) override {
        ++paintCount;
        if (onPaint) onPaint(window);
        CD3DScreensaver::PaintIdleWindow(window, dc);
    }
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (throwingMessage && message == throwingMessage) throw std::runtime_error("test");
        if (ignoreDeactivation && message == WM_ACTIVATEAPP && !wParam) return 0;
        return CD3DScreensaver::HandleWindowMessage(window, message, wParam, lParam);
    }

    // Every hook (no Direct3D calls), in order: "SelectUnit 0", "OnDeviceCreated",
    // "CreateDeviceResources", "DescribeDevices", ...
    std::vector<std::string> Calls() const {
        std::vector<std::string> hooks;
        for (const std::string& e : log->Entries())
            if (e.find('.') == std::string::npos && !IsQuery(e)) hooks.push_back(e);
        return hooks;
    }
    // The hooks of the scene's life and of the frame, in order: Calls() without the
    // set-up notices OnDeviceCreated and DescribeDevices.
    std::vector<std::string> Hooks() const {
        std::vector<std::string> hooks;
        for (const std::string& e : Calls())
            if (!IsSetUpNotice(e)) hooks.push_back(e);
        return hooks;
    }
    // Hooks and device calls in order, without the back-buffer queries every
    // MakeUnitCurrent makes, the Direct3D object's queries and the set-up notices.
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        for (const std::string& e : log->Entries())
            if (e.find(".GetBackBuffer") == std::string::npos && !IsQuery(e) && !IsSetUpNotice(e))
                events.push_back(e);
        return events;
    }
    int HookCount(const std::string& hook) const { return log->Count(hook); }

private:
    ResultCode Note(const char* hook, ResultCode result) {
        log->Add(hook);
        return result;
    }
    ResultCode NoteUnit(const char* hook, ResultCode result) {
        devicesSeen.push_back(unitDevice);
        return Note(hook, result);
    }
    static bool IsSetUpNotice(const std::string& e) { return e == "OnDeviceCreated" || e == "DescribeDevices"; }
    // Calls on the Direct3D object itself are logged without a prefix.
    static bool IsQuery(const std::string& e) {
        static const char* const objectCalls[] = {
            "GetAdapterCount",  "GetAdapterIdentifier", "GetAdapterModeCount", "EnumAdapterModes",
            "GetAdapterDisplayMode", "CheckDeviceType", "CheckDeviceFormat",  "CheckDepthStencilMatch",
            "GetDeviceCaps",    "GetAdapterMonitor",    "CreateDevice",        "CheckDeviceMultiSampleType",
            "RegisterSoftwareDevice"};
        for (const char* c : objectCalls)
            if (e == c) return true;
        return false;
    }
};

// Takes a pending quit message of this thread; true when there was one. Other
// messages stay (a paint message would never leave an undispatched queue).
inline bool DrainQuit() {
    MSG message;
    bool quit = false;
    while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) quit = true;
    return quit;
}

}  // namespace hostw
