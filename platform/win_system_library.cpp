#include "platform/win_system_library.h"

#include <mmsystem.h>

#include <cstring>

namespace {

HMODULE Kernel32() { return GetModuleHandleA("kernel32.dll"); }

bool IsFolder(const char* folder, const char* candidate, UINT candidateLength) {
    return candidateLength > 0 && candidateLength < MAX_PATH && lstrcmpiA(folder, candidate) == 0;
}

// Whether `module`'s file lies in the system directory, or for a 32-bit program on
// 64-bit Windows in SysWOW64, which the system directory is redirected to.
bool LoadedFromSystemDirectory(HMODULE module) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    char* slash = strrchr(path, '\\');
    if (!slash) return false;
    *slash = '\0';

    char folder[MAX_PATH];
    if (IsFolder(path, folder, GetSystemDirectoryA(folder, MAX_PATH))) return true;
    auto wow64Directory = reinterpret_cast<decltype(&GetSystemWow64DirectoryA)>(
        reinterpret_cast<void*>(GetProcAddress(Kernel32(), "GetSystemWow64DirectoryA")));
    return wow64Directory && IsFolder(path, folder, wow64Directory(folder, MAX_PATH));
}

HMODULE LoadByRoute(const char* fileName, SystemLibraryRoute route) {
    if (route == SystemLibraryRoute::SearchFlag) {
        if (!SystemHasSearchFlags()) return nullptr;
        return LoadLibraryExA(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    char path[MAX_PATH];
    const UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length + 1 + strlen(fileName) >= MAX_PATH) return nullptr;
    path[length] = '\\';
    strcpy(path + length + 1, fileName);
    // With a full path the loader would still look for the library's own
    // dependencies beside the program; the altered order starts them in its folder.
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

void RestrictLibrarySearch() {
    HMODULE kernel = Kernel32();
    if (!kernel) return;
    auto setDefault = reinterpret_cast<decltype(&SetDefaultDllDirectories)>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefault) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
    auto setDirectory = reinterpret_cast<decltype(&SetDllDirectoryA)>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryA")));
    if (setDirectory) setDirectory("");
}

bool SystemHasSearchFlags() {
    // The loader update that brought the flags brought AddDllDirectory with them;
    // its presence is the documented test.
    static const bool has = Kernel32() && GetProcAddress(Kernel32(), "AddDllDirectory") != nullptr;
    return has;
}

HMODULE LoadSystemLibrary(const char* fileName, SystemLibraryRoute route) {
    if (!fileName || !fileName[0] || strpbrk(fileName, "\\/:")) return nullptr;
    if (route == SystemLibraryRoute::Best)
        route = SystemHasSearchFlags() ? SystemLibraryRoute::SearchFlag : SystemLibraryRoute::FullPath;

    HMODULE module = LoadByRoute(fileName, route);
    // A bare name is first matched against the modules already in the process,
    // wherever they came from: the program itself, say, answers to its own name.
    if (module && !LoadedFromSystemDirectory(module)) {
        FreeLibrary(module);
        return nullptr;
    }
    return module;
}

namespace {

decltype(&timeGetTime) SystemTimeGetTime() {
    // Kept loaded for the life of the process: the clock is read every frame.
    static const auto function = [] {
        HMODULE winmm = LoadSystemLibrary("winmm.dll");
        return winmm ? reinterpret_cast<decltype(&timeGetTime)>(
                           reinterpret_cast<void*>(GetProcAddress(winmm, "timeGetTime")))
                     : nullptr;
    }();
    return function;
}

}  // namespace

bool SystemClockAvailable() { return SystemTimeGetTime() != nullptr; }

uint32_t SystemMilliseconds() {
    const auto function = SystemTimeGetTime();
    return function ? static_cast<uint32_t>(function()) : static_cast<uint32_t>(GetTickCount());
}
