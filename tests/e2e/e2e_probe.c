/* Looks at the saver from outside, as the end-to-end checks need it; run under the
 * same Wine as the saver.
 *
 *   e2e_probe wait TITLE SECONDS     waits for a visible top-level window with this
 *                                    text; prints its handle, or exits 1
 *   e2e_probe windows CLASS          every top-level window of this class: handle,
 *                                    owner, text, rectangle l,t,r,b, style, visibility
 *   e2e_probe children HANDLE        the same for the child windows of HANDLE
 *   e2e_probe list                   every window, each top-level one followed by its
 *                                    descendants: handle, parent, class, text, window
 *                                    rectangle, client rectangle in screen coordinates
 *                                    (both l,t,r,b), style, extended style, visibility
 *   e2e_probe cursor                 "shown" or "hidden": the cursor of the
 *                                    foreground window's thread
 *   e2e_probe front HANDLE SECONDS   waits until the window is the foreground window
 *                                    and has the keyboard focus inside it, so that
 *                                    keys sent now reach it
 *   e2e_probe close HANDLE           posts WM_CLOSE to the window
 *   e2e_probe gone HANDLE SECONDS    waits until the window no longer exists
 *   e2e_probe controls HANDLE [W H]  the dialog's children: id, class, text, style,
 *                                    rectangle in dialog units (x,y,w,h; "?" when no
 *                                    whole-unit rectangle maps onto the pixels, or
 *                                    without the dialog's size W x H in dialog units)
 *                                    and the centre in screen pixels
 *   e2e_probe tbpos HANDLE ID        position of trackbar ID in dialog HANDLE
 *   e2e_probe tbrange HANDLE ID      its range "MIN MAX"
 *   e2e_probe proc HANDLE            the process owning the window: "pid P private B
 *                                    pagefile F working W handles H table T gdi G
 *                                    user U"; T counts its entries in the system's
 *                                    handle table (Wine answers 0 for H)
 *   e2e_probe screensaver            "running 0|1": the system's screen-saver flag
 *   e2e_probe popup SECONDS          opens a window of its own, prints its handle and
 *                                    brings it to the front for SECONDS, as another
 *                                    program would; then destroys it
 *   e2e_probe d3dloop SECONDS        a bare Direct3D 8 program for comparison with the
 *                                    saver's long run: a 600 x 400 window cleared and
 *                                    presented every 10 ms, as the saver's loop paces
 *   e2e_probe reglink SUBKEY         makes HKCU\SUBKEY a volatile link to a key that
 *                                    cannot exist, so opening or creating it fails
 *   e2e_probe regunlink SUBKEY       removes that link
 *   e2e_probe regopen SUBKEY         0 when RegCreateKeyExA opens HKCU\SUBKEY
 *
 * Handles are decimal. */
#include <windows.h>
#include <commctrl.h>
#include <d3d8.h>
#include <psapi.h>
#include <winternl.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef LONG(WINAPI* DeleteKeyFunction)(HANDLE key);

static HWND ParseHandle(const char* text) { return (HWND)(ULONG_PTR)strtoul(text, NULL, 10); }

struct FindState {
    const char* title;
    HWND found;
};

static BOOL CALLBACK FindTitle(HWND window, LPARAM param) {
    struct FindState* state = (struct FindState*)param;
    char text[256] = "";
    GetWindowTextA(window, text, sizeof(text));
    if (IsWindowVisible(window) && strcmp(text, state->title) == 0) {
        state->found = window;
        return FALSE;
    }
    return TRUE;
}

static int Wait(const char* title, int seconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        struct FindState state = {title, NULL};
        EnumWindows(FindTitle, (LPARAM)&state);
        if (state.found) {
            printf("%lu\n", (unsigned long)(ULONG_PTR)state.found);
            return 0;
        }
        if (GetTickCount() - start > (DWORD)seconds * 1000) return 1;
        Sleep(100);
    }
}

