// Registry values of every size and type, as LoadSettings reads them from the real
// registry (in a key of this test's own): the application's table, the host's sound
// values and its screen settings. The type a value was stored with is never looked at;
// a number takes up to 4 bytes, missing high bytes counting as zero; an adapter
// identifier is compared as stored; a text takes up to 256 bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/app/win_app_fixture.h"

namespace {

const char KeyPath[] = "Software\\Velmaris Tests\\Registry Values";

class RegistryValuesTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        RegDeleteTreeA(HKEY_CURRENT_USER, KeyPath);
        strcpy(app->registryKeyPath, KeyPath);
        adapter = AddAdapter("Card", {});
        memset(&adapter->identifier.DeviceIdentifier, 0xAA, sizeof(GUID));
    }
    void TearDown() override {
        RegDeleteTreeA(HKEY_CURRENT_USER, KeyPath);
        AppTest::TearDown();
    }

    // A fresh key holding the one value (and, below "Screen 1", a width of 800 for
    // the identifier cases).
    static void Put(const char* subkey, const char* name, DWORD type, const std::string& bytes) {
        RegDeleteTreeA(HKEY_CURRENT_USER, KeyPath);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        HKEY at = key;
        if (subkey) {
            ASSERT_EQ(RegCreateKeyExA(key, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &at, nullptr), ERROR_SUCCESS);
        }
        ASSERT_EQ(RegSetValueExA(at, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        if (at != key) RegCloseKey(at);
        RegCloseKey(key);
    }
    static void PutWidth800() {
        HKEY screen = nullptr;
        const std::string path = std::string(KeyPath) + "\\Screen 1";
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &screen,
                                  nullptr),
                  ERROR_SUCCESS);
        const DWORD width = 800;
        RegSetValueExA(screen, "Width", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&width), sizeof(width));
        RegCloseKey(screen);
    }

    AdapterRecord* adapter = nullptr;
};

std::string Repeat(int count, char c) { return std::string(static_cast<size_t>(count), c); }

TEST_F(RegistryValuesTest, SizesAndTypesInBothStores) {
    // Numbers, in each place a number is read from.
    const uint32_t kept = 77;
    const struct {
        const char* what;
        DWORD type;
        std::string bytes;
        uint32_t loaded;
    } numbers[] = {
        {"REG_DWORD", REG_DWORD, std::string("\x19\0\0\0", 4), 25},
        {"REG_BINARY of 4 bytes", REG_BINARY, "\x01\x02\x03\x04", 0x04030201u},
        {"REG_DWORD_BIG_ENDIAN: the bytes as stored", REG_DWORD_BIG_ENDIAN, std::string("\0\0\0\x2A", 4),
         0x2A000000u},
        {"REG_SZ \"12\" with its terminator", REG_SZ, std::string("12\0", 3), 0x3231u},
        {"REG_BINARY of 2 bytes", REG_BINARY, "\x05\x01", 0x0105u},
        {"REG_BINARY of 1 byte", REG_BINARY, "\x07", 7},
        {"REG_BINARY of no bytes holds nothing", REG_BINARY, "", kept},
        {"REG_BINARY of 5 bytes does not fit", REG_BINARY, std::string("\x07\0\0\0\0", 5), kept},
        {"REG_QWORD does not fit", REG_QWORD, std::string("\x2A\0\0\0\0\0\0\0", 8), kept},
    };
    const struct {
        const char* subkey;
        const char* name;
    } places[] = {{nullptr, "Speed"}, {nullptr, "Mute"}, {nullptr, "AllScreensSame"}, {"Screen 1", "Width"}};
    for (const auto& place : places) {
        for (const auto& c : numbers) {
            Put(place.subkey, place.name, c.type, c.bytes);
            app->settings.Entry(SpeedSetting).number = static_cast<int32_t>(kept);
            app->mute = static_cast<int32_t>(kept);
            app->reverseOrder = kept;
            adapter->savedWidth = kept;
            app->LoadSettings();
            const uint32_t loaded = !strcmp(place.name, "Speed")  ? static_cast<uint32_t>(app->settings.Number(SpeedSetting))
                                    : !strcmp(place.name, "Mute") ? static_cast<uint32_t>(app->mute)
                                    : !strcmp(place.name, "Width") ? adapter->savedWidth
                                                                   : app->reverseOrder;
            EXPECT_EQ(loaded, c.loaded) << place.name << ": " << c.what;
        }
    }

    // The identifier of a screen subkey: does it let the width of 800 through?
    const std::string ours = Repeat(16, '\xAA');
    const struct {
        const char* what;
        DWORD type;
        std::string bytes;  // "absent": no value
        bool applies;
    } identifiers[] = {
        {"this adapter's", REG_BINARY, ours, true},
        {"another adapter's", REG_BINARY, Repeat(16, '\xBB'), false},
        {"none", REG_NONE, "absent", true},
        {"this adapter's, as REG_NONE", REG_NONE, ours, true},
        {"the first 8 bytes of this adapter's", REG_BINARY, ours.substr(0, 8), false},
        {"8 zero bytes", REG_BINARY, Repeat(8, '\0'), true},
        {"a REG_DWORD 0", REG_DWORD, Repeat(4, '\0'), true},
        {"no bytes", REG_BINARY, "", true},
        {"this adapter's and 4 zero bytes", REG_BINARY, ours + Repeat(4, '\0'), true},
        // Longer than a GUID: it cannot be read as one and counts as none.
        {"this adapter's and one more byte", REG_BINARY, ours + "\x01", true},
        {"another adapter's and one more byte", REG_BINARY, Repeat(16, '\xBB') + "\x01", true},
    };
    for (const auto& c : identifiers) {
        if (c.bytes == "absent") {
            RegDeleteTreeA(HKEY_CURRENT_USER, KeyPath);
        } else {
            Put("Screen 1", "Adapter ID", c.type, c.bytes);
        }
        PutWidth800();
        adapter->savedWidth = 0;
        app->LoadSettings();
        EXPECT_EQ(adapter->savedWidth, c.applies ? 800u : 0u) << c.what;
    }

    // Texts: "URL1", a buffer of 256 bytes.
    const struct {
        const char* what;
        DWORD type;
        std::string bytes;
        std::string loaded;  // "kept": as before
    } texts[] = {
        {"REG_SZ", REG_SZ, std::string("http://a\0", 9), "http://a"},
        {"REG_BINARY without a terminator", REG_BINARY, "http://b", "http://b"},
        {"REG_EXPAND_SZ, not expanded", REG_EXPAND_SZ, std::string("%TEMP%\0", 7), "%TEMP%"},
        {"REG_MULTI_SZ: its first string", REG_MULTI_SZ, std::string("a\0b\0\0", 5), "a"},
        {"REG_DWORD", REG_DWORD, std::string("abc\0", 4), "abc"},
        {"255 characters and the terminator", REG_SZ, Repeat(255, 'u') + '\0', Repeat(255, 'u')},
        {"256 bytes without a terminator: the first 255", REG_BINARY, Repeat(256, 'u'), Repeat(255, 'u')},
        {"256 characters and the terminator do not fit", REG_SZ, Repeat(256, 'u') + '\0', "kept"},
        {"257 bytes do not fit", REG_BINARY, Repeat(257, 'u'), "kept"},
    };
    for (const auto& c : texts) {
        Put(nullptr, "URL1", c.type, c.bytes);
        strcpy(app->settings.Entry(WebAddressSetting).text, "kept");
        app->LoadSettings();
        EXPECT_EQ(std::string(app->settings.Text(WebAddressSetting)), c.loaded) << c.what;
    }
}

}  // namespace
