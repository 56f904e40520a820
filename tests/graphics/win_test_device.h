// A windowed Direct3D 8 device on the real d3d8.dll (Wine's here) for the D3DX tests.
// These tests are about that device: without one they fail rather than skip.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/real_device.h"

class D3DDeviceTest : public ::testing::Test {
protected:
    static constexpr UINT kWidth = 64, kHeight = 64;

    void SetUp() override {
        RealDeviceSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.depthBuffer = true;
        settings.lockableBackBuffer = true;
        const std::string missing = real_.Open(settings);
        ASSERT_TRUE(missing.empty()) << missing;
        device_ = real_.device;
    }

    void TearDown() override { real_.Close(); }

    static std::string ReadData(const char* name) {
        std::ifstream in(std::string(VELMARIS_TEST_DATA) + "/" + name, std::ios::binary);
        EXPECT_TRUE(in.good()) << name;
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    RealDevice real_;
    IDirect3DDevice8* device_ = nullptr;
};