static void PrintWindowLine(HWND window) {
    char text[256] = "";
    RECT rect;
    GetWindowTextA(window, text, sizeof(text));
    GetWindowRect(window, &rect);
    printf("%lu\t%lu\t%s\t%ld,%ld,%ld,%ld\t0x%08lx\t%d\n", (unsigned long)(ULONG_PTR)window,
           (unsigned long)(ULONG_PTR)GetWindow(window, GW_OWNER), text, rect.left, rect.top, rect.right, rect.bottom,
           (unsigned long)GetWindowLongA(window, GWL_STYLE), IsWindowVisible(window) ? 1 : 0);
}

static BOOL CALLBACK PrintOfClass(HWND window, LPARAM param) {
    char className[128] = "";
    GetClassNameA(window, className, sizeof(className));
    if (strcmp(className, (const char*)param) == 0) PrintWindowLine(window);
    return TRUE;
}

static BOOL CALLBACK PrintChildLine(HWND window, LPARAM param) {
    char className[128] = "";
    if (GetParent(window) != (HWND)param) return TRUE;
    GetClassNameA(window, className, sizeof(className));
    printf("%s\t", className);
    PrintWindowLine(window);
    return TRUE;
}

static int Front(HWND window, int seconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        GUITHREADINFO info;
        memset(&info, 0, sizeof(info));
        info.cbSize = sizeof(info);
        if (GetForegroundWindow() == window && GetGUIThreadInfo(GetWindowThreadProcessId(window, NULL), &info) &&
            info.hwndFocus && (info.hwndFocus == window || IsChild(window, info.hwndFocus)))
            return 0;
        if (GetTickCount() - start > (DWORD)seconds * 1000) return 1;
        Sleep(50);
    }
}

/* Texts on one line: line breaks and tabs written as \n and \t. */
static void Flatten(const char* in, char* out, size_t outSize) {
    size_t n = 0;
    for (; *in && n + 3 < outSize; ++in) {
        if (*in == '\r') continue;
        if (*in == '\n' || *in == '\t') {
            out[n++] = '\\';
            out[n++] = *in == '\n' ? 'n' : 't';
        } else {
            out[n++] = *in;
        }
    }
    out[n] = 0;
}

static int Gone(HWND window, int seconds) {
    const DWORD start = GetTickCount();
    while (IsWindow(window)) {
        if (GetTickCount() - start > (DWORD)seconds * 1000) return 1;
        Sleep(100);
    }
    return 0;
}

/* Dialog units from pixels. MapDialogRect does not work on another process's dialog,
 * so the base units are found from the dialog's client size and its size in dialog
 * units (from its template): the base unit for which MulDiv(size, base, 4 or 8)
 * gives the client size, as the dialog manager computed it. */
struct Units {
    HWND dialog;
    int baseX, baseY;
};

static int FindBase(LONG pixels, LONG units, int divisor) {
    for (int base = 1; base < 64; ++base)
        if (MulDiv(units, base, divisor) == pixels) return base;
    return 0;
}

static int FindUnits(LONG px, int base, int divisor, LONG* units) {
    for (LONG u = 0; u <= 2000; ++u)
        if (MulDiv(u, base, divisor) == px) {
            *units = u;
            return 1;
        }
    return 0;
}

