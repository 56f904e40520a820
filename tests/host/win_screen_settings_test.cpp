// The host's settings in the real registry (a key of the tests' own, removed
// around every test), the texts of the display settings page, and the opening of
// the sound channel at the end of start-up.
#include "host/win_screen_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "tests/doubles/fake_dsound.h"
#include "tests/host/support/win_host_access.h"

namespace {

// Checks how screen and sound settings pass between a host object and the registry, and which text
// numbers and sound behaviour follow from the host's state. TestHost fills the monitor and adapter
// tables by hand, so no real display is consulted. HostSettingsTest supplies an open, empty key,
// which the tests hand to the load and store methods. Loading leaves a field alone when its value
// is absent, so the tables of cases build a new host for each row. The sound channel and page text
// tests do not use the registry.
const char TestKeyPath[] = "Software\\Velmaris Tests\\Host Settings";

// Monitors take their index from the order of the Add calls. The subkeys count from 1, so the
// first monitor added belongs to "Screen 1", whether or not it has an adapter.
class TestHost : public HostAccess<CD3DScreensaver> {
public:
    ~TestHost() = default;
    using CD3DScreensaver::OpenSoundChannel;

    // A monitor driven by a new adapter record; returns the record.
    AdapterRecord* AddMonitorWithAdapter(const char* adapterName, BYTE idByte) {
        const int m = displays.monitorCount++;
        MonitorRecord& monitor = displays.monitors[m];
        strcpy(monitor.adapterName, adapterName);
        // A made-up handle, not null and different for each monitor: 0x100 for the first, 0x101
        // for the second.
        monitor.monitor = reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x100 + m));
        // Read before adapterCount grows below, so it names the slot the new record is about to
        // fill. After one monitor without an adapter, the next monitor has index 1 but its adapter
        // index 0.
        monitor.adapterIndex = displays.adapterCount;
        // The braces zero the record, so a saved mode that was not loaded reads as 0 by 0 and
        // D3DFMT_UNKNOWN.
        AdapterRecord* adapter = new AdapterRecord{};
        adapter->monitorIndex = m;
        // All 16 bytes get the same value, which lets a test name an identifier by a single byte.
        memset(&adapter->identifier.DeviceIdentifier, idByte, sizeof(GUID));
        displays.adapters[displays.adapterCount++] = adapter;
        return adapter;
    }
    void AddMonitorWithoutAdapter() {
        MonitorRecord& monitor = displays.monitors[displays.monitorCount++];
        strcpy(monitor.adapterName, "no adapter");
        // Marks a monitor without an adapter. adapterCount does not move, so monitor and adapter
        // indexes differ from here on.
        monitor.adapterIndex = -1;
    }
};

class HostSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what a run that ended before its TearDown may have left behind.
        RegDeleteTreeA(HKEY_CURRENT_USER, TestKeyPath);
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, TestKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegCloseKey(key);
        RegDeleteTreeA(HKEY_CURRENT_USER, TestKeyPath);
        // RegDeleteKeyA fails on a key that still has subkeys, so the parent goes only when
        // nothing else lives under it.
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Velmaris Tests");
    }

    // An ASSERT macro needs a void function, and a failure here leaves this helper, not the test
    // that called it.
    static void PutDword(HKEY at, const char* name, DWORD value) {
        ASSERT_EQ(RegSetValueExA(at, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4), ERROR_SUCCESS);
    }
    // A null subkey reads from the key itself. Any registry type is accepted, but the data must be
    // exactly four bytes long.
    static bool GetDword(HKEY at, const char* subkey, const char* name, DWORD* value) {
        DWORD size = sizeof(*value);
        return RegGetValueA(at, subkey, name, RRF_RT_ANY, nullptr, value, &size) == ERROR_SUCCESS && size == 4;
    }
    // Opens the numbered subkey, creating it if needed. The caller closes the handle.
    HKEY Screen(int number) {
        HKEY screen = nullptr;
        const std::string name = "Screen " + std::to_string(number);
        RegCreateKeyExA(key, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &screen, nullptr);
        return screen;
    }

    HKEY key = nullptr;
};

