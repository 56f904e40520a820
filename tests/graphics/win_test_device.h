// A windowed Direct3D 8 device on the real d3d8.dll (Wine's here) for the D3DX tests.
// These tests are about that device: without one they fail rather than skip.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

class D3DDeviceTest : public ::testing::Test {
protected:
    static constexpr UINT kWidth = 64, kHeight = 64;

    void SetUp() override {
        module_ = LoadLibraryA("d3d8.dll");
        ASSERT_NE(module_, nullptr) << "d3d8.dll missing";
        using Create = IDirect3D8*(WINAPI*)(UINT);
        auto create = reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(module_, "Direct3DCreate8")));
        ASSERT_NE(create, nullptr);
        d3d_ = create(D3D_SDK_VERSION);
        ASSERT_NE(d3d_, nullptr) << "Direct3DCreate8 failed (is DISPLAY set?)";
        window_ = CreateWindowA("STATIC", "d3dx", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
        D3DDISPLAYMODE mode;
        ASSERT_TRUE(SUCCEEDED(d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)));
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.BackBufferFormat = mode.Format;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window_;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        HRESULT hr = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                        D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device_);
        ASSERT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    }

    void TearDown() override {
        if (device_) device_->Release();
        if (d3d_) d3d_->Release();
        if (window_) DestroyWindow(window_);
        if (module_) FreeLibrary(module_);
    }

    static std::string ReadData(const char* name) {
        std::ifstream in(std::string(VELMARIS_TEST_DATA) + "/" + name, std::ios::binary);
        EXPECT_TRUE(in.good()) << name;
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    HMODULE module_ = nullptr;
    IDirect3D8* d3d_ = nullptr;
    HWND window_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
};
