// The program entry of Velmaris.scr.
#include <windows.h>
#include <commctrl.h>

#include "app/win_derud_screensaver.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    CDerudScreensaver saver;
    InitCommonControls();
    const ResultCode r = saver.Prepare(instance);
    if (FAILED(r)) {
        saver.ShowResultMessage(r);
        return 0;
    }
    return saver.Execute();
}
