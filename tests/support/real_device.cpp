/*
 * Brings up a windowed Direct3D 8 device step by step, each step needing the one before. The first
 * failure returns its message at once and leaves what was already acquired in the fields. Close,
 * which the destructor also runs, then releases whichever of them are set.
 */
#include "tests/support/real_device.h"

#include <cstdio>

std::string RealDevice::Open(const RealDeviceSettings& settings) {
    library = LoadLibraryA("d3d8.dll");
    if (!library) return "no d3d8.dll";
    typedef IDirect3D8*(WINAPI * CreateFunction)(UINT);
    auto create = reinterpret_cast<CreateFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate8")));
    if (!create) return "no Direct3DCreate8";
    direct3D = create(D3D_SDK_VERSION);
    if (!direct3D) return "Direct3DCreate8 failed (is DISPLAY set?)";
    window = CreateWindowA("STATIC", "device", WS_POPUP, 0, 0, static_cast<int>(settings.width),
                           static_cast<int>(settings.height), nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window) return "no window";
    D3DDISPLAYMODE mode;
    if (FAILED(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) return "no display mode";

    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = settings.width;
    pp.BackBufferHeight = settings.height;
    // A windowed Direct3D 8 back buffer has to suit the desktop, so its format is taken from the
    // current display mode.
    pp.BackBufferFormat = mode.Format;
    pp.BackBufferCount = 1;
    pp.SwapEffect = settings.swapEffect;
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = settings.depthBuffer ? TRUE : FALSE;
    pp.AutoDepthStencilFormat = settings.depthBuffer ? D3DFMT_D16 : D3DFMT_UNKNOWN;
    pp.Flags = settings.lockableBackBuffer ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;

    DWORD behaviour = settings.behaviour;
    if (behaviour == 0) {
        // Zeroed first, so if the query fails the shader version reads as 0 and software
        // processing is chosen.
        D3DCAPS8 caps = {};
        direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
        behaviour = caps.VertexShaderVersion >= D3DVS_VERSION(1, 1) ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                                      : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    }
    const HRESULT hr =
        direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behaviour, &pp, &device);
    if (FAILED(hr)) {
        device = nullptr;
        char text[64];
        snprintf(text, sizeof(text), "CreateDevice failed: 0x%08lx", static_cast<unsigned long>(hr));
        return text;
    }
    format = mode.Format;
    return "";
}

// Runs in reverse order of creation; the library goes last because the code behind both Release
// calls lives in it.
void RealDevice::Close() {
    if (device) device->Release();
    if (direct3D) direct3D->Release();
    if (window) DestroyWindow(window);
    if (library) FreeLibrary(library);
    device = nullptr;
    direct3D = nullptr;
    window = nullptr;
    library = nullptr;
}