static BOOL CALLBACK PrintControl(HWND control, LPARAM param) {
    const struct Units* units = (const struct Units*)param;
    char className[64] = "";
    char raw[256] = "";
    char text[512];
    RECT rect;
    LONG u[4];
    int exact;
    if (GetParent(control) != units->dialog) return TRUE;
    GetClassNameA(control, className, sizeof(className));
    GetWindowTextA(control, raw, sizeof(raw));
    Flatten(raw, text, sizeof(text));
    GetWindowRect(control, &rect);
    MapWindowPoints(NULL, units->dialog, (POINT*)&rect, 2);
    exact = units->baseX && units->baseY && FindUnits(rect.left, units->baseX, 4, &u[0]) &&
            FindUnits(rect.top, units->baseY, 8, &u[1]) && FindUnits(rect.right - rect.left, units->baseX, 4, &u[2]) &&
            FindUnits(rect.bottom - rect.top, units->baseY, 8, &u[3]);
    GetWindowRect(control, &rect);
    printf("%d\t%s\t%s\t0x%08lx\t", GetDlgCtrlID(control), className, text,
           (unsigned long)GetWindowLongA(control, GWL_STYLE));
    if (exact)
        printf("%ld,%ld,%ld,%ld", u[0], u[1], u[2], u[3]);
    else
        printf("?");
    printf("\t%ld,%ld\n", (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    return TRUE;
}

/* Entries of the system handle table that belong to process `pid`; -1 when unknown. */
static long CountTableHandles(DWORD pid) {
    ULONG size = 1 << 20;
    for (int attempt = 0; attempt < 6; ++attempt, size *= 2) {
        SYSTEM_HANDLE_INFORMATION* table = (SYSTEM_HANDLE_INFORMATION*)malloc(size);
        ULONG needed = 0;
        NTSTATUS status;
        if (!table) return -1;
        status = NtQuerySystemInformation(SystemHandleInformation, table, size, &needed);
        if (status == 0) {
            long count = 0;
            for (ULONG i = 0; i < table->Count; ++i)
                if (table->Handle[i].OwnerPid == pid) ++count;
            free(table);
            return count;
        }
        free(table);
        if (status != (NTSTATUS)0xC0000004L) return -1; /* STATUS_INFO_LENGTH_MISMATCH: grow */
    }
    return -1;
}

static int Proc(HWND window) {
    DWORD pid = 0;
    HANDLE process;
    PROCESS_MEMORY_COUNTERS_EX memory;
    DWORD handles = 0;
    GetWindowThreadProcessId(window, &pid);
    if (!pid) return 1;
    process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) return 1;
    memset(&memory, 0, sizeof(memory));
    memory.cb = sizeof(memory);
    if (!GetProcessMemoryInfo(process, (PROCESS_MEMORY_COUNTERS*)&memory, sizeof(memory)) ||
        !GetProcessHandleCount(process, &handles)) {
        CloseHandle(process);
        return 1;
    }
    printf("pid %lu private %lu pagefile %lu working %lu handles %lu table %ld gdi %lu user %lu\n",
           (unsigned long)pid, (unsigned long)memory.PrivateUsage, (unsigned long)memory.PagefileUsage,
           (unsigned long)memory.WorkingSetSize, (unsigned long)handles, CountTableHandles(pid),
           (unsigned long)GetGuiResources(process, GR_GDIOBJECTS), (unsigned long)GetGuiResources(process, GR_USEROBJECTS));
    CloseHandle(process);
    return 0;
}

static LRESULT CALLBACK PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

static int Popup(int seconds) {
    WNDCLASSA windowClass;
    HWND window;
    DWORD start;
    memset(&windowClass, 0, sizeof(windowClass));
    windowClass.lpfnWndProc = PopupProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "E2eProbePopup";
    RegisterClassA(&windowClass);
    window = CreateWindowExA(WS_EX_TOPMOST, "E2eProbePopup", "e2e popup", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100,
                             NULL, NULL, windowClass.hInstance, NULL);
    if (!window) return 1;
    printf("%lu\n", (unsigned long)(ULONG_PTR)window);
    fflush(stdout);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    start = GetTickCount();
    while (GetTickCount() - start < (DWORD)seconds * 1000) {
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        MsgWaitForMultipleObjects(0, NULL, FALSE, 20, QS_ALLINPUT);
    }
    DestroyWindow(window);
    return 0;
}

typedef IDirect3D8*(WINAPI* CreateFunction)(UINT);

static int D3dLoop(int seconds) {
    HMODULE library = LoadLibraryA("d3d8.dll");
    CreateFunction create = library ? (CreateFunction)(void*)GetProcAddress(library, "Direct3DCreate8") : NULL;
    IDirect3D8* direct3D = create ? create(D3D_SDK_VERSION) : NULL;
    WNDCLASSA windowClass;
    D3DPRESENT_PARAMETERS parameters;
    IDirect3DDevice8* device = NULL;
    HWND window;
    DWORD start;
    unsigned frames = 0;
    if (!direct3D) return 1;
    memset(&windowClass, 0, sizeof(windowClass));
    windowClass.lpfnWndProc = PopupProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "E2eProbeDirect3D";
    RegisterClassA(&windowClass);
    window = CreateWindowExA(0, "E2eProbeDirect3D", "e2e d3d", WS_POPUP | WS_VISIBLE, 50, 50, 600, 400, NULL, NULL,
                             windowClass.hInstance, NULL);
    memset(&parameters, 0, sizeof(parameters));
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    if (!window || FAILED(IDirect3D8_CreateDevice(direct3D, D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device))) {
        IDirect3D8_Release(direct3D);
        return 1;
    }
    start = GetTickCount();
    while (GetTickCount() - start < (DWORD)seconds * 1000) {
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(10);
        IDirect3DDevice8_Clear(device, 0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, frames & 255),
                               1.0f, 0);
        IDirect3DDevice8_BeginScene(device);
        IDirect3DDevice8_EndScene(device);
        IDirect3DDevice8_Present(device, NULL, NULL, NULL, NULL);
        ++frames;
    }
    IDirect3DDevice8_Release(device);
    IDirect3D8_Release(direct3D);
    DestroyWindow(window);
    printf("frames %u\n", frames);
    return 0;
}

