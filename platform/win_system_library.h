// The system's libraries, from the system directory only.
//
// Windows looks in a program's own folder first for every library that is not
// one of its known DLLs. A saver is often run from where it was downloaded, so a
// file named d3d8.dll lying beside it would otherwise run inside it. Everything
// the program loads at run time comes through here, and the import table keeps
// to the known DLLs.
#pragma once

#include <windows.h>

#include <cstdint>

// Takes the program's folder and the current directory out of the library
// search of the whole process, as far as the system allows: the default
// directories become the system directory alone (SetDefaultDllDirectories), and
// the current directory is dropped (SetDllDirectoryA with ""). Both are looked
// up at run time, so a system without them still runs the program. Call it first
// in the entry, before anything loads a library.
void RestrictLibrarySearch();

// How LoadSystemLibrary reaches the system directory.
enum class SystemLibraryRoute {
    Best,        // SearchFlag where the system has it, FullPath otherwise
    SearchFlag,  // LoadLibraryExA with LOAD_LIBRARY_SEARCH_SYSTEM32
    FullPath,    // GetSystemDirectoryA + the name, LOAD_WITH_ALTERED_SEARCH_PATH
};

// Loads `fileName` (a bare file name such as "dsound.dll") from the system
// directory; its own dependencies are looked for there too. Null when the file
// is not there, when `fileName` holds a path or is empty, when the route asked
// for is not offered by this system, or when what the loader gives back lies
// elsewhere (a module of that name already in the process). Release with
// FreeLibrary.
HMODULE LoadSystemLibrary(const char* fileName, SystemLibraryRoute route = SystemLibraryRoute::Best);

// True when this system understands the LOAD_LIBRARY_SEARCH_* flags (Windows 8,
// or Windows 7 with its loader update).
bool SystemHasSearchFlags();

// The multimedia millisecond clock: timeGetTime of the system's winmm.dll.
// winmm is part of every Windows; the saver and the test window refuse to start
// when SystemClockAvailable() is false. Any other caller (the dialogs, the
// preview's error display) reads GetTickCount instead, rather than calling
// through nothing.
bool SystemClockAvailable();
uint32_t SystemMilliseconds();
