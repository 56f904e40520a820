// The interface identifiers of d3d8.h and unknwn.h are defined here, once for
// every test program that links the doubles.
#include <initguid.h>

#include "tests/doubles/fake_d3d8.h"

#include <algorithm>
#include <cstring>

namespace fakes {

namespace {

// A plain counter, changed only through CountCreated and CountDestroyed below, so a test can
// compare it before and after a run to find an object that was not released.
int liveObjects = 0;
// A slot for one object: HandOutNextDirect3D fills it and HandOutDirect3D empties it. The pointer
// is kept without adding a reference.
IDirect3D8* nextDirect3D = nullptr;

// An empty list contains nothing, so an empty refusedFormats refuses no format while an empty
// depthFormats offers no depth format.
bool Contains(const std::vector<D3DFORMAT>& formats, D3DFORMAT format) {
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

}  // namespace

int LiveObjectCount() { return liveObjects; }
void CountCreated() { ++liveObjects; }
void CountDestroyed() { --liveObjects; }

// Counts entries equal to the whole string; use Matching when the entry carries more text after
// the name.
int CallLog::Count(const std::string& entry) const {
    return static_cast<int>(std::count(entries_.begin(), entries_.end(), entry));
}

// Keeps the order of the log, so the result also shows the sequence of calls. An entry shorter
// than the prefix does not match, and an empty prefix matches every entry.
std::vector<std::string> CallLog::Matching(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& e : entries_) {
        if (e.compare(0, prefix.size(), prefix) == 0) found.push_back(e);
    }
    return found;
}

// Starts from all zeros, so a capability not set here reads as absent or zero to the code that
// asks.
D3DCAPS8 MakeCaps(D3DDEVTYPE type, DWORD devCaps, DWORD caps2) {
    D3DCAPS8 caps = {};
    caps.DeviceType = type;
    caps.DevCaps = devCaps;
    caps.Caps2 = caps2;
    caps.MaxTextureWidth = 2048;
    caps.MaxTextureHeight = 2048;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxTextureBlendStages = 8;
    caps.MaxActiveLights = 8;
    caps.MaxStreams = 16;
    // The macro packs a marker into the high word, giving 0xFFFE0101, so compare it with another
    // D3DVS_VERSION value and not with a bare 0x0101.
    caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
    caps.MaxVertexShaderConst = 96;
    return caps;
}

FakeDeviceType HardwareType() {
    FakeDeviceType t;
    t.type = D3DDEVTYPE_HAL;
    t.caps = MakeCaps(D3DDEVTYPE_HAL, D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE,
                      D3DCAPS2_CANRENDERWINDOWED);
    return t;
}

FakeDeviceType SoftwareType() {
    FakeDeviceType t;
    t.type = D3DDEVTYPE_SW;
    // No device capability bits: code that chooses vertex processing from DevCaps finds neither
    // hardware transform nor a pure device here.
    t.caps = MakeCaps(D3DDEVTYPE_SW, 0, D3DCAPS2_CANRENDERWINDOWED);
    return t;
}

FakeDeviceType ReferenceType() {
    FakeDeviceType t;
    t.type = D3DDEVTYPE_REF;
    t.caps = MakeCaps(D3DDEVTYPE_REF, D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DCAPS2_CANRENDERWINDOWED);
    return t;
}

// The structure stores the refresh rate before the format, the reverse of this function's
// parameters, so the two are swapped in the initialiser.
D3DDISPLAYMODE Mode(UINT width, UINT height, D3DFORMAT format, UINT refreshRate) {
    return D3DDISPLAYMODE{width, height, refreshRate, format};
}

FakeAdapter TypicalAdapter(const char* description, HMONITOR monitor) {
    FakeAdapter a;
    strncpy(a.identifier.Description, description, sizeof(a.identifier.Description) - 1);
    strcpy(a.identifier.Driver, "fake.dll");
    // Taken from the monitor handle, so adapters on monitors whose handles differ in these bits
    // get different device identifiers.
    a.identifier.DeviceIdentifier.Data1 = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(monitor));
    a.identifier.DeviceIdentifier.Data4[7] = 0x5A;
    a.monitor = monitor;
    // Each size is added in two formats, giving six modes: index 0 is 640x480 in X8R8G8B8, index 1
    // the same size in R5G6B5, and index 5 is 1024x768 in R5G6B5.
    const UINT sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
    for (const auto& s : sizes) {
        a.modes.push_back(Mode(s[0], s[1], D3DFMT_X8R8G8B8));
        a.modes.push_back(Mode(s[0], s[1], D3DFMT_R5G6B5));
    }
    // The reference type is left out, so queries for it answer D3DERR_NOTAVAILABLE until a test
    // adds ReferenceType() to this list.
    a.deviceTypes = {HardwareType(), SoftwareType()};
    return a;
}

