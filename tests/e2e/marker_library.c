/* Stands in for a system library in the folder of a program under test. When a
 * loader picks it up it leaves NAME.loaded beside itself (NAME being the file
 * name it was copied to), holding the path of the program that loaded it.
 * One build serves every name: copy it as d3d8.dll, dsound.dll, ... */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    char marker[MAX_PATH + 16];
    char program[MAX_PATH];
    DWORD length, written;
    HANDLE file;
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    length = GetModuleFileNameA(self, marker, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return TRUE;
    lstrcatA(marker, ".loaded");
    file = CreateFileA(marker, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return TRUE;
    length = GetModuleFileNameA(NULL, program, MAX_PATH);
    if (length > 0 && length < MAX_PATH) WriteFile(file, program, length, &written, NULL);
    CloseHandle(file);
    return TRUE;
}
