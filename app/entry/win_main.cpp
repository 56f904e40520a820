// The program entry of Velmaris.scr.
#include <windows.h>
#include <commctrl.h>

#include "app/win_derud_screensaver.h"
#include "platform/win_system_library.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Before anything loads a library: none may come from the folder the saver
    // was started from.
    RestrictLibrarySearch();
    CDerudScreensaver saver;
    InitCommonControls();
    const ResultCode r = saver.Prepare(instance);
    if (FAILED(r)) {
        saver.ShowResultMessage(r);
        return 0;
    }
    return saver.Execute();
}