void HandOutNextDirect3D(IDirect3D8* direct3D) { nextDirect3D = direct3D; }

// Has the shape of Direct3DCreate8 and ignores the SDK version. Clearing the slot means a second
// call without a refill returns null, which is how the real function reports failure.
IDirect3D8* WINAPI HandOutDirect3D(UINT) {
    IDirect3D8* d = nextDirect3D;
    nextDirect3D = nullptr;
    return d;
}

// --- FakeSurface8 ------------------------------------------------------------

FakeSurface8::FakeSurface8(const D3DSURFACE_DESC& d) : ComObject(IID_IDirect3DSurface8), desc(d) {}

HRESULT FakeSurface8::GetDevice(IDirect3DDevice8** device) {
    if (device) *device = nullptr;
    return D3DERR_INVALIDCALL;
}
HRESULT FakeSurface8::SetPrivateData(REFGUID, const void*, DWORD, DWORD) { return D3DERR_INVALIDCALL; }
HRESULT FakeSurface8::GetPrivateData(REFGUID, void*, DWORD*) { return D3DERR_NOTFOUND; }
HRESULT FakeSurface8::FreePrivateData(REFGUID) { return D3DERR_NOTFOUND; }
HRESULT FakeSurface8::GetContainer(REFIID, void** container) {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
}
// The description is all this surface can give: locking and asking for the device or container
// fail, and those calls clear their output first so no stale pointer is left behind.
HRESULT FakeSurface8::GetDesc(D3DSURFACE_DESC* d) {
    if (!d) return D3DERR_INVALIDCALL;
    *d = desc;
    return D3D_OK;
}
HRESULT FakeSurface8::LockRect(D3DLOCKED_RECT* locked, const RECT*, DWORD) {
    if (locked) *locked = D3DLOCKED_RECT{};
    return D3DERR_INVALIDCALL;
}
HRESULT FakeSurface8::UnlockRect() { return D3DERR_INVALIDCALL; }

// --- FakeDirect3D8 -----------------------------------------------------------

FakeDirect3D8::FakeDirect3D8(std::vector<FakeAdapter> a) : ComObject(IID_IDirect3D8), adapters(std::move(a)) {}

// Null means either a bad adapter index or a type the adapter lacks. Callers that must tell
// D3DERR_INVALIDCALL from D3DERR_NOTAVAILABLE therefore check the index themselves first. The
// pointer refers into the adapter's own list and is valid only while that list is unchanged.
const FakeDeviceType* FakeDirect3D8::FindType(UINT adapter, D3DDEVTYPE type) const {
    if (adapter >= adapters.size()) return nullptr;
    for (const FakeDeviceType& t : adapters[adapter].deviceTypes) {
        if (t.type == type) return &t;
    }
    return nullptr;
}

// As in the other methods of this class that log, the entry is added before any check, so refused
// calls are counted too.
HRESULT FakeDirect3D8::RegisterSoftwareDevice(void*) {
    log->Add("RegisterSoftwareDevice");
    return D3DERR_INVALIDCALL;
}

UINT FakeDirect3D8::GetAdapterCount() {
    log->Add("GetAdapterCount");
    return static_cast<UINT>(adapters.size());
}

HRESULT FakeDirect3D8::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id) {
    log->Add("GetAdapterIdentifier");
    if (adapter >= adapters.size() || !id) return D3DERR_INVALIDCALL;
    *id = adapters[adapter].identifier;
    return D3D_OK;
}

UINT FakeDirect3D8::GetAdapterModeCount(UINT adapter) {
    log->Add("GetAdapterModeCount");
    return adapter < adapters.size() ? static_cast<UINT>(adapters[adapter].modes.size()) : 0;
}

HRESULT FakeDirect3D8::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) {
    log->Add("EnumAdapterModes");
    if (adapter >= adapters.size() || mode >= adapters[adapter].modes.size() || !displayMode)
        return D3DERR_INVALIDCALL;
    *displayMode = adapters[adapter].modes[mode];
    return D3D_OK;
}

HRESULT FakeDirect3D8::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    log->Add("GetAdapterDisplayMode");
    if (adapter >= adapters.size() || !mode) return D3DERR_INVALIDCALL;
    *mode = adapters[adapter].desktopMode;
    return D3D_OK;
}

