#include "app/win_derud_screensaver.h"

#include <commctrl.h>

#include <cstring>

#include "app/win_settings_io.h"
#include "graphics/crt_random.h"
#include "resources/resource_ids.h"

const char VelmarisRegistryKeyPath[] = "Software\\Orrintal Software\\Screensavers\\Velmaris";

namespace {

CDerudScreensaver* theApplication = nullptr;

// The settings key, created when missing; null on failure or without a path (an
// empty path would name HKEY_CURRENT_USER itself).
HKEY OpenSettingsKey(const char* path) {
    if (!path[0]) return nullptr;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

}  // namespace

CDerudScreensaver* TheApplication() { return theApplication; }

CDerudScreensaver::CDerudScreensaver() {
    DefineVelmarisSettings(&settings);
    theApplication = this;
    InitCommonControls();
    // The camera has already drawn its phases from a time seed; from here on the
    // sequence is fixed, so the sea looks the same on every run.
    crt::srand(0);
    strncpy(registryKeyPath, VelmarisRegistryKeyPath, sizeof(registryKeyPath) - 1);
    LoadStringA(GetModuleHandleA(nullptr), IDS_TITLE, title, sizeof(title));
    options.useDepthBuffer = true;
}

CDerudScreensaver::~CDerudScreensaver() {
    if (theApplication == this) theApplication = nullptr;
}

void CDerudScreensaver::LoadSettings() {
    HKEY key = OpenSettingsKey(registryKeyPath);
    if (!key) return;
    RegistrySettingsStore store(key);
    settings.ReadFromKey(store);
    LoadScreenSettings(key);
    ReadSoundSettings(key);
    RegCloseKey(key);
}

void CDerudScreensaver::StoreSettings() {
    HKEY key = OpenSettingsKey(registryKeyPath);
    if (!key) return;
    RegistrySettingsStore store(key);
    settings.WriteToKey(store);
    StoreScreenSettings(key);
    WriteSoundSettings(key);
    RegCloseKey(key);
}
