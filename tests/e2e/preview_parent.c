/* Stands in for the display-settings window that hosts a saver's preview.
 *
 *   preview_parent SAVER LIFETIME_MS
 *
 * Opens a 320 x 240 window, starts "SAVER /p HANDLE" with the window's handle,
 * keeps the window for LIFETIME_MS while serving it, lists its child windows
 * (class, text, client size), destroys the window and waits up to 20 s for the
 * saver to end. Prints "child CLASS TEXT WIDTHxHEIGHT" for each child, then
 * "exit CODE" or "still running". Exit code 0 when the saver ended by itself. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

static BOOL CALLBACK PrintChild(HWND child, LPARAM unused) {
    char className[128] = "";
    char text[256] = "";
    RECT client;
    (void)unused;
    GetClassNameA(child, className, sizeof(className));
    GetWindowTextA(child, text, sizeof(text));
    GetClientRect(child, &client);
    printf("child %s %s %ldx%ld\n", className, text, client.right, client.bottom);
    return TRUE;
}

static void Serve(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
    }
}

int main(int argc, char** argv) {
    WNDCLASSA windowClass;
    HWND window;
    char commandLine[1024];
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    DWORD code = 0;
    DWORD lifetime;

    if (argc < 3) {
        fprintf(stderr, "usage: preview_parent SAVER LIFETIME_MS\n");
        return 2;
    }
    lifetime = (DWORD)strtoul(argv[2], NULL, 10);

    ZeroMemory(&windowClass, sizeof(windowClass));
    windowClass.lpfnWndProc = ParentProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
    windowClass.lpszClassName = "PreviewParent";
    RegisterClassA(&windowClass);
    window = CreateWindowExA(0, "PreviewParent", "Preview parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 320, 240,
                             NULL, NULL, windowClass.hInstance, NULL);
    if (!window) return 3;

    snprintf(commandLine, sizeof(commandLine), "\"%s\" /p %lu", argv[1], (unsigned long)(ULONG_PTR)window);
    ZeroMemory(&startup, sizeof(startup));
    startup.cb = sizeof(startup);
    if (!CreateProcessA(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return 4;
    printf("parent %lu\n", (unsigned long)(ULONG_PTR)window);
    fflush(stdout);

    Serve(lifetime);
    EnumChildWindows(window, PrintChild, 0);
    fflush(stdout);
    DestroyWindow(window);

    {
        const DWORD start = GetTickCount();
        while (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT && GetTickCount() - start < 20000)
            Serve(50);
    }
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        printf("still running\n");
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    GetExitCodeProcess(process.hProcess, &code);
    printf("exit %lu\n", (unsigned long)code);
    return code == 0 ? 0 : 1;
}
