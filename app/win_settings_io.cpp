/*
 * Carries settings to and from one registry key or one dialog, each method forwarding to a helper
 * or Win32 call on the stored handle, with no caching and no report of a failed write.
 */
#include "app/win_settings_io.h"

#include <commctrl.h>

#include "host/win_registry.h"

bool RegistrySettingsStore::ReadValue(const char* name, void* buffer, uint32_t capacity, uint32_t* size) {
    return ReadValueBytes(key, name, buffer, capacity, size);
}

void RegistrySettingsStore::WriteNumber(const char* name, uint32_t value) { ::WriteNumber(key, name, value); }

void RegistrySettingsStore::WriteText(const char* name, const char* bytes, uint32_t count) {
    WriteBytes(key, name, REG_SZ, bytes, count);
}

// The indeterminate state counts as unchecked.
bool DialogSettingsControls::IsChecked(int32_t id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void DialogSettingsControls::SetChecked(int32_t id) { CheckDlgButton(dialog, id, BST_CHECKED); }

void DialogSettingsControls::SetText(int32_t id, const char* text) { SetDlgItemTextA(dialog, id, text); }

void DialogSettingsControls::GetText(int32_t id, char* buffer, int32_t capacity) {
    if (capacity <= 0) return;
    // An id with no control then reads as an empty string; longer text is cut to capacity - 1
    // characters.
    buffer[0] = '\0';
    GetDlgItemTextA(dialog, id, buffer, capacity);
}

void DialogSettingsControls::SetSliderPosition(int32_t id, int32_t position) {
    SendDlgItemMessageA(dialog, id, TBM_SETPOS, TRUE, position);
}

int32_t DialogSettingsControls::SliderPosition(int32_t id) {
    return static_cast<int32_t>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0));
}
