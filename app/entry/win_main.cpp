// The program entry of Velmaris.scr.
#include <windows.h>

#include "app/win_derud_screensaver.h"
#include "host/run_mode.h"
#include "platform/win_startup_steps.h"
#include "platform/win_system_library.h"
#include "scene/win_resources.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Before anything loads a library: none may come from the folder the saver
    // was started from.
    RestrictLibrarySearch();
    MarkStartupStep("entry");
    CDerudScreensaver saver;
    saver.BeginDirect3DAhead();
    // The pictures decode on other threads while Direct3D starts, which takes longer.
    const RunMode mode = saver.ReadCommandLine();
    if (mode == FullScreen || mode == TestWindow || mode == Preview) PrefetchSceneData();
    const ResultCode r = saver.Prepare(instance);
    if (FAILED(r)) {
        saver.ShowResultMessage(r);
        return 0;
    }
    return saver.Execute();
}
