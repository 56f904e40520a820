// CDerudScreensaver: the Velmaris application on top of the saver host. It adds
// the settings, the dialogs and one scene per display unit.
#pragma once

#include "app/settings_table.h"
#include "host/win_screensaver.h"
#include "scene/win_device_scene.h"

class CDerudScreensaver : public CD3DScreensaver {
public:
    CDerudScreensaver();
    ~CDerudScreensaver();

    // Everything from or to the registry key: the table, the host's screen settings
    // and the sound settings. A key that cannot be opened changes nothing.
    void LoadSettings() override;
    void StoreSettings();

    void OpenConfigDialog() override;
    bool HandleConfigMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    // Speed, wind strength, water quality and the web address; read them with
    // settings.Number(SpeedSetting) and the like (app/settings_table.h).
    AppSettings settings;

    // The scene hooks (win_scene_hooks.cpp): each display unit draws the scene of the
    // slot of its index.
    void SelectUnit(int unitIndex) override;
    ResultCode AcceptDevice(const D3DCAPS8* caps, DWORD behaviour, D3DFORMAT format) override;
    ResultCode AcquireVolatileResources() override;
    ResultCode DrawFrame() override;
    ResultCode ReleaseVolatileResources() override;

    static constexpr int SceneSlotCount = 10;
    DeviceScene scenes[SceneSlotCount];
    int selectedUnit = 0;
};

// The key below HKEY_CURRENT_USER that holds every setting of the program.
extern const char VelmarisRegistryKeyPath[];

// The one application object; the configuration dialog reaches it here.
CDerudScreensaver* TheApplication();