static int RegLink(const char* subkey) {
    /* A target below a root that does not exist: following the link always fails. */
    static const WCHAR target[] = L"\\Registry\\NoSuchRoot\\Velmaris";
    HKEY key;
    LONG r = RegCreateKeyExA(HKEY_CURRENT_USER, subkey, 0, NULL, REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
                             KEY_ALL_ACCESS | KEY_CREATE_LINK, NULL, &key, NULL);
    if (r != ERROR_SUCCESS) {
        fprintf(stderr, "create link: %ld\n", r);
        return 1;
    }
    r = RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK, (const BYTE*)target, sizeof(target) - sizeof(WCHAR));
    RegCloseKey(key);
    if (r != ERROR_SUCCESS) {
        fprintf(stderr, "set link: %ld\n", r);
        return 1;
    }
    return 0;
}

static int RegUnlink(const char* subkey) {
    HKEY key;
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    DeleteKeyFunction deleteKey = ntdll ? (DeleteKeyFunction)(void*)GetProcAddress(ntdll, "NtDeleteKey") : NULL;
    LONG r = RegOpenKeyExA(HKEY_CURRENT_USER, subkey, REG_OPTION_OPEN_LINK, DELETE | KEY_ALL_ACCESS, &key);
    if (r != ERROR_SUCCESS) return r == ERROR_FILE_NOT_FOUND ? 0 : 1;
    r = deleteKey ? deleteKey(key) : 1;
    RegCloseKey(key);
    return r == 0 ? 0 : 1;
}

static int RegOpen(const char* subkey) {
    HKEY key;
    LONG r = RegCreateKeyExA(HKEY_CURRENT_USER, subkey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL);
    if (r != ERROR_SUCCESS) {
        printf("error %ld\n", r);
        return 1;
    }
    RegCloseKey(key);
    printf("opened\n");
    return 0;
}

