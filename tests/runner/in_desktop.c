// in_desktop NAME PROGRAM [ARGS...]: runs PROGRAM in the desktop NAME (made when
// missing) and returns its exit code.
//
// ctest starts every Windows test program through it. Under Wine a named desktop is a
// virtual desktop window of its own, with its own foreground window: test programs
// run side by side then cannot take the activation from each other's full-screen
// windows, and destroying a window does not wait for a window manager that Xvfb
// lacks. (Wine's per-program desktop setting reaches only 32-bit programs; and
// "explorer /desktop" does not return the program's exit code.)
#include <windows.h>
#include <stdio.h>

// The rest of the command line after its first `count` words, quoted or not.
static const char* SkipWords(const char* line, int count) {
    for (int i = 0; i < count; ++i) {
        while (*line == ' ' || *line == '\t') ++line;
        int quoted = 0;
        while (*line && (quoted || (*line != ' ' && *line != '\t'))) {
            if (*line == '"') quoted = !quoted;
            ++line;
        }
    }
    while (*line == ' ' || *line == '\t') ++line;
    return line;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: in_desktop NAME PROGRAM [ARGS...]\n");
        return 2;
    }
    HDESK desktop = CreateDesktopA(argv[1], NULL, NULL, 0, GENERIC_ALL, NULL);
    if (!desktop) {
        fprintf(stderr, "in_desktop: no desktop %s (error %lu)\n", argv[1], GetLastError());
        return 2;
    }
    char* command = _strdup(SkipWords(GetCommandLineA(), 2));
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.lpDesktop = argv[1];
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process;
    if (!CreateProcessA(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
        fprintf(stderr, "in_desktop: cannot start %s (error %lu)\n", command, GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    return (int)code;
}
