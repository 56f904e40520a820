// AppSettings: the application's persistent settings as a small typed table that
// is moved generically between the registry and the configuration dialog. The
// table logic is platform-free; the registry key and the dialog are reached
// through the two narrow interfaces below (win_settings_io.h implements them).
#pragma once

#include <cstdint>

#include "resources/resource_ids.h"

enum SettingKind : int32_t {
    Flag = 0,          // REG_DWORD 0 or 1; a check box
    EditText = 1,      // REG_SZ; the window text of a control
    ReadOnlyText = 2,  // REG_SZ, read but never written; no control
    StoredText = 3,    // REG_SZ; no control
    Slider = 4,        // REG_DWORD; a trackbar, stored number = position + 1
};

constexpr int SettingTextSize = 256;
constexpr int SettingNameSize = 40;

struct SettingEntry {
    SettingKind kind;
    int32_t number;                // Slider value; 0 or 1 for Flag
    char text[SettingTextSize];    // text kinds, NUL-terminated
    int32_t controlId;             // 0 without a control
    char valueName[SettingNameSize];
};

// An open registry key, as the table sees it.
class SettingsStore {
public:
    // Copies the stored bytes of `name` into `buffer` and sets `*size` to their
    // count. False, with `buffer` untouched, when the value is absent or holds
    // more than `capacity` bytes. The registry type is not looked at.
    virtual bool ReadValue(const char* name, void* buffer, uint32_t capacity, uint32_t* size) = 0;
    virtual void WriteNumber(const char* name, uint32_t value) = 0;
    // Writes `count` bytes of `bytes` as a string value.
    virtual void WriteText(const char* name, const char* bytes, uint32_t count) = 0;

protected:
    ~SettingsStore() = default;
};

// The controls of a dialog, by identifier.
class SettingsControls {
public:
    virtual bool IsChecked(int32_t id) = 0;
    virtual void SetChecked(int32_t id) = 0;
    virtual void SetText(int32_t id, const char* text) = 0;
    // At most `capacity` - 1 characters and a NUL.
    virtual void GetText(int32_t id, char* buffer, int32_t capacity) = 0;
    virtual void SetSliderPosition(int32_t id, int32_t position) = 0;  // with redraw; the trackbar clamps
    virtual int32_t SliderPosition(int32_t id) = 0;

protected:
    ~SettingsControls() = default;
};

class AppSettings {
public:
    static constexpr int Capacity = 8;

    // Append an entry; both copy the value name (cut to 39 characters) and return
    // the entry's index, or -1 when the table is full.
    int DefineNumber(SettingKind kind, const char* valueName, int32_t controlId, int32_t initial);
    int DefineText(SettingKind kind, const char* valueName, int32_t controlId, const char* initial);

    // Every entry from or to the key, in table order, whatever type a value was
    // stored with. A number is read from up to 4 bytes (StoredNumber: fewer bytes
    // give the smaller number), a text from up to 256; absent values and values too
    // large leave their entry unchanged. Write errors are ignored.
    void ReadFromKey(SettingsStore& key);
    void WriteToKey(SettingsStore& key) const;

    // Every entry that has a control into or out of it.
    void ToDialog(SettingsControls& dialog) const;
    void FromDialog(SettingsControls& dialog);

    int Count() const { return count; }
    const SettingEntry& Entry(int index) const { return entries[index]; }
    SettingEntry& Entry(int index) { return entries[index]; }

    // The value of entry `index` (0 or 1 for Flag); no range check beyond the table.
    int32_t Number(int index) const { return entries[index].number; }
    const char* Text(int index) const { return entries[index].text; }

private:
    SettingEntry entries[Capacity] = {};
    int count = 0;
};

// The program's settings, in the order DefineVelmarisSettings gives them.
enum VelmarisSetting {
    WaterQualitySetting = 0,  // "Water Quality", IDC_WATER_QUALITY_TRACKBAR; 1..9 when written by the dialog
    SpeedSetting = 1,         // "Speed", IDC_SPEED_TRACKBAR; 1..101 when written by the dialog
    WindStrengthSetting = 2,  // "Wind Srength", IDC_WIND_STRENGTH_TRACKBAR; 1..101 when written by the dialog
    WebAddressSetting = 3,    // "URL1", never written
};

// Fills an empty table with the program's four settings, all 0 or empty.
void DefineVelmarisSettings(AppSettings* settings);
