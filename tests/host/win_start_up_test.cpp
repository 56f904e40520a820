// Start-up and run as the program entry drives them: Prepare reads the run mode from
// the process's own command line, so every case runs in a child process started with
// that switch, on doubles of the monitors, Direct3D, DirectSound and the password
// module. The child writes down the error state, whether the settings were loaded and
// the sound channel opened, where Direct3D was made, and what Execute showed; the
// table compares.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/doubles/fake_d3d8.h"
#include "tests/doubles/fake_dsound.h"
#include "tests/host/support/win_saver_rig.h"

namespace {

enum class Failure { None, NoDirect3D, HookRefuses, HookOutOfMemory, NoUsableAdapter };

struct StartCase {
    const char* what;
    const char* commandSwitch;
    Failure failure;
    uint32_t errorCode;
    bool settingsLoaded;
    bool soundOpened;
    const char* made;   // Direct3D: "ahead" on a thread of its own, "here" on the main one
    const char* shown;  // what Execute showed
};

// The messages name their code (the test program has no string table).
const StartCase kCases[] = {
    {"configure", "/c", Failure::None, 0, true, false, "here", "configuration dialog"},
    {"configure without Direct3D", "/c", Failure::NoDirect3D, 0x82000001, false, false, "here",
     "box: message 82000001"},
    {"configure, the application refuses Direct3D", "/c", Failure::HookRefuses, 0x82000006, false, false, "here",
     "box: message 82000006"},
    {"configure out of memory", "/c", Failure::HookOutOfMemory, 0x8007000E, false, false, "here",
     "box: message 8007000e"},
    {"configure without a usable adapter", "/c", Failure::NoUsableAdapter, 0x82000003, false, false, "here",
     "box: message 82000003"},
    {"test window", "/t", Failure::None, 0, true, true, "ahead", "frames"},
    {"test window without a usable adapter", "/t", Failure::NoUsableAdapter, 0x82000003, false, false, "ahead",
     "window: message 82000003"},
    {"full screen without Direct3D", "/s", Failure::NoDirect3D, 0x82000001, false, false, "ahead",
     "window: message 82000001"},
    // No window can be opened into a parent that does not exist; start-up goes on,
    // and with no window to show the saver or to end it, the run ends at once. The
    // preview makes Direct3D after its wait, on the main thread.
    {"preview into no window", "/p 123456", Failure::None, 0x80004005, true, false, "here", "nothing"},
    {"password change without Direct3D", "/a", Failure::NoDirect3D, 0x82000001, false, false, "here",
     "password change"},
};

const char CaseVariable[] = "VELMARIS_START_CASE";
const char MarkerVariable[] = "VELMARIS_START_MARKER";

std::string shown;
int passwordChanges = 0;

DWORD mainThread = 0;
const char* madeOn = "never";

IDirect3D8* WINAPI RecordThreadAndHandOut(UINT sdkVersion) {
    madeOn = GetCurrentThreadId() == mainThread ? "here" : "ahead";
    return fakes::HandOutDirect3D(sdkVersion);
}

DWORD WINAPI RecordPasswordChange(LPCSTR, HWND, DWORD, DWORD) {
    ++passwordChanges;
    return 0;
}

HMODULE const FakeMpr = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5b5b0000));

class NoPasswordModules final : public PasswordSystem {
public:
    bool IsWindowsFamily() override { return false; }
    HMODULE LoadModule(const char* name) override { return std::string(name) == "MPR.DLL" ? FakeMpr : nullptr; }
    FARPROC FindFunction(HMODULE module, const char* name) override {
        if (module == FakeMpr && std::string(name) == "PwdChangePasswordA")
            return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(RecordPasswordChange));
        return nullptr;
    }
    void ReleaseModule(HMODULE) override {}
};

