// The screen-saver password: on the Windows 95 family the saver asks for it
// itself before it ends (PASSWORD.CPL), and SetPassword mode shows the system's
// password-change dialog (MPR.DLL).
#include <windows.h>

#include <cstring>

#include "host/win_screensaver.h"
#include "platform/win_system_library.h"

namespace {

class RealPasswordSystem final : public PasswordSystem {
public:
    bool IsWindowsFamily() override {
        OSVERSIONINFOA version;
        memset(&version, 0, sizeof(version));
        version.dwOSVersionInfoSize = sizeof(version);
        return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    }

    // Only the system directory: a module of the same name next to the saver or
    // in the current directory must not be picked up instead.
    HMODULE LoadModule(const char* fileName) override { return LoadSystemLibrary(fileName); }

    FARPROC FindFunction(HMODULE module, const char* name) override {
        return GetProcAddress(module, name);
    }

    void ReleaseModule(HMODULE module) override { FreeLibrary(module); }
};

// Whether the user asked for a password ("ScreenSaveUsePassword" non-zero).
bool PasswordRequired() {
    HKEY key;
    if (RegOpenKeyA(HKEY_CURRENT_USER, "Control Panel\\Desktop", &key) != ERROR_SUCCESS) return false;
    DWORD value = 0;
    DWORD size = sizeof(value);
    const bool required = RegQueryValueExA(key, "ScreenSaveUsePassword", nullptr, nullptr,
                                           reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
                          value != 0;
    RegCloseKey(key);
    return required;
}

}  // namespace

PasswordSystem* SystemPasswordSystem() {
    static RealPasswordSystem system;
    return &system;
}

void CD3DScreensaver::PreparePassword() {
    password.windowsFamilyPlatform = passwordSystem->IsWindowsFamily();
    if (runMode != FullScreen || !password.windowsFamilyPlatform) return;
    if (!PasswordRequired()) return;
    password.module = passwordSystem->LoadModule("PASSWORD.CPL");
    if (!password.module) return;
    password.verify = reinterpret_cast<PasswordState::VerifyFunction>(
        reinterpret_cast<void*>(passwordSystem->FindFunction(password.module, "VerifyScreenSavePwd")));
}

void CD3DScreensaver::RunPasswordFlow() {
    if (!password.verify) {
        EndSaver();
        return;
    }
    // The system's dialog needs the screen: give up every device, keep the
    // Direct3D object and the unit table for the way back.
    for (int i = 0; i < displays.unitCount; ++i) ReleaseUnitDevice(i);
    for (int i = 0; i < displays.adapterCount; ++i) {
        if (!displays.adapters[i] || !displays.adapters[i]->window) continue;
        ShowWindow(displays.adapters[i]->window, SW_RESTORE);
        ShowWindow(displays.adapters[i]->window, SW_SHOWMAXIMIZED);
    }

    password.checking = true;
    const BOOL accepted = password.verify(mainWindow);
    password.checking = false;

    if (accepted) {
        displays.unitCount = 0;
        EndSaver();
        return;
    }

    // Refused or cancelled: back to the picture, and a fresh count of moves.
    SetCursor(nullptr);
    mouseMoveCount = 0;
    for (int i = 0; i < displays.unitCount; ++i) {
        DisplayUnit& unit = displays.units[i];
        D3DPRESENT_PARAMETERS parameters = unit.presentParameters;
        const HRESULT created =
            direct3D ? direct3D->CreateDevice(unit.adapterIndex, unit.deviceType, mainWindow, unit.behaviour,
                                              &parameters, &unit.device)
                     : E_FAIL;
        if (FAILED(created)) {
            unit.device = nullptr;
            SetErrorState(ResultDeviceCreationFailed);
            continue;
        }
        CreateUnitResources(i);
    }
}

void CD3DScreensaver::RunPasswordChange() {
    HMODULE mpr = passwordSystem->LoadModule("MPR.DLL");
    if (!mpr) return;
    auto change = reinterpret_cast<ChangePasswordFunction>(
        reinterpret_cast<void*>(passwordSystem->FindFunction(mpr, "PwdChangePasswordA")));
    if (change) change("SCRSAVE", commandWindow, 0, 0);
    passwordSystem->ReleaseModule(mpr);
}
