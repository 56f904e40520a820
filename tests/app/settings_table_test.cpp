#include "app/settings_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

// A registry key as a map of value names to raw bytes.
class MapStore : public SettingsStore {
public:
    std::map<std::string, std::string> values;
    // Counts calls that arrive through the SettingsStore interface; PutNumber and direct changes
    // to values leave it alone, so a test can prepare the key without disturbing the count.
    int writes = 0;

    bool ReadValue(const char* name, void* buffer, uint32_t capacity, uint32_t* size) override {
        auto found = values.find(name);
        // An absent name and a value larger than the buffer end the same way: false, with buffer
        // and size untouched. A value shorter than the buffer is accepted, and the bytes behind it
        // stay as the caller left them.
        if (found == values.end() || found->second.size() > capacity) return false;
        memcpy(buffer, found->second.data(), found->second.size());
        *size = static_cast<uint32_t>(found->second.size());
        return true;
    }
    void WriteNumber(const char* name, uint32_t value) override {
        // The four bytes are kept in the machine's own order, which is what Number copies back, so
        // the two must change together.
        values[name] = std::string(reinterpret_cast<const char*>(&value), 4);
        ++writes;
    }
    void WriteText(const char* name, const char* bytes, uint32_t count) override {
        values[name] = std::string(bytes, count);
        ++writes;
    }
    void PutNumber(const char* name, uint32_t value) { values[name] = std::string(reinterpret_cast<const char*>(&value), 4); }
    uint32_t Number(const char* name) {
        uint32_t v = 0;
        // at() throws for a name that was not stored instead of quietly adding an empty entry, and
        // the value must hold at least four bytes.
        memcpy(&v, values.at(name).data(), 4);
        return v;
    }
};

class MapControls : public SettingsControls {
public:
    std::map<int32_t, int32_t> positions;
    std::map<int32_t, bool> checks;
    std::map<int32_t, std::string> texts;

    // Indexing the map adds a missing control as unchecked, so asking about an unknown id gives
    // false rather than an error; positions and texts work likewise with 0 and an empty text.
    bool IsChecked(int32_t id) override { return checks[id]; }
    void SetChecked(int32_t id) override { checks[id] = true; }
    void SetText(int32_t id, const char* text) override { texts[id] = text; }
    void GetText(int32_t id, char* buffer, int32_t capacity) override {
        const std::string& t = texts[id];
        // One byte is reserved for the terminator, so capacity must be at least 1. With a capacity
        // of 256, a text of 300 characters is cut to 255.
        const size_t n = t.size() < static_cast<size_t>(capacity - 1) ? t.size() : capacity - 1;
        memcpy(buffer, t.data(), n);
        buffer[n] = '\0';
    }
    void SetSliderPosition(int32_t id, int32_t position) override { positions[id] = position; }
    int32_t SliderPosition(int32_t id) override { return positions[id]; }
};

AppSettings Velmaris() {
    AppSettings s;
    DefineVelmarisSettings(&s);
    return s;
}