TEST_F(HostSettingsTest, ScreenValuesFollowTheAdapterIdentifier) {
    // Stored for adapter 0xAA..., with every value set.
    const struct {
        const char* what;
        // An int rather than a byte, so that -1 stays distinct from every possible byte value.
        int storedId;  // -1: no "Adapter ID" value at all
        bool suppliesMode;
    } cases[] = {
        {"same adapter", 0xAA, true},
        {"another adapter", 0xBB, false},
        {"all-zero identifier", 0x00, true},
        {"no identifier", -1, true},
    };
    for (const auto& c : cases) {
        // With a null subkey this empties the key but keeps it, so the handle from SetUp stays
        // usable for the next row.
        RegDeleteTreeA(key, nullptr);
        HKEY screen = Screen(1);
        if (c.storedId >= 0) {
            BYTE id[16];
            memset(id, c.storedId, sizeof(id));
            RegSetValueExA(screen, "Adapter ID", 0, REG_BINARY, id, sizeof(id));
        }
        PutDword(screen, "Leave Black", 1);
        PutDword(screen, "Disable Hardware", 1);
        PutDword(screen, "Width", 800);
        PutDword(screen, "Height", 600);
        PutDword(screen, "Format", D3DFMT_R5G6B5);
        RegCloseKey(screen);

        TestHost host;
        AdapterRecord* adapter = host.AddMonitorWithAdapter("Card", 0xAA);
        host.LoadScreenSettings(key);
        // Expected in every row: this value is taken whatever identifier is stored. The others are
        // dropped when the identifier is another card's, as with 0xBB against 0xAA, and the record
        // keeps its zeros.
        EXPECT_TRUE(adapter->leaveBlack) << c.what;
        EXPECT_EQ(adapter->disableHardware, c.suppliesMode) << c.what;
        EXPECT_EQ(adapter->savedWidth, c.suppliesMode ? 800u : 0u) << c.what;
        EXPECT_EQ(adapter->savedHeight, c.suppliesMode ? 600u : 0u) << c.what;
        EXPECT_EQ(adapter->savedFormat, c.suppliesMode ? D3DFMT_R5G6B5 : D3DFMT_UNKNOWN) << c.what;
    }
}

TEST_F(HostSettingsTest, AbsentValuesLeaveTheRecordAlone) {
    TestHost host;
    AdapterRecord* adapter = host.AddMonitorWithAdapter("Card", 0xAA);
    // Values that differ from a new record's, so that loading defaults over them would show.
    adapter->savedWidth = 1024;
    adapter->disableHardware = true;
    host.reverseOrder = 1;
    host.LoadScreenSettings(key);
    EXPECT_EQ(adapter->savedWidth, 1024u);
    EXPECT_TRUE(adapter->disableHardware);
    EXPECT_EQ(host.reverseOrder, 1u);
    // Loading creates the monitor's subkey, empty.
    HKEY screen = nullptr;
    EXPECT_EQ(RegOpenKeyExA(key, "Screen 1", 0, KEY_READ, &screen), ERROR_SUCCESS);
    RegCloseKey(screen);
}

