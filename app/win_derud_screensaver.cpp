#include "app/win_derud_screensaver.h"

#include <commctrl.h>

#include <cstring>

#include "app/win_settings_io.h"
#include "platform/crt_random.h"
#include "host/win_registry.h"
#include "resources/resource_ids.h"

const char VelmarisRegistryKeyPath[] = "Software\\Orrintal Software\\Screensavers\\Velmaris";

namespace {

CDerudScreensaver* theApplication = nullptr;

}  // namespace

CDerudScreensaver* TheApplication() { return theApplication; }

CDerudScreensaver::CDerudScreensaver() {
    DefineVelmarisSettings(&settings);
    theApplication = this;
    // The trackbars and tabs of the dialogs, the host's among them: the process's one call.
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