static void PrintListLine(HWND window) {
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

static BOOL CALLBACK ListDescendant(HWND window, LPARAM unused) {
    (void)unused;
    PrintListLine(window);
    return TRUE;
}

static BOOL CALLBACK ListTopLevel(HWND window, LPARAM unused) {
    (void)unused;
    PrintListLine(window);
    EnumChildWindows(window, ListDescendant, 0);
    return TRUE;
}

static int Cursor(void) {
    CURSORINFO info;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    if (!GetCursorInfo(&info)) return 1;
    printf("%s\n", (info.flags & CURSOR_SHOWING) && info.hCursor ? "shown" : "hidden");
    return 0;
}

int main(int argc, char** argv) {
    const char* command = argc >= 2 ? argv[1] : "";
    if (strcmp(command, "wait") == 0 && argc >= 4) return Wait(argv[2], atoi(argv[3]));
    if (strcmp(command, "windows") == 0 && argc >= 3) return !EnumWindows(PrintOfClass, (LPARAM)argv[2]);
    if (strcmp(command, "children") == 0 && argc >= 3) {
        HWND parent = ParseHandle(argv[2]);
        if (!IsWindow(parent)) return 1;
        EnumChildWindows(parent, PrintChildLine, (LPARAM)parent);
        return 0;
    }
    if (strcmp(command, "list") == 0) return !EnumWindows(ListTopLevel, 0);
    if (strcmp(command, "cursor") == 0) return Cursor();
    if (strcmp(command, "front") == 0 && argc >= 4) return Front(ParseHandle(argv[2]), atoi(argv[3]));
    if (strcmp(command, "close") == 0 && argc >= 3) return !PostMessageA(ParseHandle(argv[2]), WM_CLOSE, 0, 0);
    if (strcmp(command, "gone") == 0 && argc >= 4) return Gone(ParseHandle(argv[2]), atoi(argv[3]));
    if (strcmp(command, "controls") == 0 && argc >= 3) {
        struct Units units = {ParseHandle(argv[2]), 0, 0};
        RECT client;
        if (!IsWindow(units.dialog)) return 1;
        GetClientRect(units.dialog, &client);
        if (argc >= 5) {
            units.baseX = FindBase(client.right, atol(argv[3]), 4);
            units.baseY = FindBase(client.bottom, atol(argv[4]), 8);
        }
        EnumChildWindows(units.dialog, PrintControl, (LPARAM)&units);
        return 0;
    }
    if ((strcmp(command, "tbpos") == 0 || strcmp(command, "tbrange") == 0) && argc >= 4) {
        HWND control = GetDlgItem(ParseHandle(argv[2]), atoi(argv[3]));
        if (!control) return 1;
        if (strcmp(command, "tbpos") == 0)
            printf("%ld\n", (long)SendMessageA(control, TBM_GETPOS, 0, 0));
        else
            printf("%ld %ld\n", (long)SendMessageA(control, TBM_GETRANGEMIN, 0, 0),
                   (long)SendMessageA(control, TBM_GETRANGEMAX, 0, 0));
        return 0;
    }
    if (strcmp(command, "proc") == 0 && argc >= 3) return Proc(ParseHandle(argv[2]));
    if (strcmp(command, "screensaver") == 0) {
        BOOL running = FALSE;
        if (!SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0)) return 1;
        printf("running %d\n", running ? 1 : 0);
        return 0;
    }
    if (strcmp(command, "popup") == 0 && argc >= 3) return Popup(atoi(argv[2]));
    if (strcmp(command, "d3dloop") == 0 && argc >= 3) return D3dLoop(atoi(argv[2]));
    if (strcmp(command, "reglink") == 0 && argc >= 3) return RegLink(argv[2]);
    if (strcmp(command, "regunlink") == 0 && argc >= 3) return RegUnlink(argv[2]);
    if (strcmp(command, "regopen") == 0 && argc >= 3) return RegOpen(argv[2]);
    fprintf(stderr,
            "usage: e2e_probe wait TITLE SECONDS | windows CLASS | children HANDLE | list | cursor | front HANDLE SECONDS | close HANDLE | gone HANDLE SECONDS | controls HANDLE [W H] | tbpos HANDLE ID |\n"
            "       tbrange HANDLE ID | proc HANDLE | screensaver | popup SECONDS | d3dloop SECONDS | reglink SUBKEY | regunlink SUBKEY |\n"
            "       regopen SUBKEY\n");
    return 2;
}