TEST_F(HostSettingsTest, StoreWritesOneSubkeyPerMonitorWithAnAdapter) {
    TestHost host;
    host.AddMonitorWithoutAdapter();  // monitor 1: no subkey
    // Monitor index 1 but adapter index 0. Its subkey is "Screen 2", so the number follows the
    // monitor and not the adapter.
    AdapterRecord* second = host.AddMonitorWithAdapter("Second", 0x22);
    AdapterRecord* third = host.AddMonitorWithAdapter("Third", 0x33);
    second->leaveBlack = true;
    second->savedWidth = 640;
    second->savedHeight = 480;
    second->savedFormat = D3DFMT_X8R8G8B8;
    third->disableHardware = true;
    host.reverseOrder = 1;
    host.StoreScreenSettings(key);

    HKEY none = nullptr;
    EXPECT_NE(RegOpenKeyExA(key, "Screen 1", 0, KEY_READ, &none), ERROR_SUCCESS);
    DWORD v = 0;
    // reverseOrder is stored under this name, in the key itself and not in a screen's subkey.
    ASSERT_TRUE(GetDword(key, nullptr, "AllScreensSame", &v));
    EXPECT_EQ(v, 1u);
    const struct {
        const char* subkey;
        const char* name;
        DWORD value;
    } expected[] = {
        {"Screen 2", "Leave Black", 1},      {"Screen 2", "Disable Hardware", 0}, {"Screen 2", "Width", 640},
        {"Screen 2", "Height", 480},         {"Screen 2", "Format", D3DFMT_X8R8G8B8}, {"Screen 3", "Leave Black", 0},
        {"Screen 3", "Disable Hardware", 1}, {"Screen 3", "Width", 0},
    };
    // Fields that were not set are written too, as zeros: "Screen 3" has a "Width" of 0 rather
    // than none.
    for (const auto& e : expected) {
        ASSERT_TRUE(GetDword(key, e.subkey, e.name, &v)) << e.subkey << " " << e.name;
        EXPECT_EQ(v, e.value) << e.subkey << " " << e.name;
    }
    // Larger than an identifier, so a size of 16 below is the true length and not a cut-off one.
    BYTE id[32] = {};
    DWORD size = sizeof(id);
    DWORD type = 0;
    ASSERT_EQ(RegGetValueA(key, "Screen 3", "Adapter ID", RRF_RT_ANY, &type, id, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    ASSERT_EQ(size, 16u);
    for (BYTE b : std::string(reinterpret_cast<char*>(id), 16)) EXPECT_EQ(b, 0x33);

    // And back into a fresh host with the same adapters.
    TestHost again;
    // The monitors must be added in the same order and with the same identifier bytes, because the
    // subkeys go by position and the saved modes by identifier.
    again.AddMonitorWithoutAdapter();
    AdapterRecord* loaded = again.AddMonitorWithAdapter("Second", 0x22);
    again.AddMonitorWithAdapter("Third", 0x33);
    again.LoadScreenSettings(key);
    EXPECT_TRUE(loaded->leaveBlack);
    EXPECT_EQ(loaded->savedWidth, 640u);
    EXPECT_EQ(loaded->savedFormat, D3DFMT_X8R8G8B8);
    // The third monitor's record, which is the second adapter.
    EXPECT_TRUE(again.displays.adapters[1]->disableHardware);
    EXPECT_EQ(again.reverseOrder, 1u);
}

TEST_F(HostSettingsTest, SoundSettingsAreRepairedOnLoading) {
    const DWORD absent = 0xDEADBEEF;
    const DWORD empty = 0xE0E0E0E0;  // a value of no bytes
    // Both levels are accepted from 1 to 101. A stored number outside that range, such as 0 or
    // 102, becomes 101 for the volume and 51 for the balance.
    const struct {
        DWORD volume, balance;
        int32_t expectedVolume, expectedBalance;
    } cases[] = {
        {absent, absent, 101, 50},  // a user without the values: balance keeps the constructor's 50
        {0, 0, 101, 51},
        {empty, empty, 101, 50},  // holds nothing: balance keeps its 50, as when absent
        {102, 102, 101, 51},
        {0xFFFFFFFF, 0xFFFFFFFB, 101, 51},  // -1 and -5, compared unsigned
        {101, 101, 101, 101},
        {1, 1, 1, 1},
        {37, 51, 37, 51},
    };
    for (const auto& c : cases) {
        // Both values are removed first, so that an absent one is not left over from the previous
        // row.
        RegDeleteValueA(key, "Dozorid Sound");
        RegDeleteValueA(key, "Sound Balance");
        for (const auto& [name, value] : {std::pair<const char*, DWORD>{"Dozorid Sound", c.volume},
                                          std::pair<const char*, DWORD>{"Sound Balance", c.balance}}) {
            // Creates a value that exists with the type REG_DWORD but holds no data, which is a
            // different case from no value at all.
            if (value == empty) RegSetValueExA(key, name, 0, REG_DWORD, nullptr, 0);
            else if (value != absent) PutDword(key, name, value);
        }
        TestHost host;
        host.ReadSoundSettings(key);
        EXPECT_EQ(host.volume, c.expectedVolume) << c.volume;
        EXPECT_EQ(host.balance, c.expectedBalance) << c.balance;
    }
}

TEST_F(HostSettingsTest, MuteIsReadAsStoredAndWrittenWithTheLevels) {
    TestHost host;
    EXPECT_EQ(host.mute, 0);  // nothing stored yet: the surf plays
    host.ReadSoundSettings(key);
    EXPECT_EQ(host.mute, 0);
    PutDword(key, "Mute", 7);
    host.ReadSoundSettings(key);
    EXPECT_EQ(host.mute, 7);  // not checked

    // Three different numbers, so that two values written under each other's names would be
    // noticed.
    host.volume = 12;
    host.balance = 34;
    host.mute = 1;
    host.WriteSoundSettings(key);
    DWORD v = 0;
    ASSERT_TRUE(GetDword(key, nullptr, "Dozorid Sound", &v));
    EXPECT_EQ(v, 12u);
    ASSERT_TRUE(GetDword(key, nullptr, "Sound Balance", &v));
    EXPECT_EQ(v, 34u);
    ASSERT_TRUE(GetDword(key, nullptr, "Mute", &v));
    EXPECT_EQ(v, 1u);
}

TEST(SoundAtStartUp, OnlyTheSaverModesWithoutMuteOpenTheChannel) {
    const struct {
        RunMode mode;
        int32_t mute;
        bool opens;
    } cases[] = {
        {FullScreen, 0, true}, {TestWindow, 0, true},  {FullScreen, 1, false}, {TestWindow, 1, false},
        {Preview, 0, false},   {Configure, 0, false}, {SetPassword, 0, false},
    };
    for (const auto& c : cases) {
        // The fake is shared by all rows; without the reset, devices from earlier rows would be
        // counted again.
        TheFakeSound().Reset();
        {
            TestHost host;
            host.soundChannel.UseDirectSound(FakeDirectSoundCreate);
            host.runMode = c.mode;
            host.mute = c.mute;
            // Settings run from 1 to 101 and the channel's levels from 0 to 100, one lower: 101
            // arrives as 100 and a balance of 1 as 0.
            host.volume = 101;
            host.balance = 1;
            // A made-up handle, used to see that the main window is the one passed on to
            // DirectSound.
            host.mainWindow = reinterpret_cast<HWND>(0x4242);
            host.OpenSoundChannel();
            ASSERT_EQ(TheFakeSound().devices.size(), c.opens ? 1u : 0u) << c.mode << " mute " << c.mute;
            if (c.opens) {
                EXPECT_EQ(TheFakeSound().devices[0]->cooperativeWindow, host.mainWindow);
                EXPECT_EQ(host.soundChannel.VolumeLevel(), 100);
                EXPECT_EQ(host.soundChannel.BalanceLevel(), 0);
            }
        }
    }
}

// Adapter states and the texts the page shows for them.
TEST(ScreenPageTexts, RenderingAndHelpTextForEachAdapterState) {
    // The rendering text has three outcomes: 2210 when hardware is usable and not disabled,
    // otherwise 2211 when software is usable, otherwise 2212. The help text also depends on why
    // hardware is out: with usable software it is 2201 for unusable hardware, 2207 for disabled
    // and 2204 for none.
    const struct {
        bool hasHardware, hardwareUsable, hasSoftware, softwareUsable, disableHardware;
        int rendering, help;
    } cases[] = {
        // hardware type, usable
        {true, true, true, true, false, 2210, 2200},
        {true, true, false, false, false, 2210, 2200},
        // hardware type, not usable
        {true, false, true, true, false, 2211, 2201},
        {true, false, true, false, false, 2212, 2202},
        {true, false, false, false, false, 2212, 2203},
        // hardware disabled by the user
        {true, true, true, true, true, 2211, 2207},
        {true, true, true, false, true, 2212, 2208},
        {true, true, false, false, true, 2212, 2209},
        // no hardware type
        {false, false, true, true, false, 2211, 2204},
        {false, false, true, false, false, 2212, 2205},
        {false, false, false, false, false, 2212, 2206},
    };
    MonitorRecord monitor = {};
    // Any handle that is not null will do; a monitor without one gets 2206 whatever its adapter
    // can do.
    monitor.monitor = reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(1));
    for (const auto& c : cases) {
        AdapterRecord r = {};
        r.hasHardwareType = c.hasHardware;
        r.hardwareUsable = c.hardwareUsable;
        r.hasSoftwareType = c.hasSoftware;
        r.softwareUsable = c.softwareUsable;
        r.disableHardware = c.disableHardware;
        EXPECT_EQ(RenderingTextId(&r), c.rendering) << c.help;
        EXPECT_EQ(RenderingHelpTextId(monitor, &r), c.help) << c.help;
    }
    // No adapter record gives the same texts as a record without any device type, the last row
    // above.
    EXPECT_EQ(RenderingTextId(nullptr), 2212);
    EXPECT_EQ(RenderingHelpTextId(monitor, nullptr), 2206);
    AdapterRecord usable = {};
    usable.hasHardwareType = usable.hardwareUsable = true;
    // The zeroed handle decides here: the same adapter on a monitor with a handle gives 2200, as
    // in the second row.
    MonitorRecord detached = {};
    EXPECT_EQ(RenderingHelpTextId(detached, &usable), 2206);
}

}  // namespace