class StartSaver : public hostw::RecordingSaver {
public:
    using CD3DScreensaver::EndSaver;
    ResultCode afterCreated = ResultOk;
    bool settingsLoaded = false;
    ResultCode AfterDirect3DCreated() override { return afterCreated; }
    void LoadSettings() override { settingsLoaded = true; }
    void OpenConfigDialog() override { shown = "configuration dialog"; }
    bool MessageForResult(ResultCode code, char* buffer, int size) override {
        snprintf(buffer, size, "message %08x", static_cast<unsigned>(code));
        return code != ResultGenericFailure;
    }
};

StartSaver* running = nullptr;
int ticks = 0;

BOOL CALLBACK CloseMessageBox(HWND window, LPARAM) {
    char name[32] = "";
    GetClassNameA(window, name, sizeof(name));
    if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
    char text[200] = "";
    GetDlgItemTextA(window, 0xFFFF, text, sizeof(text));
    shown = std::string("box: ") + text;
    PostMessageA(window, WM_COMMAND, IDOK, 0);
    return FALSE;
}

// Runs from the message loops of the saver and of the message box: closes the box,
// or ends the saver once it has drawn a frame or shown its error in the window.
void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), CloseMessageBox, 0);
    if (!running || !running->mainWindow || shown.rfind("box", 0) == 0) return;
    const bool drew = running->HookCount("DrawFrame") > 0;
    const bool error = running->error.mode && running->error.text[0] != '\0';
    if (drew || error || ++ticks > 400) {
        shown = drew ? "frames" : error ? std::string("window: ") + running->error.text : "timeout";
        running->EndSaver();
        running = nullptr;
    }
}

// Run only by the test below, in a process of its own with the case's switch.
TEST(StartUp, DISABLED_OneCaseInThisProcess) {
    char number[16] = "", marker[MAX_PATH] = "";
    ASSERT_TRUE(GetEnvironmentVariableA(CaseVariable, number, sizeof(number)));
    ASSERT_TRUE(GetEnvironmentVariableA(MarkerVariable, marker, sizeof(marker)));
    const StartCase& c = kCases[std::atoi(number)];

    hostw::SaverRig rig;
    rig.InstallMonitors(hostw::SideBySide(1));
    StartSaver& saver = *new StartSaver();  // the process ends with it, as the program's does
    saver.soundChannel.UseDirectSound(FakeDirectSoundCreate);
    // Other Wine programs of the prefix may take the foreground, which would end the
    // full-screen saver before it showed anything.
    saver.ignoreDeactivation = true;
    NoPasswordModules passwords;
    saver.SetPasswordSystem(&passwords);
    fakes::FakeAdapter adapter = fakes::TypicalAdapter("Adattatore", fakes::FakeMonitorHandle(0));
    if (c.failure == Failure::NoUsableAdapter) adapter.deviceTypes.clear();
    fakes::HandOutNextDirect3D(c.failure == Failure::NoDirect3D ? nullptr : new fakes::FakeDirect3D8({adapter}));
    mainThread = GetCurrentThreadId();
    saver.SetDirect3DCreator(RecordThreadAndHandOut);
    if (c.failure == Failure::HookRefuses) saver.afterCreated = ResultHardwareLacksFeatures;
    if (c.failure == Failure::HookOutOfMemory) saver.afterCreated = ResultOutOfMemory;

    EXPECT_EQ(saver.Prepare(GetModuleHandleA(nullptr)), ResultOk);  // failures become the error state
    const bool soundOpened = saver.soundChannel.IsReady();
    running = &saver;
    const UINT_PTR timer = SetTimer(nullptr, 0, 25, Watch);
    EXPECT_EQ(saver.Execute(), 0);
    KillTimer(nullptr, timer);
    if (passwordChanges > 0) shown = "password change";
    if (shown.empty()) shown = "nothing";

    FILE* f = std::fopen(marker, "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%08x %d %d %s %s", static_cast<unsigned>(saver.error.code), saver.settingsLoaded ? 1 : 0,
                 soundOpened ? 1 : 0, madeOn, shown.c_str());
    std::fclose(f);
}

