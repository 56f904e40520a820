// A saver application for the host's Windows tests: it writes every hook the host
// calls into a call log (the Direct3D doubles' log, when given, so that hooks and
// device calls appear in one order), answers with configurable results, and makes
// the host's own operations callable.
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
    using CD3DScreensaver::EndSaver;
    using CD3DScreensaver::OpenWindows;
    using CD3DScreensaver::PreparePassword;
    using CD3DScreensaver::ReleaseUnits;
    using CD3DScreensaver::RenderFrame;
    using CD3DScreensaver::RequestEnd;
    using CD3DScreensaver::RunPasswordChange;
    using CD3DScreensaver::RunPasswordFlow;
    using CD3DScreensaver::RunSaverLoop;
    using CD3DScreensaver::ScanAdapters;
    using CD3DScreensaver::ScanMonitors;
    using CD3DScreensaver::SetUpUnits;
    using CD3DScreensaver::WaitForPreviewDelay;

    std::shared_ptr<fakes::CallLog> log = std::make_shared<fakes::CallLog>();

    ResultCode startSceneResult = ResultOk;
    ResultCode createResult = ResultOk;
    ResultCode acquireResult = ResultOk;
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
    ResultCode CreateDeviceResources() override { return Note("CreateDeviceResources", createResult); }
    ResultCode AcquireVolatileResources() override { return Note("AcquireVolatileResources", acquireResult); }
    ResultCode AdvanceFrame() override { return Note("AdvanceFrame", ResultOk); }
    ResultCode DrawFrame() override {
        Note("DrawFrame", ResultOk);
        if (onDrawFrame) onDrawFrame();
        return ResultOk;
    }
    ResultCode ReleaseVolatileResources() override { return Note("ReleaseVolatileResources", ResultOk); }
    ResultCode DestroyDeviceResources() override { return Note("DestroyDeviceResources", ResultOk); }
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

    // The hooks only (no Direct3D calls), in order.
    std::vector<std::string> Hooks() const {
        std::vector<std::string> hooks;
        for (const std::string& e : log->Entries())
            if (e.find('.') == std::string::npos && !IsQuery(e)) hooks.push_back(e);
        return hooks;
    }
    // Hooks and device calls in order, without the back-buffer queries every
    // MakeUnitCurrent makes and without the Direct3D object's queries.
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        for (const std::string& e : log->Entries())
            if (e.find(".GetBackBuffer") == std::string::npos && !IsQuery(e)) events.push_back(e);
        return events;
    }
    int HookCount(const std::string& hook) const { return log->Count(hook); }

private:
    ResultCode Note(const char* hook, ResultCode result) {
        log->Add(hook);
        return result;
    }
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
