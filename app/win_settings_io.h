// The settings table's view of an open registry key and of a dialog's controls.
#pragma once

#include <windows.h>

#include "app/settings_table.h"

// Borrows the key: nothing here opens or closes it, so it must stay open while the store is in use
// and be closed by its owner.
class RegistrySettingsStore final : public SettingsStore {
public:
    explicit RegistrySettingsStore(HKEY openKey) : key(openKey) {}
    bool ReadValue(const char* name, void* buffer, uint32_t capacity, uint32_t* size) override;
    void WriteNumber(const char* name, uint32_t value) override;
    void WriteText(const char* name, const char* bytes, uint32_t count) override;

private:
    HKEY key;
};

class DialogSettingsControls final : public SettingsControls {
public:
    explicit DialogSettingsControls(HWND window) : dialog(window) {}
    bool IsChecked(int32_t id) override;
    // Can only tick a control; no method here clears one, or its neighbours in a radio group.
    void SetChecked(int32_t id) override;
    void SetText(int32_t id, const char* text) override;
    void GetText(int32_t id, char* buffer, int32_t capacity) override;
    // The trackbar clamps this to its range, so the range must be set first.
    void SetSliderPosition(int32_t id, int32_t position) override;
    int32_t SliderPosition(int32_t id) override;

private:
    HWND dialog;
};
