// A browser for the web-link tests: it opens nothing, it only appends one line to the
// file named by VELMARIS_BROWSER_RECORD: the show command it was started with (-1
// when none was given) and its whole command line.
#include <windows.h>

#include <cstdio>

int main() {
    char path[MAX_PATH];
    if (!GetEnvironmentVariableA("VELMARIS_BROWSER_RECORD", path, sizeof(path))) return 1;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    GetStartupInfoA(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    char line[1024];
    const int length = std::snprintf(line, sizeof(line), "%d|%s\n", show, GetCommandLineA());
    if (length <= 0) return 1;
    HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(f, line, static_cast<DWORD>(length < static_cast<int>(sizeof(line)) ? length : sizeof(line) - 1),
              &written, nullptr);
    CloseHandle(f);
    return 0;
}
