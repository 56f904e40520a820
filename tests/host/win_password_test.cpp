// The screen-saver password: when it is asked for, how the screen is freed for
// the system's dialog and restored after a refusal, and the password change.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "tests/host/support/win_saver_rig.h"

namespace {

using hostw::DrainQuit;
using hostw::RecordingSaver;
using hostw::SaverRig;
using hostw::SideBySide;
using testing::ElementsAre;

// What the password modules' functions were asked, and what they answer.
struct PasswordModuleState {
    std::deque<BOOL> answers;  // VerifyScreenSavePwd's, in turn; then TRUE
    std::vector<HWND> verifyWindows;
    // Runs inside FakeVerify before the answer is picked, so a test can look at the saver, or send
    // it input, while the dialog counts as open.
    std::function<void()> duringDialog;
    int changeCalls = 0;
    std::string changeProvider;
    HWND changeOwner = nullptr;
    // The start value is neither of the expected zeros, so a 0 found later was really passed in
    // the call.
    DWORD changeReserved1 = 99, changeReserved2 = 99;
};
// Global because the fake functions below have the plain signatures of the system's ones, with no
// argument through which a test could hand them its state.
PasswordModuleState modules;

BOOL WINAPI FakeVerify(HWND window) {
    // Recorded before duringDialog runs, so a second dialog opened from inside the first would
    // show up as a second entry.
    modules.verifyWindows.push_back(window);
    if (modules.duringDialog) modules.duringDialog();
    // A dialog that no test planned for is accepted and so ends the saver, which the ShutdownScene
    // count then shows.
    if (modules.answers.empty()) return TRUE;
    const BOOL answer = modules.answers.front();
    modules.answers.pop_front();
    return answer;
}

DWORD WINAPI FakeChangePassword(LPCSTR provider, HWND owner, DWORD reserved1, DWORD reserved2) {
    ++modules.changeCalls;
    // A std::string cannot be built from a null pointer, so a null provider is stored as empty
    // text.
    modules.changeProvider = provider ? provider : "";
    modules.changeOwner = owner;
    modules.changeReserved1 = reserved1;
    modules.changeReserved2 = reserved2;
    return 0;
}

// Made-up handles that this fake only hands out and compares. They differ so that the release list
// shows which module was given back.
HMODULE const FakePasswordCpl = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5a5a0000));
HMODULE const FakeMpr = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5b5b0000));

// Stands in for the system's module loading. Each flag makes one step fail: the platform check,
// the load of either module, or the function lookup. The two lists let a test compare what was
// loaded with what was released.
class FakePasswordSystem final : public PasswordSystem {
public:
    bool windowsFamily = true;
    bool hasPasswordCpl = true;
    bool hasMpr = true;
    bool hasFunctions = true;
    std::vector<std::string> loaded;
    std::vector<HMODULE> released;

    bool IsWindowsFamily() override { return windowsFamily; }
    HMODULE LoadModule(const char* name) override {
        // Noted before the flags are looked at, so a load that fails is listed too.
        loaded.push_back(name);
        if (std::string(name) == "PASSWORD.CPL") return hasPasswordCpl ? FakePasswordCpl : nullptr;
        if (std::string(name) == "MPR.DLL") return hasMpr ? FakeMpr : nullptr;
        return nullptr;
    }
    FARPROC FindFunction(HMODULE module, const char* name) override {
        if (!hasFunctions) return nullptr;
        // The function is given only for the right pair of module and name; asking the wrong
        // module yields null, as it would with the real ones.
        if (module == FakePasswordCpl && std::string(name) == "VerifyScreenSavePwd")
            return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(FakeVerify));
        if (module == FakeMpr && std::string(name) == "PwdChangePasswordA")
            return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(FakeChangePassword));
        return nullptr;
    }
    void ReleaseModule(HMODULE module) override { released.push_back(module); }
};

