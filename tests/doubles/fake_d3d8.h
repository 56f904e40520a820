// Test doubles of Direct3D 8: the IDirect3D8 object, its devices and their back
// buffers. They are real COM objects of the interfaces in d3d8.h, so the code under
// test cannot tell them from the system's.
//
// A FakeDirect3D8 is configured with FakeAdapter descriptions (identifier, desktop
// mode, modes, monitor, device types with capabilities and depth formats, refused
// formats) and with failures of CreateDevice; every query can also be overridden by
// a function. Devices follow a DeviceScript (answers of TestCooperativeLevel, Reset,
// Present). Every call is written to one CallLog shared by the object and its
// devices, and every fake object alive is counted, so a test can prove that nothing
// was left alive: LiveObjectCount() == 0 after the code under test let go.
//
// Ownership as in Direct3D 8: a device holds a reference to its Direct3D object, the
// state it was given (textures, streams, indices) holds references until replaced
// or until the device goes; GetBackBuffer hands out a reference to the caller.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fakes {

// Fake COM objects of every kind alive in the process right now.
int LiveObjectCount();

// Bookkeeping behind LiveObjectCount, for ComObject.
void CountCreated();
void CountDestroyed();

// Reference counting shared by all doubles. The object deletes itself at zero.
template <class Interface>
class ComObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, *ownIid_)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refCount_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refCount_;
        if (left == 0) delete this;
        return left;
    }
    ULONG RefCount() const { return refCount_; }

protected:
    explicit ComObject(const IID& ownIid) : ownIid_(&ownIid) { CountCreated(); }
    virtual ~ComObject() { CountDestroyed(); }

private:
    const IID* ownIid_;
    ULONG refCount_ = 1;
};

// Every call made on a Direct3D object and its devices, in order: "CreateDevice",
// "GetAdapterCount", "device1.Present", "device2.Reset", ...
class CallLog {
public:
    void Add(std::string entry) { entries_.push_back(std::move(entry)); }
    const std::vector<std::string>& Entries() const { return entries_; }
    int Count(const std::string& entry) const;
    // The entries that start with `prefix`, in order (e.g. "device1." or "device").
    std::vector<std::string> Matching(const std::string& prefix) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<std::string> entries_;
};

// One device type of an adapter. Types an adapter does not list fail
// CheckDeviceType and GetDeviceCaps with D3DERR_NOTAVAILABLE.
struct FakeDeviceType {
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    D3DCAPS8 caps = {};
    // CheckDeviceType fails for these as display or back-buffer format.
    std::vector<D3DFORMAT> refusedFormats;
    // Depth/stencil formats that pass CheckDeviceFormat(D3DUSAGE_DEPTHSTENCIL) and
    // CheckDepthStencilMatch with every render-target format.
    std::vector<D3DFORMAT> depthFormats = {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D32};
};

struct FakeAdapter {
    D3DADAPTER_IDENTIFIER8 identifier = {};
    D3DDISPLAYMODE desktopMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes;
    HMONITOR monitor = nullptr;
    std::vector<FakeDeviceType> deviceTypes;
};

// What a fresh device answers. A FakeDirect3D8 gives every device it creates a
// copy of its deviceScript; a test may change a live device's script as well.
struct DeviceScript {
    std::deque<HRESULT> cooperativeLevels;  // TestCooperativeLevel answers in turn, then D3D_OK
    std::deque<HRESULT> resetResults;       // Reset answers in turn, then D3D_OK
    HRESULT presentResult = D3D_OK;
};

struct CreateDeviceCall {
    UINT adapter;
    D3DDEVTYPE type;
    HWND focusWindow;
    DWORD behaviour;
    D3DPRESENT_PARAMETERS parameters;
    HRESULT result;
};

// Caps with the given device capabilities and Caps2; the rest zero.
D3DCAPS8 MakeCaps(D3DDEVTYPE type, DWORD devCaps, DWORD caps2);
// Hardware with transform and lighting, a pure device and windowed rendering.
FakeDeviceType HardwareType();
// The software rasterizer: no hardware transform and lighting, renders windowed.
FakeDeviceType SoftwareType();
FakeDeviceType ReferenceType();
D3DDISPLAYMODE Mode(UINT width, UINT height, D3DFORMAT format, UINT refreshRate = 60);
// A typical adapter: desktop 1024 x 768 X8R8G8B8; 640 x 480, 800 x 600 and
// 1024 x 768 in X8R8G8B8 and R5G6B5; hardware and software types.
FakeAdapter TypicalAdapter(const char* description, HMONITOR monitor);

class FakeDevice8;
class FakeDirect3D8;

// The back buffer of a device (and any other surface a later double needs).
class FakeSurface8 : public ComObject<IDirect3DSurface8> {
public:
    explicit FakeSurface8(const D3DSURFACE_DESC& desc);
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, void* data, DWORD* size) override;
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID guid) override;
    HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** container) override;
    HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect() override;

    D3DSURFACE_DESC desc;
};

class FakeDirect3D8 : public ComObject<IDirect3D8> {
public:
    explicit FakeDirect3D8(std::vector<FakeAdapter> adapters = {});

