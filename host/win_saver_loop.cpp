// The saver loop and one frame over every display unit.
#include <windows.h>

#include "host/frame_reads.h"
#include "host/frame_timer.h"
#include "host/win_screensaver.h"
#include "platform/win_startup_steps.h"

ResultCode CD3DScreensaver::RunSaverLoop() {
    // No window was created (a preview without a usable parent, or no screen
    // window at all), or the preview's parent closed during the delay: nothing
    // could ever show the saver or end it, so it ends here.
    if (!mainWindow || !IsWindow(mainWindow)) return ResultOk;

    PreparePassword();
    FrameTimer(Resume);

    if (!error.mode) {
        ResultCode r = StartScene();
        if (FAILED(r)) return r;
        r = SetUpUnits();
        if (FAILED(r)) return r;
    }

    if (runMode == FullScreen) {
        BOOL wasRunning = FALSE;
        SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, &wasRunning, 0);
    }

    // Poll, never wait: an empty queue means time for the next frame.
    MSG message = {};
    while (message.message != WM_QUIT) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
            continue;
        }
        Sleep(10);
        if (error.mode) {
            AnimateErrorBoxes();
        } else {
            RenderFrame();
        }
    }
    return ResultOk;
}

void CD3DScreensaver::RenderFrame() {
    const FrameReads reads = ReadFrameClocks(ProcessFrameTimer());
    runningSeconds = reads.runningSeconds;
    runningTime = static_cast<float>(runningSeconds);
    frameTime = reads.frameTime;

    AdvanceFrame();
    MeasureFrameRate(reads.meterSeconds);

    for (int i = 0; i < displays.unitCount; ++i) {
        DisplayUnit& unit = displays.units[i];
        MakeUnitCurrent(i);
        if (!unit.device) continue;

        const HRESULT state = unit.device->TestCooperativeLevel();
        // A lost device cannot present; the monitors change picture together, so
        // none does this frame.
        if (state == D3DERR_DEVICELOST) return;
        if (state == D3DERR_DEVICENOTRESET) {
            AdapterRecord* adapter = displays.Adapter(unit.adapterIndex);
            if (singleWindow && direct3D && adapter)
                direct3D->GetAdapterDisplayMode(unit.adapterIndex, &adapter->desktopMode);
            if (unit.volatileResourcesHeld) {
                ReleaseVolatileResources();
                unit.volatileResourcesHeld = false;
            }
            // A copy: Reset may fill in the sizes, and a window's size of 0 must
            // keep meaning "the client area" for the next reset.
            D3DPRESENT_PARAMETERS parameters = unit.presentParameters;
            if (FAILED(unit.device->Reset(&parameters)) || FAILED(AcquireVolatileResources())) {
                // The code stays: the display shows what went wrong before, if anything.
                error.mode = true;
                // Without its volatile resources the unit has nothing to draw with.
                continue;
            }
            unit.volatileResourcesHeld = true;
        }
        DrawFrame();
        MarkStartupStep("first frame drawn");
    }

    for (int i = 0; i < displays.unitCount; ++i) {
        MakeUnitCurrent(i);
        if (displays.units[i].device) {
            displays.units[i].device->Present(nullptr, nullptr, nullptr, nullptr);
            MarkStartupStep("first frame presented");
        }
    }
}
