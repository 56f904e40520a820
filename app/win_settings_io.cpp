#include "app/win_settings_io.h"

#include <commctrl.h>

bool RegistrySettingsStore::ReadValue(const char* name, void* buffer, uint32_t capacity, uint32_t* size) {
    // Ask for the size first: a read into a buffer that is too small may leave it
    // half written, and the caller's value must stay as it was.
    DWORD stored = 0;
    if (RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &stored) != ERROR_SUCCESS || stored > capacity)
        return false;
    DWORD read = capacity;
    if (RegQueryValueExA(key, name, nullptr, nullptr, static_cast<BYTE*>(buffer), &read) != ERROR_SUCCESS)
        return false;
    *size = read;
    return true;
}

void RegistrySettingsStore::WriteNumber(const char* name, uint32_t value) {
    const DWORD stored = value;
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof(stored));
}

void RegistrySettingsStore::WriteText(const char* name, const char* bytes, uint32_t count) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes), count);
}

bool DialogSettingsControls::IsChecked(int32_t id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void DialogSettingsControls::SetChecked(int32_t id) { CheckDlgButton(dialog, id, BST_CHECKED); }

void DialogSettingsControls::SetText(int32_t id, const char* text) { SetDlgItemTextA(dialog, id, text); }

void DialogSettingsControls::GetText(int32_t id, char* buffer, int32_t capacity) {
    if (capacity <= 0) return;
    buffer[0] = '\0';
    GetDlgItemTextA(dialog, id, buffer, capacity);
}

void DialogSettingsControls::SetSliderPosition(int32_t id, int32_t position) {
    SendDlgItemMessageA(dialog, id, TBM_SETPOS, TRUE, position);
}

int32_t DialogSettingsControls::SliderPosition(int32_t id) {
    return static_cast<int32_t>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0));
}
