/*
 * Keeps the program's settings in a fixed table and moves them between the registry and the
 * configuration dialog. The define methods append entries; the four transfer methods then walk the
 * table and let each entry's kind choose the conversion. Values pass through the entries in
 * memory, so what FromDialog takes reaches the registry only through a later WriteToKey. Entries
 * must be defined before a transfer, since the loops stop at the current count.
 */
#include "app/settings_table.h"

#include <cstring>

#include "host/registry_values.h"

namespace {

// Needs a capacity of at least 1. strncpy adds no NUL when the source fills the space, so the last
// byte is set by hand; a null source gives an empty text.
void CopyText(char* to, int capacity, const char* from) {
    if (!from) from = "";
    strncpy(to, from, capacity - 1);
    to[capacity - 1] = '\0';
}

}  // namespace

// The index returned is the entry's place in the table, so the order of the calls fixes the
// numbers by which callers find their settings.
int AppSettings::DefineNumber(SettingKind kind, const char* valueName, int32_t controlId, int32_t initial) {
    if (count >= Capacity) return -1;
    SettingEntry& entry = entries[count];
    entry = SettingEntry{};
    entry.kind = kind;
    entry.number = initial;
    entry.controlId = controlId;
    CopyText(entry.valueName, SettingNameSize, valueName);
    return count++;
}

// On a full table the -1 is passed on and no text is copied, as there is no entry to hold it.
int AppSettings::DefineText(SettingKind kind, const char* valueName, int32_t controlId, const char* initial) {
    const int index = DefineNumber(kind, valueName, controlId, 0);
    if (index >= 0) CopyText(entries[index].text, SettingTextSize, initial);
    return index;
}

void AppSettings::ReadFromKey(SettingsStore& key) {
    for (int i = 0; i < count; ++i) {
        SettingEntry& entry = entries[i];
        switch (entry.kind) {
        case Flag:
        case Slider: {
            uint8_t bytes[StoredNumberSize];
            uint32_t size = 0;
            uint32_t stored = 0;
            if (!key.ReadValue(entry.valueName, bytes, sizeof(bytes), &size) || !StoredNumber(bytes, size, &stored))
                break;
            // A stored 0xFFFFFFFF becomes -1 in a slider entry, and WriteToKey's cast back to
            // unsigned restores the same bits. For a flag, a stored 7 becomes 1.
            entry.number = entry.kind == Flag ? (stored != 0 ? 1 : 0) : static_cast<int32_t>(stored);
            break;
        }
        case EditText:
        case ReadOnlyText:
        case StoredText: {
            // Read aside: a value too long for the buffer must leave the text as it was.
            char stored[SettingTextSize];
            uint32_t size = 0;
            if (!key.ReadValue(entry.valueName, stored, sizeof(stored), &size)) break;
            // The registry does not promise a terminator; a full buffer without one
            // keeps its first 255 bytes.
            if (size >= sizeof(stored)) size = sizeof(stored) - 1;
            stored[size] = '\0';
            memcpy(entry.text, stored, sizeof(stored));
            break;
        }
        }
    }
}

void AppSettings::WriteToKey(SettingsStore& key) const {
    for (int i = 0; i < count; ++i) {
        const SettingEntry& entry = entries[i];
        switch (entry.kind) {
        case Flag: key.WriteNumber(entry.valueName, entry.number != 0 ? 1 : 0); break;
        case Slider: key.WriteNumber(entry.valueName, static_cast<uint32_t>(entry.number)); break;
        case EditText:
        case StoredText: key.WriteText(entry.valueName, entry.text, SettingTextSize - 1); break;
        case ReadOnlyText: break;
        }
    }
}

void AppSettings::ToDialog(SettingsControls& dialog) const {
    for (int i = 0; i < count; ++i) {
        const SettingEntry& entry = entries[i];
        switch (entry.kind) {
        case Flag:
            // The interface can only set a check mark, so a 0 relies on the box starting out
            // unchecked.
            if (entry.number != 0) dialog.SetChecked(entry.controlId);
            break;
        case EditText: dialog.SetText(entry.controlId, entry.text); break;
        case Slider: {
            // A stored INT32_MIN must not overflow on its way to the (clamping) trackbar.
            const int64_t position = static_cast<int64_t>(entry.number) - 1;
            // A number of 1 gives position 0. The initial 0 gives -1, which the trackbar clamps to
            // 0, so FromDialog reads it back as 1.
            dialog.SetSliderPosition(entry.controlId,
                                     position < INT32_MIN ? INT32_MIN : static_cast<int32_t>(position));
            break;
        }
        case ReadOnlyText:
        case StoredText: break;
        }
    }
}

void AppSettings::FromDialog(SettingsControls& dialog) {
    for (int i = 0; i < count; ++i) {
        SettingEntry& entry = entries[i];
        switch (entry.kind) {
        case Flag: entry.number = dialog.IsChecked(entry.controlId) ? 1 : 0; break;
        case EditText:
            // Cleared first so that no bytes of a longer earlier text remain behind a shorter new
            // one.
            memset(entry.text, 0, sizeof(entry.text));
            dialog.GetText(entry.controlId, entry.text, SettingTextSize);
            entry.text[SettingTextSize - 1] = '\0';
            break;
        case Slider: {
            // Undoes ToDialog's shift: position 100 becomes 101. The sum is 64-bit so that
            // INT32_MAX + 1 can be capped instead of overflowing.
            const int64_t number = static_cast<int64_t>(dialog.SliderPosition(entry.controlId)) + 1;
            entry.number = number > INT32_MAX ? INT32_MAX : static_cast<int32_t>(number);
            break;
        }
        case ReadOnlyText:
        case StoredText: break;
        }
    }
}

// The calls must keep the order of VelmarisSetting, whose values index the table; an entry
// inserted between them would shift the later ones.
void DefineVelmarisSettings(AppSettings* settings) {
    settings->DefineNumber(Slider, "Water Quality", IDC_WATER_QUALITY_TRACKBAR, 0);
    settings->DefineNumber(Slider, "Speed", IDC_SPEED_TRACKBAR, 0);
    // "Srength" as it is written: the registry value name users' stored settings carry.
    settings->DefineNumber(Slider, "Wind Srength", IDC_WIND_STRENGTH_TRACKBAR, 0);
    settings->DefineText(ReadOnlyText, "URL1", 0, "");
}
