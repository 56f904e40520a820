/*
 * Reads the http command from the registry, has BuildBrowserCommand put the address into it and
 * starts the result as a process. OpenWebAddress tries that route first and falls back to the
 * shell.
 */
#include "app/win_browser.h"

#include <windows.h>
#include <shellapi.h>

#include "app/browser_command.h"

bool LaunchDefaultBrowser(const char* address) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char command[BrowserCommandSize] = "";
    DWORD size = sizeof(command);
    const LONG read = RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(command), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS) return false;
    // The stored string may lack its NUL; `size` now holds the bytes read, clamped so that the
    // index stays inside the buffer.
    command[size < sizeof(command) ? size : sizeof(command) - 1] = '\0';

    char line[BrowserCommandSize];
    if (BuildBrowserCommand(command, address, line, sizeof(line)) != BrowserCommandStatus::Built) return false;

    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // The browser runs on its own; nothing waits for it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

void OpenWebAddress(const char* address) {
    // Needed before the fallback: a false from LaunchDefaultBrowser does not tell a refused
    // address from a failed start.
    if (!IsWebAddress(address)) return;
    if (!LaunchDefaultBrowser(address))
        ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWMAXIMIZED);
}