    // --- configuration -------------------------------------------------------
    std::vector<FakeAdapter> adapters;
    // CreateDevice fails with createFailure for full-screen back buffers of these
    // (width, height, format); and for every call while failAllCreates is set.
    struct ModeKey {
        UINT width, height;
        D3DFORMAT format;
    };
    std::vector<ModeKey> failingModes;
    bool failAllCreates = false;
    HRESULT createFailure = D3DERR_NOTAVAILABLE;
    DeviceScript deviceScript;
    // Overrides: when set, they answer instead of the description above.
    std::function<HRESULT(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT backBuffer, BOOL windowed)>
        checkDeviceType;
    std::function<HRESULT(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                          D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)>
        checkDeviceFormat;
    std::function<HRESULT(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTarget,
                          D3DFORMAT depthStencil)>
        checkDepthStencilMatch;
    std::function<HRESULT(const CreateDeviceCall& call)> createDevice;  // a failure code fails the call
    // Makes the device object of a successful CreateDevice; a test that records more
    // (a scene test, say) returns a subclass of FakeDevice8 here.
    std::function<FakeDevice8*(FakeDirect3D8* parent, const CreateDeviceCall& call, int serial)> deviceFactory;

    // --- observation ---------------------------------------------------------
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::vector<CreateDeviceCall> createCalls;
    // Devices alive now, in creation order (they remove themselves when they go).
    std::vector<FakeDevice8*> devices;

    // --- IDirect3D8 ----------------------------------------------------------
    HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* initializeFunction) override;
    UINT STDMETHODCALLTYPE GetAdapterCount() override;
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* id) override;
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT adapter) override;
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                              D3DFORMAT backBufferFormat, WINBOOL windowed) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                                D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat,
                                                         WINBOOL windowed, D3DMULTISAMPLE_TYPE samples) override;
    HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                                     D3DFORMAT renderTargetFormat,
                                                     D3DFORMAT depthStencilFormat) override;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
    HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT adapter) override;
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                                           D3DPRESENT_PARAMETERS* parameters,
                                           IDirect3DDevice8** device) override;

    // The adapter's description of this type, or null.
    const FakeDeviceType* FindType(UINT adapter, D3DDEVTYPE type) const;

private:
    int nextDeviceSerial_ = 1;
};

// A device. Everything a caller sets is kept (render and texture-stage states,
// transforms, textures, streams, shaders, lights, viewport, material) and every
// call is logged as "device<serial>.<Method>". Draws and clears are recorded as
// calls; resource creation is not modelled yet and fails with D3DERR_INVALIDCALL.
// To model more, derive from it and override the methods concerned.
class FakeDevice8 : public ComObject<IDirect3DDevice8> {
public:
    FakeDevice8(FakeDirect3D8* parent, const CreateDeviceCall& creation, int serial);

    int serial;
    CreateDeviceCall creation;
    D3DPRESENT_PARAMETERS parameters;  // as created, then as last reset
    DeviceScript script;
    int presentCount = 0;
    int resetCount = 0;
    int beginSceneCount = 0;
    int endSceneCount = 0;
    std::map<D3DRENDERSTATETYPE, DWORD> renderStates;
    std::map<std::pair<DWORD, D3DTEXTURESTAGESTATETYPE>, DWORD> textureStageStates;
    std::map<D3DTRANSFORMSTATETYPE, D3DMATRIX> transforms;
    std::map<DWORD, IDirect3DBaseTexture8*> textures;  // referenced
    struct Stream {
        IDirect3DVertexBuffer8* buffer;  // referenced
        UINT stride;
    };
    std::map<UINT, Stream> streams;
    IDirect3DIndexBuffer8* indices = nullptr;  // referenced
    UINT baseVertexIndex = 0;
    DWORD vertexShader = 0;
    DWORD pixelShader = 0;
    std::map<DWORD, std::vector<DWORD>> vertexShaderDeclarations;  // handle -> tokens
    std::map<DWORD, std::vector<DWORD>> vertexShaderFunctions;
    std::map<DWORD, std::vector<float>> vertexShaderConstants;  // register -> 4 floats
    std::map<DWORD, D3DLIGHT8> lights;
    std::map<DWORD, BOOL> lightEnabled;
    D3DMATERIAL8 material = {};
    D3DVIEWPORT8 viewport = {};
    struct Draw {
        std::string kind;  // "DrawPrimitive", "DrawIndexedPrimitive", "DrawPrimitiveUP", ...
        D3DPRIMITIVETYPE primitive;
        UINT first;  // start vertex or start index
        UINT primitiveCount;
        UINT vertexCount;  // indexed draws
    };
    std::vector<Draw> draws;

    FakeSurface8* BackBuffer() const { return backBuffer_; }