// "ScreenSaveUsePassword" of the current user, put back as it was afterwards.
class PasswordSetting {
public:
    PasswordSetting() {
        RegCreateKeyA(HKEY_CURRENT_USER, "Control Panel\\Desktop", &key_);
        DWORD size = sizeof(saved_);
        // The type is kept along with the bytes, because Set writes a REG_DWORD whatever type the
        // user's value had.
        had_ = RegQueryValueExA(key_, "ScreenSaveUsePassword", nullptr, &type_, saved_, &size) == ERROR_SUCCESS;
        savedSize_ = size;
    }
    // The setting is a fixture member, so this runs even when an assertion cuts the test short.
    ~PasswordSetting() {
        if (had_) {
            RegSetValueExA(key_, "ScreenSaveUsePassword", 0, type_, saved_, savedSize_);
        } else {
            // With no value saved, the one a test may have written is removed again.
            RegDeleteValueA(key_, "ScreenSaveUsePassword");
        }
        RegCloseKey(key_);
    }
    void Set(DWORD value) {
        RegSetValueExA(key_, "ScreenSaveUsePassword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof(value));
    }
    void Remove() { RegDeleteValueA(key_, "ScreenSaveUsePassword"); }

private:
    HKEY key_ = nullptr;
    bool had_ = false;
    DWORD type_ = REG_DWORD;
    BYTE saved_[64] = {};
    DWORD savedSize_ = 0;
};

class PasswordTest : public testing::Test {
protected:
    void SetUp() override {
        DrainQuit();
        // Besides clearing the records, this drops the previous test's duringDialog, which holds
        // references to that test's local variables.
        modules = PasswordModuleState();
    }
    void TearDown() override { DrainQuit(); }

    FakePasswordSystem system;
    PasswordSetting setting;
};

struct PreparationCase {
    const char* name;
    RunMode mode;
    bool windowsFamily;
    int setting;  // -1: no value
    bool loads;
};

class PreparationTest : public PasswordTest, public testing::WithParamInterface<PreparationCase> {};

TEST_P(PreparationTest, LoadsTheVerificationOnlyForAProtectedFullScreenSaverOnTheWindows95Family) {
    const PreparationCase& c = GetParam();
    if (c.setting < 0) {
        setting.Remove();
    } else {
        setting.Set(static_cast<DWORD>(c.setting));
    }
    system.windowsFamily = c.windowsFamily;
    RecordingSaver saver;
    saver.SetPasswordSystem(&system);
    saver.runMode = c.mode;
    saver.PreparePassword();
    // The platform is noted in all rows, even in the modes that ask for no password; mode and
    // setting decide only whether the module is loaded.
    EXPECT_EQ(saver.password.windowsFamilyPlatform, c.windowsFamily);
    EXPECT_EQ(saver.password.verify != nullptr, c.loads);
    EXPECT_EQ(saver.password.module, c.loads ? FakePasswordCpl : nullptr);
}

// Each row after the first changes one thing from "Protected", so a failing row points to the
// condition at fault. The value 7 shows that the setting is tested for being nonzero, not for
// being 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreparationTest,
    testing::Values(PreparationCase{"Protected", FullScreen, true, 1, true},
                    PreparationCase{"AnyNonZeroValue", FullScreen, true, 7, true},
                    PreparationCase{"NotProtected", FullScreen, true, 0, false},
                    PreparationCase{"NoSetting", FullScreen, true, -1, false},
                    PreparationCase{"NtFamily", FullScreen, false, 1, false},
                    PreparationCase{"TestWindow", TestWindow, true, 1, false},
                    PreparationCase{"Preview", Preview, true, 1, false}),
    [](const testing::TestParamInfo<PreparationCase>& test) { return std::string(test.param.name); });