TEST(AppSettings, TheProgramsTableInOrder) {
    const AppSettings s = Velmaris();
    // This has to stop the test when it fails, because the loop below reads entries 0 to 3.
    ASSERT_EQ(s.Count(), 4);
    const struct {
        const char* name;
        SettingKind kind;
        int32_t control;
    } expected[] = {{"Water Quality", Slider, 1021}, {"Speed", Slider, 1018}, {"Wind Srength", Slider, 1020},
                    {"URL1", ReadOnlyText, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(s.Entry(i).valueName, expected[i].name);
        EXPECT_EQ(s.Entry(i).kind, expected[i].kind);
        EXPECT_EQ(s.Entry(i).controlId, expected[i].control);
        EXPECT_EQ(s.Entry(i).number, 0);
        EXPECT_STREQ(s.Entry(i).text, "");
    }
}

TEST(AppSettings, ReadingKeepsWhatIsAbsentOrDoesNotFit) {
    AppSettings s = Velmaris();
    s.Entry(SpeedSetting).number = 77;
    strcpy(s.Entry(WebAddressSetting).text, "http://kept");
    MapStore key;
    key.PutNumber("Water Quality", 20);              // not repaired on loading
    // The array form with a count of 2 is needed because the text contains a zero byte. The
    // entry's number starts at 0, and 05 00 must come out as 5.
    key.values["Wind Srength"] = std::string("\x05\x00", 2);  // shorter than a number: its high bytes 0
    key.values["URL1"] = std::string(257, 'u');      // one byte too many for the buffer
    s.ReadFromKey(key);
    EXPECT_EQ(s.Number(WaterQualitySetting), 20);
    EXPECT_EQ(s.Number(SpeedSetting), 77);
    EXPECT_EQ(s.Number(WindStrengthSetting), 5);
    EXPECT_STREQ(s.Text(WebAddressSetting), "http://kept");
}

TEST(AppSettings, ReadsTextsWithOrWithoutTerminator) {
    AppSettings s = Velmaris();
    MapStore key;
    // The count 13 covers the 8 characters of the address, the zero and the 4 characters behind
    // it; without it the string would end at the zero and the case would test nothing.
    key.values["URL1"] = std::string("http://a\0junk", 13);
    s.ReadFromKey(key);
    EXPECT_STREQ(s.Text(WebAddressSetting), "http://a");
    key.values["URL1"] = std::string(256, 'u');  // fills the buffer, no terminator
    s.ReadFromKey(key);
    // All 256 stored bytes fit, yet 255 characters are expected: the last byte of the buffer has
    // to give way to a terminator.
    EXPECT_EQ(strlen(s.Text(WebAddressSetting)), 255u);
}

TEST(AppSettings, FlagsAndTextKindsFollowTheirKind) {
    AppSettings s;
    s.DefineNumber(Flag, "F", 10, 0);
    s.DefineText(EditText, "E", 11, "edit");
    s.DefineText(StoredText, "S", 0, "stored");
    s.DefineText(ReadOnlyText, "R", 0, "read only");
    MapStore key;
    // 0x100 has a lowest byte of 0, so a flag read from that byte alone would come out false.
    key.PutNumber("F", 0x100);  // any non-zero byte makes it true
    s.ReadFromKey(key);
    EXPECT_EQ(s.Number(0), 1);

    MapStore written;
    s.WriteToKey(written);
    EXPECT_EQ(written.Number("F"), 1u);
    EXPECT_EQ(written.values.at("E").size(), 255u);  // the fixed byte count, whatever the length
    EXPECT_STREQ(written.values.at("E").c_str(), "edit");
    EXPECT_STREQ(written.values.at("S").c_str(), "stored");
    EXPECT_EQ(written.values.count("R"), 0u);

    MapControls dialog;
    s.ToDialog(dialog);
    EXPECT_TRUE(dialog.checks[10]);
    EXPECT_EQ(dialog.texts[11], "edit");
    // The stored and read-only texts were defined with control 0; a second entry in the map would
    // mean that one of them had been sent to the dialog.
    EXPECT_EQ(dialog.texts.size(), 1u);
    dialog.checks[10] = false;
    dialog.texts[11] = std::string(300, 'x');
    s.FromDialog(dialog);
    EXPECT_EQ(s.Number(0), 0);
    EXPECT_EQ(strlen(s.Text(1)), 255u);
}

TEST(AppSettings, WritesTheSlidersAndNeverTheAddress) {
    AppSettings s = Velmaris();
    strcpy(s.Entry(WebAddressSetting).text, "http://not.written");
    s.Entry(SpeedSetting).number = -1;
    MapStore key;
    s.WriteToKey(key);
    EXPECT_EQ(key.writes, 3);
    EXPECT_EQ(key.values.count("URL1"), 0u);
    EXPECT_EQ(key.Number("Speed"), 0xFFFFFFFFu);
}

TEST(AppSettings, TrackbarPositionIsTheNumberLessOne) {
    AppSettings s = Velmaris();
    const struct {
        int32_t number;
        int32_t position;
    } cases[] = {{0, -1}, {1, 0}, {51, 50}, {20, 19}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX - 1}};
    for (const auto& c : cases) {
        s.Entry(SpeedSetting).number = c.number;
        MapControls dialog;
        s.ToDialog(dialog);
        EXPECT_EQ(dialog.positions[IDC_SPEED_TRACKBAR], c.position) << c.number;
    }
    MapControls dialog;
    // The way back adds one: position 0 becomes 1, 100 becomes 101 and 8 becomes 9.
    dialog.positions = {{IDC_SPEED_TRACKBAR, 0}, {IDC_WIND_STRENGTH_TRACKBAR, 100}, {IDC_WATER_QUALITY_TRACKBAR, 8}};
    s.FromDialog(dialog);
    EXPECT_EQ(s.Number(SpeedSetting), 1);
    EXPECT_EQ(s.Number(WindStrengthSetting), 101);
    EXPECT_EQ(s.Number(WaterQualitySetting), 9);
}

TEST(AppSettings, AFullTableRefusesMoreEntries) {
    AppSettings s;
    // The same name is used for every entry, so duplicates must be accepted, and each call must
    // return the index of the entry it added.
    for (int i = 0; i < AppSettings::Capacity; ++i) EXPECT_EQ(s.DefineNumber(Slider, "n", 0, 0), i);
    EXPECT_EQ(s.DefineText(StoredText, "one too many", 0, ""), -1);
    EXPECT_EQ(s.Count(), AppSettings::Capacity);
    const std::string longName(100, 'n');
    AppSettings t;
    t.DefineNumber(Slider, longName.c_str(), 0, 0);
    EXPECT_EQ(strlen(t.Entry(0).valueName), 39u);
}

}  // namespace