    // --- IDirect3DDevice8 ----------------------------------------------------
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
    UINT STDMETHODCALLTYPE GetAvailableTextureMem() override;
    HRESULT STDMETHODCALLTYPE ResourceManagerDiscardBytes(DWORD bytes) override;
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8** direct3D) override;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE* mode) override;
    HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT x, UINT y, IDirect3DSurface8* bitmap) override;
    void STDMETHODCALLTYPE SetCursorPosition(UINT x, UINT y, DWORD flags) override;
    WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL show) override;
    HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters,
                                                        IDirect3DSwapChain8** swapChain) override;
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT STDMETHODCALLTYPE Present(const RECT* source, const RECT* destination, HWND window,
                                      const RGNDATA* dirty) override;
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type,
                                            IDirect3DSurface8** backBuffer) override;
    HRESULT STDMETHODCALLTYPE GetRasterStatus(D3DRASTER_STATUS* status) override;
    void STDMETHODCALLTYPE SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) override;
    void STDMETHODCALLTYPE GetGammaRamp(D3DGAMMARAMP* ramp) override;
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, IDirect3DTexture8** texture) override;
    HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                                  D3DFORMAT format, D3DPOOL pool,
                                                  IDirect3DVolumeTexture8** texture) override;
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DCubeTexture8** texture) override;
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                 IDirect3DVertexBuffer8** buffer) override;
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DIndexBuffer8** buffer) override;
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                                 D3DMULTISAMPLE_TYPE samples, WINBOOL lockable,
                                                 IDirect3DSurface8** surface) override;
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                        D3DMULTISAMPLE_TYPE samples,
                                                        IDirect3DSurface8** surface) override;
    HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                                 IDirect3DSurface8** surface) override;
    HRESULT STDMETHODCALLTYPE CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                                        IDirect3DSurface8* destination, const POINT* destinationPoints) override;
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture8* source,
                                            IDirect3DBaseTexture8* destination) override;
    HRESULT STDMETHODCALLTYPE GetFrontBuffer(IDirect3DSurface8* destination) override;
    HRESULT STDMETHODCALLTYPE SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depthStencil) override;
    HRESULT STDMETHODCALLTYPE GetRenderTarget(IDirect3DSurface8** target) override;
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface8** depthStencil) override;
    HRESULT STDMETHODCALLTYPE BeginScene() override;
    HRESULT STDMETHODCALLTYPE EndScene() override;
    HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                    DWORD stencil) override;
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL8* material) override;
    HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT STDMETHODCALLTYPE GetLight(DWORD index, D3DLIGHT8* light) override;
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD index, WINBOOL enable) override;
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD index, WINBOOL* enable) override;
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float* plane) override;
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD index, float* plane) override;
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT STDMETHODCALLTYPE BeginStateBlock() override;
    HRESULT STDMETHODCALLTYPE EndStateBlock(DWORD* token) override;
    HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD token) override;
    HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD token) override;
    HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD token) override;
    HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) override;
    HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS8* status) override;
    HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS8* status) override;
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* passes) override;
    HRESULT STDMETHODCALLTYPE GetInfo(DWORD id, void* info, DWORD size) override;
    HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT palette, const PALETTEENTRY* entries) override;
    HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT palette, PALETTEENTRY* entries) override;
    HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT palette) override;
    HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT* palette) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                                   UINT startIndex, UINT count) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data,
                                              UINT stride) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                                     UINT count, const void* indexData, D3DFORMAT indexFormat,
                                                     const void* data, UINT stride) override;
    HRESULT STDMETHODCALLTYPE ProcessVertices(UINT sourceStart, UINT destinationIndex, UINT vertexCount,
                                              IDirect3DVertexBuffer8* destination, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                                                 DWORD usage) override;
    HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD handle) override;
    HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD* handle) override;
    HRESULT STDMETHODCALLTYPE DeleteVertexShader(DWORD handle) override;
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstant(DWORD reg, void* data, DWORD count) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderDeclaration(DWORD handle, void* data, DWORD* size) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderFunction(DWORD handle, void* data, DWORD* size) override;
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer8* indexData, UINT baseVertexIndex) override;
    HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer8** indexData, UINT* baseVertexIndex) override;
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* function, DWORD* handle) override;
    HRESULT STDMETHODCALLTYPE SetPixelShader(DWORD handle) override;
    HRESULT STDMETHODCALLTYPE GetPixelShader(DWORD* handle) override;
    HRESULT STDMETHODCALLTYPE DeletePixelShader(DWORD handle) override;
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstant(DWORD reg, void* data, DWORD count) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderFunction(DWORD handle, void* data, DWORD* size) override;
    HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT handle, const float* segments,
                                            const D3DRECTPATCH_INFO* info) override;
    HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT handle, const float* segments, const D3DTRIPATCH_INFO* info) override;
    HRESULT STDMETHODCALLTYPE DeletePatch(UINT handle) override;

protected:
    ~FakeDevice8() override;
    void Record(const char* method);
    // Sizes the back buffer from the parameters (0 x 0 windowed: the window's client area).
    void MakeBackBuffer();

    FakeDirect3D8* parent_;  // referenced
    FakeSurface8* backBuffer_ = nullptr;
    DWORD nextShaderHandle_ = 0x10001;
};

// The Direct3D creator seam of the host takes a plain function: hand the next
// object out through here (the creator passes its own reference on).
void HandOutNextDirect3D(IDirect3D8* direct3D);
IDirect3D8* WINAPI HandOutDirect3D(UINT sdkVersion);

}  // namespace fakes
