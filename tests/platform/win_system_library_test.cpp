#include "platform/win_system_library.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string ModulePath(HMODULE module) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(module, path, MAX_PATH);
    return path;
}

// The folder a library path lies in, lower case, without the last backslash.
std::string FolderOf(const std::string& path) { return Lower(path.substr(0, path.find_last_of("\\/"))); }

// A 32-bit program on 64-bit Windows sees its system libraries in SysWOW64,
// which the system redirects System32 to.
bool InSystemDirectory(HMODULE module) {
    const std::string folder = FolderOf(ModulePath(module));
    char system[MAX_PATH] = "";
    char wow64[MAX_PATH] = "";
    GetSystemDirectoryA(system, MAX_PATH);
    GetSystemWow64DirectoryA(wow64, MAX_PATH);
    return folder == Lower(system) || (wow64[0] && folder == Lower(wow64));
}

const SystemLibraryRoute routes[] = {SystemLibraryRoute::Best, SystemLibraryRoute::SearchFlag,
                                     SystemLibraryRoute::FullPath};

TEST(SystemLibrary, EveryLibraryOfTheProgramComesFromTheSystemDirectory) {
    ASSERT_TRUE(SystemHasSearchFlags());  // Wine has them; both routes are tried below
    for (SystemLibraryRoute route : routes) {
        for (const char* name : {"d3d8.dll", "dsound.dll", "winmm.dll", "MPR.DLL"}) {
            SCOPED_TRACE(std::string(name) + " by route " + std::to_string(static_cast<int>(route)));
            HMODULE module = LoadSystemLibrary(name, route);
            ASSERT_NE(module, nullptr);
            EXPECT_TRUE(InSystemDirectory(module)) << ModulePath(module);
            FreeLibrary(module);
        }
    }
}

TEST(SystemLibrary, OnlyBareFileNamesAreTaken) {
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, MAX_PATH);
    const std::string full = std::string(system) + "\\winmm.dll";
    // Loaded already, but not from the system directory: a bare name matches it.
    const std::string self = ModulePath(nullptr).substr(ModulePath(nullptr).find_last_of('\\') + 1);
    for (SystemLibraryRoute route : routes) {
        for (const char* name : {"", full.c_str(), "..\\winmm.dll", "system32/winmm.dll", "C:winmm.dll",
                                 "no-such-library-of-velmaris.dll", self.c_str()}) {
            SCOPED_TRACE(std::string("'") + name + "' by route " + std::to_string(static_cast<int>(route)));
            EXPECT_EQ(LoadSystemLibrary(name, route), nullptr);
        }
        EXPECT_EQ(LoadSystemLibrary(nullptr, route), nullptr);
    }
}

#ifdef VELMARIS_MARKER_LIBRARY
// A library of a name the system does not have, copied beside this program.
class BesideTheProgram : public ::testing::Test {
protected:
    void SetUp() override {
        besidePath = FolderOf(ModulePath(nullptr)) + "\\" + name;
        ASSERT_TRUE(CopyFileA(VELMARIS_MARKER_LIBRARY, besidePath.c_str(), FALSE)) << VELMARIS_MARKER_LIBRARY;
    }
    void TearDown() override {
        DeleteFileA(besidePath.c_str());
        DeleteFileA((besidePath + ".loaded").c_str());
    }
    const char* name = "velmaris-beside-test.dll";
    std::string besidePath;
};

TEST_F(BesideTheProgram, IsNotLoadedByAnyRoute) {
    // The control: a bare name does find it.
    HMODULE bare = LoadLibraryA(name);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(FolderOf(ModulePath(bare)), FolderOf(besidePath));
    FreeLibrary(bare);
    for (SystemLibraryRoute route : routes) {
        HMODULE module = LoadSystemLibrary(name, route);
        EXPECT_EQ(module, nullptr) << "route " << static_cast<int>(route) << ": " << ModulePath(module);
        if (module) FreeLibrary(module);
    }
}

TEST_F(BesideTheProgram, IsNotFoundByBareNamesOnceTheSearchIsRestricted) {
    RestrictLibrarySearch();
    HMODULE bare = LoadLibraryA(name);
    EXPECT_EQ(bare, nullptr) << ModulePath(bare);
    if (bare) FreeLibrary(bare);
    HMODULE winmm = LoadLibraryA("winmm.dll");  // the system's own still come
    ASSERT_NE(winmm, nullptr);
    EXPECT_TRUE(InSystemDirectory(winmm));
    FreeLibrary(winmm);
    // Back to the usual order for whatever runs after this test.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    SetDllDirectoryA(nullptr);
}
#endif

TEST(SystemLibrary, TheClockIsWinmmsTimeGetTime) {
    ASSERT_TRUE(SystemClockAvailable());
    HMODULE winmm = LoadSystemLibrary("winmm.dll");
    ASSERT_NE(winmm, nullptr);
    auto timeGetTime = reinterpret_cast<DWORD(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(winmm, "timeGetTime")));
    ASSERT_NE(timeGetTime, nullptr);
    // Both read the same millisecond clock: a few milliseconds apart at most.
    const DWORD before = timeGetTime();
    const uint32_t ours = SystemMilliseconds();
    const DWORD after = timeGetTime();
    EXPECT_LE(before, ours);
    EXPECT_LE(ours, after);
    FreeLibrary(winmm);
}

}  // namespace
