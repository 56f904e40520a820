// A windowed device on the system's own Direct3D 8 (Wine's here), for the tests that
// judge real pixels. One place opens and closes it for them all.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <string>

struct RealDeviceSettings {
    UINT width = 64;
    UINT height = 64;
    bool depthBuffer = false;         // D16 automatic depth buffer
    bool lockableBackBuffer = false;  // D3DPRESENTFLAG_LOCKABLE_BACKBUFFER
    D3DSWAPEFFECT swapEffect = D3DSWAPEFFECT_DISCARD;
    // 0: hardware vertex processing where the device runs vs.1.1 shaders, software otherwise.
    DWORD behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
};

class RealDevice {
public:
    RealDevice() = default;
    RealDevice(const RealDevice&) = delete;
    RealDevice& operator=(const RealDevice&) = delete;
    ~RealDevice() { Close(); }

    // Loads d3d8.dll, creates the Direct3D object, a popup window of the back
    // buffer's size and a HAL device in the desktop's format. Empty on success,
    // otherwise what could not be had.
    std::string Open(const RealDeviceSettings& settings);
    // Releases the device, the object, the window and the library; safe to repeat.
    void Close();

    HMODULE library = nullptr;
    IDirect3D8* direct3D = nullptr;
    HWND window = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DFORMAT format = D3DFMT_UNKNOWN;
};