TEST_F(PasswordTest, WithoutThePasswordModuleNoPasswordIsAskedAndInputEnds) {
    setting.Set(1);
    system.hasPasswordCpl = false;
    SaverRig rig;
    rig.saver.SetPasswordSystem(&system);
    rig.Start(FullScreen);
    // The setting asks for a password, but the module cannot be loaded. The saver must then stay
    // unprotected rather than lock the user out, so the key below ends it at once.
    rig.saver.PreparePassword();
    EXPECT_EQ(rig.saver.password.verify, nullptr);
    rig.saver.HandleWindowMessage(rig.saver.mainWindow, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(modules.verifyWindows.empty());
    EXPECT_EQ(rig.saver.HookCount("ShutdownScene"), 1);
}

TEST_F(PasswordTest, OnThisSystemTheRealCheckAsksNoPassword) {
    // Wine, like Windows NT and later, reports the NT platform.
    setting.Set(1);
    // No fake system is set here, so the saver asks the real one.
    RecordingSaver saver;
    saver.runMode = FullScreen;
    saver.PreparePassword();
    EXPECT_FALSE(saver.password.windowsFamilyPlatform);
    EXPECT_EQ(saver.password.verify, nullptr);
    EXPECT_EQ(saver.password.module, nullptr);
}

TEST_F(PasswordTest, SystemModulesAreLoadedFromTheSystemDirectoryOnly) {
    PasswordSystem* real = SystemPasswordSystem();
    HMODULE mpr = real->LoadModule("MPR.DLL");
    EXPECT_NE(mpr, nullptr);
    if (mpr) real->ReleaseModule(mpr);
    // This test program is in the current directory, not in the system one.
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    // Only the bare file name is passed on. A full path would say nothing about the places
    // LoadModule searches.
    const char* name = strrchr(path, '\\') ? strrchr(path, '\\') + 1 : path;
    EXPECT_EQ(real->LoadModule(name), nullptr) << name;
}

class PasswordFlowTest : public PasswordTest {
protected:
    void SetUp() override {
        // The base step resets the module state, so it comes first. The setting and the fake
        // system must be in place before PreparePassword, which reads both.
        PasswordTest::SetUp();
        setting.Set(1);
        rig.saver.SetPasswordSystem(&system);
        rig.Start(FullScreen, SideBySide(2));
        ASSERT_EQ(rig.saver.displays.unitCount, 2);
        rig.saver.PreparePassword();
        // Without a verification function, input would end the saver with no dialog, and the tests
        // of this fixture would check the wrong path.
        ASSERT_NE(rig.saver.password.verify, nullptr);
        // The flow maximizes the adapters' windows for the system's dialog. Real
        // screen-sized windows upset Wine's X11 driver without a window manager
        // once destroyed, so the adapters get child windows of a hidden parent,
        // which maximize inside it.
        holder = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        for (int i = 0; i < 2; ++i) {
            standIns[i] = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 20, 10, holder, nullptr, nullptr, nullptr);
            // Only the window in the adapter's record is replaced. The main window stays the rig's
            // own, and it is the one handed to the dialog.
            rig.saver.displays.adapters[rig.saver.displays.units[i].adapterIndex]->window = standIns[i];
        }
        // Forgets the hooks of the start, so the tests see only those of the password flow.
        rig.saver.log->Clear();
    }
    void TearDown() override {
        // Destroying the parent destroys both child windows with it. The handle is null if SetUp
        // stopped before creating it.
        if (holder) DestroyWindow(holder);
        PasswordTest::TearDown();
    }
    // The whole flow runs inside this call: releasing the devices, the dialog, and then the
    // rebuild or the end. Tests can check the outcome right after it.
    void Key() { rig.saver.HandleWindowMessage(rig.saver.mainWindow, WM_KEYDOWN, 'A', 0); }

    // Destroyed before the base fixture's members, so the fake system outlives the saver that
    // points to it.
    SaverRig rig;
    HWND holder = nullptr;
    HWND standIns[2] = {};
};

