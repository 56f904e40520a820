// The application object on a registry key of the tests' own, removed around
// every test, with its sound channel on the DirectSound double and a small wave
// of our own in place of the surf resource.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/win_derud_screensaver.h"
#include "tests/doubles/fake_dsound.h"
#include "tests/host/support/win_host_access.h"

inline const char AppTestKeyPath[] = "Software\\Velmaris Tests\\Application";

// A mono 16-bit wave of 32 sample bytes.
inline bool SmallWave(int, const void** bytes, DWORD* size) {
    // Being static, the wave is built on the first call and lives on after the function returns,
    // which the caller needs because it receives a pointer and not a copy. The resource number is
    // ignored, so every request gets these 44 + 32 = 76 bytes.
    static const std::vector<uint8_t> wave = [] {
        std::vector<uint8_t> b(44 + 32, 0);
        const uint8_t header[44] = {'R', 'I', 'F', 'F', 68, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                    16,  0,   0,   0,   1,  0, 1, 0, 0x11, 0x2B, 0, 0, 0x22, 0x56, 0, 0,
                                    2,   0,   16,  0,   'd', 'a', 't', 'a', 32, 0, 0, 0};
        memcpy(b.data(), header, sizeof(header));
        return b;
    }();
    *bytes = wave.data();
    *size = static_cast<DWORD>(wave.size());
    return true;
}

// Gives each test a fresh application object and an empty registry key. SetUp puts the key path
// and the sound doubles in place before a test calls the application, so loading and saving go to
// the tests' key. The static helpers work on that key directly, which lets a test compare what is
// stored with what the application holds.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Values left by a run that was broken off before TearDown would otherwise be loaded by
        // this test.
        RemoveKey();
        TheFakeSound().Reset();
        app = std::make_unique<HostAccess<CDerudScreensaver>>();
        strcpy(app->registryKeyPath, AppTestKeyPath);
        app->instance = GetModuleHandleA(nullptr);
        app->soundChannel.UseDirectSound(FakeDirectSoundCreate);
        app->soundChannel.UseWaveSource(SmallWave);
    }
    void TearDown() override {
        // The application is destroyed before the key is removed, so nothing it might do on the
        // way out can bring the key back.
        app.reset();
        RemoveKey();
    }
    static void RemoveKey() {
        // Results are ignored because the key may well be absent. The parent goes second, since
        // RegDeleteKeyA refuses a key that still has subkeys.
        RegDeleteTreeA(HKEY_CURRENT_USER, AppTestKeyPath);
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Velmaris Tests");
    }

    static void PutDword(const char* name, DWORD value) {
        HKEY key = nullptr;
        // Creating also opens a key that already exists, so several values can be put one after
        // another. A failed assertion leaves this helper but not the calling test.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, AppTestKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof(value));
        RegCloseKey(key);
    }
    static void PutText(const char* name, const std::string& text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, AppTestKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        // The terminator is counted in the stored size, so a text of 256 characters takes 257
        // bytes.
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
        RegCloseKey(key);
    }
    // The stored DWORD, or -1 when absent.
    static int64_t Stored(const char* name) {
        DWORD value = 0;
        DWORD size = sizeof(value);
        // A value of more than four bytes fails here too and gives -1. The 64-bit result keeps
        // that -1 apart from a stored 0xFFFFFFFF, which comes back as 4294967295.
        if (RegGetValueA(HKEY_CURRENT_USER, AppTestKeyPath, name, RRF_RT_ANY, nullptr, &value, &size) != ERROR_SUCCESS)
            return -1;
        return value;
    }
    static bool KeyExists() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, AppTestKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
    static int ValueCount() {
        HKEY key = nullptr;
        // -1 means that there is no key, 0 that the key exists without values.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, AppTestKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
        DWORD values = 0;
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                         nullptr);
        RegCloseKey(key);
        return static_cast<int>(values);
    }

    // A monitor driven by a new adapter record with the given modes in its
    // current (hardware) device record.
    AdapterRecord* AddAdapter(const char* name, std::initializer_list<ModeRecord> modes) {
        const int m = app->displays.monitorCount++;
        MonitorRecord& monitor = app->displays.monitors[m];
        strcpy(monitor.adapterName, name);
        // A made-up handle, non-null and different for each monitor (0x100, 0x101 and so on); it
        // must not be passed to Windows as a real monitor.
        monitor.monitor = reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x100 + m));
        // Taken before adapterCount is raised at the end, so it is the index the new record will
        // get. Together with monitorIndex it links the two records in both directions.
        monitor.adapterIndex = app->displays.adapterCount;
        AdapterRecord* adapter = new AdapterRecord{};
        adapter->monitorIndex = m;
        adapter->hasHardwareType = adapter->hardwareUsable = true;
        adapter->hasSoftwareType = adapter->softwareUsable = true;
        adapter->deviceCount = 1;
        adapter->currentDeviceIndex = 0;
        adapter->devices[0].deviceType = D3DDEVTYPE_HAL;
        // modeCount starts at 0 through the braces of the new record, and serves as the write
        // index while the modes are appended in the given order.
        for (const ModeRecord& mode : modes) adapter->devices[0].modes[adapter->devices[0].modeCount++] = mode;
        app->displays.adapters[app->displays.adapterCount++] = adapter;
        return adapter;
    }

    std::unique_ptr<HostAccess<CDerudScreensaver>> app;
};