TEST(StartUp, EveryRunModeAndFailure) {
    char self[MAX_PATH], folder[MAX_PATH], marker[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof(self)), 0u);
    ASSERT_GT(GetTempPathA(sizeof(folder), folder), 0u);
    ASSERT_NE(GetTempFileNameA(folder, "vms", 0, marker), 0u);
    SetEnvironmentVariableA(MarkerVariable, marker);
    SetEnvironmentVariableA("GTEST_FILTER", "StartUp.DISABLED_OneCaseInThisProcess");
    SetEnvironmentVariableA("GTEST_ALSO_RUN_DISABLED_TESTS", "1");
    for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
        const StartCase& c = kCases[i];
        SCOPED_TRACE(c.what);
        DeleteFileA(marker);
        SetEnvironmentVariableA(CaseVariable, std::to_string(i).c_str());
        // The switch is all the child's command line holds after its path.
        std::string command = std::string("\"") + self + "\" " + c.commandSwitch;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &process));
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
        DWORD exitCode = 1;
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        EXPECT_EQ(exitCode, 0u);

        char text[256] = "";
        if (FILE* f = std::fopen(marker, "r")) {
            if (!std::fgets(text, sizeof(text), f)) text[0] = '\0';
            std::fclose(f);
        }
        char expected[256];
        snprintf(expected, sizeof(expected), "%08x %d %d %s %s", c.errorCode, c.settingsLoaded ? 1 : 0,
                 c.soundOpened ? 1 : 0, c.made, c.shown);
        EXPECT_STREQ(text, expected);
    }
    for (const char* name : {MarkerVariable, CaseVariable, "GTEST_FILTER", "GTEST_ALSO_RUN_DISABLED_TESTS"})
        SetEnvironmentVariableA(name, nullptr);
    DeleteFileA(marker);
}

// The entry, BeginDirect3DAhead and Prepare all ask for the run mode: the command line
// is read at the first question only, so a later one cannot tell another mode.
TEST(StartUp, ReadsTheCommandLineOnce) {
    hostw::RecordingSaver saver;
    int32_t window = 0;
    const RunMode fromLine = ReadRunMode(GetCommandLineA(), &window);
    EXPECT_EQ(saver.ReadCommandLine(), fromLine);
    EXPECT_EQ(saver.commandWindow, reinterpret_cast<HWND>(static_cast<intptr_t>(window)));

    const RunMode other = fromLine == Preview ? TestWindow : Preview;
    HWND const otherWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4321));
    saver.runMode = other;
    saver.commandWindow = otherWindow;
    EXPECT_EQ(saver.ReadCommandLine(), other);
    EXPECT_EQ(saver.commandWindow, otherWindow);
}

// Direct3D made ahead: on another thread, once, and released when nobody takes it.
namespace ahead {

DWORD creatorThread = 0;
int creatorCalls = 0;

IDirect3D8* WINAPI CountingCreator(UINT) {
    creatorThread = GetCurrentThreadId();
    ++creatorCalls;
    return new fakes::FakeDirect3D8();
}

}  // namespace ahead

TEST(Direct3DAhead, MakesTheObjectOnAnotherThreadOnceAndReleasesWhatIsNeverTaken) {
    const int liveBefore = fakes::LiveObjectCount();
    ahead::creatorCalls = 0;
    {
        Direct3DAhead early;
        early.Start(ahead::CountingCreator);
        early.Start(ahead::CountingCreator);  // only the first call starts anything
        IDirect3D8* made = early.Take(ahead::CountingCreator);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(ahead::creatorCalls, 1);
        EXPECT_NE(ahead::creatorThread, GetCurrentThreadId());
        made->Release();
    }
    {
        Direct3DAhead neverStarted;
        IDirect3D8* made = neverStarted.Take(ahead::CountingCreator);  // made on this thread
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(ahead::creatorThread, GetCurrentThreadId());
        made->Release();
        EXPECT_EQ(neverStarted.Take(nullptr), nullptr);
    }
    {
        Direct3DAhead untaken;
        untaken.Start(ahead::CountingCreator);
    }  // waits for its worker and releases the object
    EXPECT_EQ(ahead::creatorCalls, 3);
    EXPECT_EQ(fakes::LiveObjectCount(), liveBefore);
}

}  // namespace