TEST_F(PasswordFlowTest, ARefusedPasswordBringsDevicesAndResourcesBackThenAnAcceptedOneEnds) {
    modules.answers = {FALSE, TRUE};
    // A value no device count can have; if it is still there afterwards, the dialog callback did
    // not run.
    int devicesDuringDialog = -1;
    bool flagDuringDialog = false;
    modules.duringDialog = [&] {
        devicesDuringDialog = static_cast<int>(rig.direct3D->devices.size());
        flagDuringDialog = rig.saver.password.checking;
    };
    // Copied before the key is pressed, as the refusal makes the devices again and the new
    // creation calls are compared with these values.
    const D3DPRESENT_PARAMETERS first = rig.saver.displays.units[0].presentParameters;
    const DWORD firstBehaviour = rig.saver.displays.units[0].behaviour;

    Key();
    ASSERT_EQ(modules.verifyWindows.size(), 1u);
    EXPECT_EQ(modules.verifyWindows[0], rig.saver.mainWindow);
    // The dialog had the screen to itself.
    EXPECT_EQ(devicesDuringDialog, 0);
    EXPECT_TRUE(IsZoomed(standIns[0]));
    EXPECT_TRUE(IsZoomed(standIns[1]));
    EXPECT_TRUE(flagDuringDialog);
    EXPECT_FALSE(rig.saver.password.checking);
    // All units are released before any is rebuilt, since the dialog needs the screen free of
    // both. Within a unit, the volatile resources go first and come back last, because they sit on
    // top of the device's resources.
    EXPECT_THAT(rig.saver.Hooks(),
                ElementsAre("SelectUnit 0", "ReleaseVolatileResources", "DestroyDeviceResources", "SelectUnit 1",
                            "ReleaseVolatileResources", "DestroyDeviceResources", "SelectUnit 0",
                            "CreateDeviceResources", "AcquireVolatileResources", "SelectUnit 1",
                            "CreateDeviceResources", "AcquireVolatileResources"));
    // Refused: the saver goes on, its devices made again as they were.
    EXPECT_FALSE(DrainQuit());
    EXPECT_FALSE(rig.saver.error.mode);
    ASSERT_EQ(rig.direct3D->devices.size(), 2u);
    ASSERT_GE(rig.direct3D->createCalls.size(), 2u);
    // The start made creation calls too, so the rebuild is found from the end: the last call
    // belongs to unit 1 and the one before it to unit 0. With four calls in the list, that is
    // index 2.
    const fakes::CreateDeviceCall& again = rig.direct3D->createCalls[rig.direct3D->createCalls.size() - 2];
    EXPECT_EQ(again.adapter, 0u);
    EXPECT_EQ(again.focusWindow, rig.saver.mainWindow);
    EXPECT_EQ(again.behaviour, firstBehaviour);
    EXPECT_EQ(again.parameters.BackBufferWidth, first.BackBufferWidth);
    EXPECT_EQ(again.parameters.BackBufferFormat, first.BackBufferFormat);
    EXPECT_EQ(again.parameters.hDeviceWindow, first.hDeviceWindow);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(rig.saver.displays.units[i].deviceResourcesCreated);
        EXPECT_TRUE(rig.saver.displays.units[i].volatileResourcesHeld);
    }
    // The refusal starts the move count afresh and hides the cursor that the dialog had needed.
    EXPECT_EQ(rig.saver.mouseMoveCount, 0u);
    EXPECT_EQ(GetCursor(), nullptr);

    // Accepted: the saver ends, the module goes.
    rig.saver.log->Clear();
    Key();
    EXPECT_EQ(modules.verifyWindows.size(), 2u);
    EXPECT_EQ(rig.saver.HookCount("ShutdownScene"), 1);
    EXPECT_TRUE(DrainQuit());
    EXPECT_EQ(rig.saver.displays.unitCount, 0);
    EXPECT_EQ(rig.saver.password.verify, nullptr);
    EXPECT_EQ(rig.saver.password.module, nullptr);
    // The list covers the whole test, so a single entry shows that the refusal kept the module
    // loaded for the next attempt and the acceptance released it once.
    EXPECT_THAT(system.released, ElementsAre(FakePasswordCpl));
    EXPECT_EQ(fakes::LiveObjectCount(), 0);
}

