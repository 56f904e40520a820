#include "app/win_derud_screensaver.h"

#include <commctrl.h>

#include <cstring>

#include "graphics/crt_random.h"
#include "resources/resource_ids.h"

const char VelmarisRegistryKeyPath[] = "Software\\Orrintal Software\\Screensavers\\Velmaris";

CDerudScreensaver::CDerudScreensaver() {
    InitCommonControls();
    // The camera has already drawn its phases from a time seed; from here on the
    // sequence is fixed, so the sea looks the same on every run.
    crt::srand(0);
    strncpy(registryKeyPath, VelmarisRegistryKeyPath, sizeof(registryKeyPath) - 1);
    LoadStringA(GetModuleHandleA(nullptr), IDS_TITLE, title, sizeof(title));
    options.useDepthBuffer = true;
}

CDerudScreensaver::~CDerudScreensaver() = default;
