/* A small Win32 helper for the end-to-end checks, run under Wine next to the
 * program under test.
 *
 *   wintool list              every window: handle, parent, class, text,
 *                             window rectangle, client rectangle in screen
 *                             coordinates, style, extended style, visibility
 *   wintool close HANDLE      posts WM_CLOSE to the window
 *   wintool cursor            "shown" or "hidden": the cursor of the
 *                             foreground window's thread
 *
 * Handles are decimal. One window per line, fields separated by tabs. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void PrintWindowLine(HWND window) {
    char className[128] = "";
    char text[256] = "";
    RECT rect = {0, 0, 0, 0};
    RECT client = {0, 0, 0, 0};
    POINT origin = {0, 0};
    GetClassNameA(window, className, sizeof(className));
    GetWindowTextA(window, text, sizeof(text));
    GetWindowRect(window, &rect);
    GetClientRect(window, &client);
    ClientToScreen(window, &origin);
    printf("%lu\t%lu\t%s\t%s\t%ld,%ld,%ld,%ld\t%ld,%ld,%ld,%ld\t0x%08lx\t0x%08lx\t%d\n",
           (unsigned long)(ULONG_PTR)window, (unsigned long)(ULONG_PTR)GetParent(window), className, text,
           rect.left, rect.top, rect.right, rect.bottom, origin.x, origin.y, origin.x + client.right,
           origin.y + client.bottom, (unsigned long)GetWindowLongA(window, GWL_STYLE),
           (unsigned long)GetWindowLongA(window, GWL_EXSTYLE), IsWindowVisible(window) ? 1 : 0);
}

static BOOL CALLBACK ChildCallback(HWND window, LPARAM unused) {
    (void)unused;
    PrintWindowLine(window);
    return TRUE;
}

static BOOL CALLBACK TopCallback(HWND window, LPARAM unused) {
    (void)unused;
    PrintWindowLine(window);
    EnumChildWindows(window, ChildCallback, 0);
    return TRUE;
}

int main(int argc, char** argv) {
    if (argc >= 2 && strcmp(argv[1], "list") == 0) {
        EnumWindows(TopCallback, 0);
        return 0;
    }
    if (argc >= 3 && strcmp(argv[1], "close") == 0) {
        HWND window = (HWND)(ULONG_PTR)strtoul(argv[2], NULL, 10);
        return PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    if (argc >= 2 && strcmp(argv[1], "cursor") == 0) {
        CURSORINFO info;
        memset(&info, 0, sizeof(info));
        info.cbSize = sizeof(info);
        if (!GetCursorInfo(&info)) return 1;
        printf("%s\n", (info.flags & CURSOR_SHOWING) && info.hCursor ? "shown" : "hidden");
        return 0;
    }
    fprintf(stderr, "usage: wintool list | close HANDLE | cursor\n");
    return 2;
}
