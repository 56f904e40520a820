// The Direct3D doubles keep their promises: reference counts and the live count,
// scripted device answers, creation failures and back-buffer sizes. The host's
// tests lean on all of these.
#include <gtest/gtest.h>

#include "tests/doubles/fake_d3d8.h"

namespace {

using fakes::FakeDirect3D8;

D3DPRESENT_PARAMETERS FullScreen(UINT w, UINT h, D3DFORMAT f) {
    D3DPRESENT_PARAMETERS p = {};
    p.BackBufferWidth = w;
    p.BackBufferHeight = h;
    p.BackBufferFormat = f;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    return p;
}

TEST(FakeDirect3DTest, DevicesHoldTheirDirect3DObjectAndEverythingGoesAtTheEnd) {
    // The count comes from a free function and not from this object, so the test compares
    // differences from a baseline rather than absolute numbers.
    const int before = fakes::LiveObjectCount();
    auto* d3d = new FakeDirect3D8({fakes::TypicalAdapter("A", nullptr)});
    D3DPRESENT_PARAMETERS p = FullScreen(800, 600, D3DFMT_R5G6B5);
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
    EXPECT_EQ(fakes::LiveObjectCount(), before + 3);  // object, device, back buffer
    EXPECT_EQ(d3d->Release(), 1u);                    // the device still holds it
    // The caller's own reference is already gone here; reading d3d is valid because the device's
    // reference keeps it alive.
    ASSERT_EQ(d3d->devices.size(), 1u);

    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc = {};
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 800u);
    EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
    // Direct3D 8 refuses a reset while the caller holds the back buffer.
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    // Giving back this reference is the one change between the refused reset and the accepted one;
    // the parameters are the same.
    back->Release();
    EXPECT_EQ(device->Reset(&p), D3D_OK);

    // The last device reference takes the back buffer and the Direct3D object with it, so the
    // count falls by three. Neither pointer may be used after this.
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(fakes::LiveObjectCount(), before);
}

TEST(FakeDirect3DTest, DeviceAnswersFollowTheScript) {
    auto* d3d = new FakeDirect3D8({fakes::TypicalAdapter("A", nullptr)});
    // Scripted answers are used up in order, one per call. The third TestCooperativeLevel finds
    // the list empty and gets D3D_OK.
    d3d->deviceScript.cooperativeLevels = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
    d3d->deviceScript.resetResults = {D3DERR_INVALIDCALL};
    D3DPRESENT_PARAMETERS p = FullScreen(640, 480, D3DFMT_X8R8G8B8);
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Calls are logged in order whether they succeed or not, so the refused Reset appears beside
    // the accepted one.
    EXPECT_EQ(d3d->log->Matching("device1."),
              (std::vector<std::string>{"device1.TestCooperativeLevel", "device1.TestCooperativeLevel",
                                        "device1.TestCooperativeLevel", "device1.Reset", "device1.Reset",
                                        "device1.Present"}));
    // Two resets were asked for and one was scripted to fail, so the counter, unlike the log,
    // shows 1.
    EXPECT_EQ(d3d->devices[0]->resetCount, 1);
    device->Release();
    d3d->Release();
}

TEST(FakeDirect3DTest, CreationFailsForListedModesAndUnknownTypes) {
    auto* d3d = new FakeDirect3D8({fakes::TypicalAdapter("A", nullptr)});
    // A mode matches on its format as well as its size: 1024x768 in R5G6B5 is not listed and is
    // created below.
    d3d->failingModes = {{1024, 768, D3DFMT_X8R8G8B8}};
    // A junk non-null value, so that the null check after the failure proves CreateDevice cleared
    // the output.
    IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(1);
    D3DPRESENT_PARAMETERS p = FullScreen(1024, 768, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    p.BackBufferFormat = D3DFMT_R5G6B5;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, 0, &p, &device), D3DERR_NOTAVAILABLE);
    // There is one adapter, number 0. A bad adapter number gives INVALIDCALL, unlike a missing
    // device type, which gives NOTAVAILABLE.
    EXPECT_EQ(d3d->CreateDevice(1, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3DERR_INVALIDCALL);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3D_OK);
    // Refused creations are recorded too: three failures and one success.
    EXPECT_EQ(d3d->createCalls.size(), 4u);
    device->Release();
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST(FakeDirect3DTest, AWindowedBackBufferTakesTheWindowsClientSize) {
    // A bare WS_POPUP has no border or caption, so the 320x200 window size is also its client
    // size.
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 320, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    auto* d3d = new FakeDirect3D8({fakes::TypicalAdapter("A", nullptr)});
    D3DPRESENT_PARAMETERS p = {};
    p.Windowed = TRUE;
    // The size stays 0x0 and the format unknown, which leaves the device to take them from the
    // window and the desktop.
    p.BackBufferFormat = D3DFMT_UNKNOWN;
    p.SwapEffect = D3DSWAPEFFECT_COPY;
    p.hDeviceWindow = window;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &p, &device), D3D_OK);
    // This reference points into the device's back buffer, so it must be read before the device is
    // released.
    const D3DSURFACE_DESC& desc = d3d->devices[0]->BackBuffer()->desc;
    EXPECT_EQ(desc.Width, 320u);
    EXPECT_EQ(desc.Height, 200u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);  // the desktop's
    device->Release();
    d3d->Release();
    DestroyWindow(window);
}

TEST(FakeDirect3DTest, ChecksFollowTheAdapterDescription) {
    fakes::FakeAdapter a = fakes::TypicalAdapter("A", nullptr);
    // Entry 0 is the HAL type, as the checks below show. It is edited before the double is built
    // from the description.
    a.deviceTypes[0].refusedFormats = {D3DFMT_R5G6B5};
    a.deviceTypes[0].depthFormats = {D3DFMT_D24S8};
    auto* d3d = new FakeDirect3D8({a});
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3DERR_NOTAVAILABLE);
    // The refusal belongs to the HAL entry alone, so the software type still accepts the same
    // format.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_SW, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_SW, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, FALSE), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3DERR_NOTAVAILABLE);
    // Windowed: the display format must be the desktop's.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A1R5G5B5, TRUE), D3D_OK);
    // The same formats passed full screen above; the windowed flag alone turns the answer, because
    // R5G6B5 is not the desktop's format.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_SW, D3DFMT_R5G6B5, D3DFMT_R5G6B5, TRUE), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                     D3DFMT_D24S8),
              D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                     D3DFMT_D16),
              D3DERR_NOTAVAILABLE);
    D3DCAPS8 caps;
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    d3d->Release();
}

}  // namespace