TEST_F(PasswordFlowTest, InputWhileTheDialogIsOpenStartsNoSecondDialog) {
    // Only one answer is queued. A second dialog would get the default TRUE and end the saver, so
    // both the dialog count and the ShutdownScene count would show it.
    modules.answers = {FALSE};
    modules.duringDialog = [&] {
        modules.duringDialog = nullptr;
        Key();
        rig.saver.HandleWindowMessage(rig.saver.mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        // The cursor stays for the dialog.
        HCURSOR arrow = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        SetCursor(arrow);
        rig.saver.HandleWindowMessage(rig.saver.mainWindow, WM_SETCURSOR,
                                      reinterpret_cast<WPARAM>(rig.saver.mainWindow), HTCLIENT);
        EXPECT_EQ(GetCursor(), arrow);
    };
    Key();
    EXPECT_EQ(modules.verifyWindows.size(), 1u);
    EXPECT_EQ(rig.saver.HookCount("ShutdownScene"), 0);
    EXPECT_FALSE(DrainQuit());
}

TEST_F(PasswordFlowTest, AfterARefusalSixNewMovesAreNeededToAskAgain) {
    // Both dialogs are refused, so the saver is still running when the second one is counted.
    modules.answers = {FALSE, FALSE};
    Key();
    ASSERT_EQ(modules.verifyWindows.size(), 1u);
    static int16_t base = 3000;
    // The refusal set the count back to 0. Five moves bring it to 5, still without a dialog, and
    // the sixth below reaches the limit. The step of 3 makes each position differ from the one
    // before.
    for (int i = 0; i < 5; ++i) {
        base += 3;
        rig.saver.HandleWindowMessage(rig.saver.mainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(base, base));
    }
    EXPECT_EQ(modules.verifyWindows.size(), 1u);
    base += 3;
    rig.saver.HandleWindowMessage(rig.saver.mainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(base, base));
    EXPECT_EQ(modules.verifyWindows.size(), 2u);
}

TEST_F(PasswordFlowTest, ASuspendDoesNotEndAProtectedSaver) {
    // An unprotected full-screen saver ends on this message. Here, ending would leave the desktop
    // open after the resume, and no dialog is shown either.
    rig.saver.HandleWindowMessage(rig.saver.mainWindow, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    EXPECT_TRUE(modules.verifyWindows.empty());
    EXPECT_EQ(rig.saver.HookCount("ShutdownScene"), 0);
    EXPECT_FALSE(DrainQuit());
}

TEST_F(PasswordFlowTest, DevicesThatCannotBeMadeAgainTurnOnTheErrorDisplay) {
    modules.answers = {FALSE};
    // Set after the start, so the first devices exist and only making them again fails.
    rig.direct3D->failAllCreates = true;
    Key();
    EXPECT_TRUE(rig.saver.error.mode);
    EXPECT_EQ(rig.saver.error.code, ResultDeviceCreationFailed);
    EXPECT_EQ(rig.saver.displays.units[0].device, nullptr);
    EXPECT_EQ(rig.saver.displays.units[1].device, nullptr);
    // No unit has a device, so the resource hooks must not be called. The saver stays alive to
    // show the error instead of quitting, which would free the screen without a password.
    EXPECT_EQ(rig.saver.HookCount("CreateDeviceResources"), 0);
    EXPECT_FALSE(DrainQuit());
}

TEST_F(PasswordFlowTest, ResourcesThatCannotBeMadeAgainTurnOnTheErrorDisplay) {
    modules.answers = {FALSE};
    // The answer holds for both units, so unit 0 fails first. Unit 1 still gets its device
    // resources, which shows that the rebuild goes on past a failing unit.
    rig.saver.acquireResult = E_OUTOFMEMORY;
    Key();
    EXPECT_TRUE(rig.saver.error.mode);
    EXPECT_EQ(rig.saver.error.code, ResultSceneSetupFailed);
    EXPECT_TRUE(rig.saver.displays.units[1].deviceResourcesCreated);
    EXPECT_FALSE(rig.saver.displays.units[1].volatileResourcesHeld);
}

TEST_F(PasswordTest, SetPasswordShowsTheSystemsChangeDialogForTheScreenSaver) {
    RecordingSaver saver;
    saver.SetPasswordSystem(&system);
    // A made-up handle; the saver only has to pass it on as the dialog's owner.
    saver.commandWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
    saver.RunPasswordChange();
    EXPECT_EQ(modules.changeCalls, 1);
    EXPECT_EQ(modules.changeProvider, "SCRSAVE");
    EXPECT_EQ(modules.changeOwner, saver.commandWindow);
    EXPECT_EQ(modules.changeReserved1, 0u);
    EXPECT_EQ(modules.changeReserved2, 0u);
    // Changing the password needs only this module; the one with the verification is not touched,
    // and the module is released after the call.
    EXPECT_THAT(system.loaded, ElementsAre("MPR.DLL"));
    EXPECT_THAT(system.released, ElementsAre(FakeMpr));
}

TEST_F(PasswordTest, SetPasswordWithoutTheModuleOrItsFunctionDoesNothing) {
    RecordingSaver saver;
    saver.SetPasswordSystem(&system);
    system.hasMpr = false;
    saver.RunPasswordChange();
    EXPECT_EQ(modules.changeCalls, 0);
    EXPECT_TRUE(system.released.empty());

    system.hasMpr = true;
    // The module loads this time but lacks the function, so it must still be released. The first
    // run loaded nothing and adds no entry.
    system.hasFunctions = false;
    saver.RunPasswordChange();
    EXPECT_EQ(modules.changeCalls, 0);
    EXPECT_THAT(system.released, ElementsAre(FakeMpr));
}

}  // namespace