HRESULT FakeDirect3D8::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT backBuffer,
                                       WINBOOL windowed) {
    log->Add("CheckDeviceType");
    // A hook set by the test replaces the whole decision, including the check of the adapter
    // index.
    if (checkDeviceType) return checkDeviceType(adapter, type, display, backBuffer, windowed);
    if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
    const FakeDeviceType* t = FindType(adapter, type);
    if (!t) return D3DERR_NOTAVAILABLE;
    if (Contains(t->refusedFormats, display) || Contains(t->refusedFormats, backBuffer)) return D3DERR_NOTAVAILABLE;
    const FakeAdapter& a = adapters[adapter];
    // In a window only the display format must equal the desktop's. The back buffer may differ as
    // long as it is not refused: an X8R8G8B8 desktop accepts an R5G6B5 back buffer.
    if (windowed) return display == a.desktopMode.Format ? D3D_OK : D3DERR_NOTAVAILABLE;
    // Full screen: the display must offer the format, and Direct3D 8 draws into a
    // back buffer of the display's own format.
    if (display != backBuffer) return D3DERR_NOTAVAILABLE;
    for (const D3DDISPLAYMODE& m : a.modes) {
        if (m.Format == display) return D3D_OK;
    }
    return D3DERR_NOTAVAILABLE;
}

HRESULT FakeDirect3D8::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                         D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    log->Add("CheckDeviceFormat");
    if (checkDeviceFormat) return checkDeviceFormat(adapter, type, adapterFormat, usage, resourceType, checkFormat);
    if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
    const FakeDeviceType* t = FindType(adapter, type);
    if (!t) return D3DERR_NOTAVAILABLE;
    // Depth formats work by permission and must be listed; other uses work by refusal and pass
    // unless listed.
    if (usage & D3DUSAGE_DEPTHSTENCIL) return Contains(t->depthFormats, checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    return Contains(t->refusedFormats, checkFormat) ? D3DERR_NOTAVAILABLE : D3D_OK;
}

HRESULT FakeDirect3D8::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, WINBOOL,
                                                  D3DMULTISAMPLE_TYPE samples) {
    log->Add("CheckDeviceMultiSampleType");
    if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
    if (!FindType(adapter, type)) return D3DERR_NOTAVAILABLE;
    return samples == D3DMULTISAMPLE_NONE ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT FakeDirect3D8::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                              D3DFORMAT renderTarget, D3DFORMAT depthStencil) {
    log->Add("CheckDepthStencilMatch");
    if (checkDepthStencilMatch) return checkDepthStencilMatch(adapter, type, adapterFormat, renderTarget, depthStencil);
    if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
    const FakeDeviceType* t = FindType(adapter, type);
    if (!t) return D3DERR_NOTAVAILABLE;
    // Only the depth format decides by default; a test that needs a pairing with the render target
    // to fail sets the hook.
    return Contains(t->depthFormats, depthStencil) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT FakeDirect3D8::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
    log->Add("GetDeviceCaps");
    if (!caps || adapter >= adapters.size()) return D3DERR_INVALIDCALL;
    const FakeDeviceType* t = FindType(adapter, type);
    if (!t) {
        *caps = D3DCAPS8{};
        return D3DERR_NOTAVAILABLE;
    }
    *caps = t->caps;
    // Written over the copied caps, so one FakeDeviceType can serve several adapters and still
    // report the ordinal that was asked for.
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    return D3D_OK;
}

HMONITOR FakeDirect3D8::GetAdapterMonitor(UINT adapter) {
    log->Add("GetAdapterMonitor");
    return adapter < adapters.size() ? adapters[adapter].monitor : nullptr;
}

HRESULT FakeDirect3D8::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                                    D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) {
    log->Add("CreateDevice");
    if (!device || !parameters) return D3DERR_INVALIDCALL;
    *device = nullptr;
    // The parameters are copied by value, so the record keeps what was requested even if the
    // caller changes the structure for another attempt.
    CreateDeviceCall call{adapter, type, focusWindow, behaviour, *parameters, D3D_OK};
    if (adapter >= adapters.size()) {
        call.result = D3DERR_INVALIDCALL;
    } else if (!FindType(adapter, type)) {
        call.result = D3DERR_NOTAVAILABLE;
    } else if (failAllCreates) {
        call.result = createFailure;
    } else if (!parameters->Windowed) {
        // Reached only for full screen, so a window of the same size is unaffected. Width, height
        // and format must all match: listing 800x600 in R5G6B5 leaves 800x600 in X8R8G8B8 working.
        for (const ModeKey& m : failingModes) {
            if (m.width == parameters->BackBufferWidth && m.height == parameters->BackBufferHeight &&
                m.format == parameters->BackBufferFormat) {
                call.result = createFailure;
            }
        }
    }
    // The hook runs only when the checks above have passed, so it can turn a success into a
    // failure but cannot rescue a refused request.
    if (SUCCEEDED(call.result) && createDevice) call.result = createDevice(call);
    // Recorded before the early return, so createCalls holds failed attempts with their results as
    // well, in the order they were tried.
    createCalls.push_back(call);
    if (FAILED(call.result)) return call.result;

    // Taken only after success, so failed attempts leave no gaps in the serial numbers.
    const int serial = nextDeviceSerial_++;
    FakeDevice8* created = deviceFactory ? deviceFactory(this, call, serial) : new FakeDevice8(this, call, serial);
    *device = created;
    return D3D_OK;
}

}  // namespace fakes
