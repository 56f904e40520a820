/*
 * Records what a renderer does to a device and hands back canned answers, without drawing
 * anything. Every interface method first writes its name to the log owned by the parent Direct3D
 * object. After that it either stores its arguments in the public members a test reads, answers
 * from those members or the script, or returns a fixed result. Objects bound by a caller are
 * swapped through one helper that moves the references, and the destructor gives those references
 * back. The back buffer is rebuilt from the presentation parameters at construction and after each
 * successful reset, so the parameters must be stored before it is made.
 */
#include <algorithm>
#include <cstring>

#include "tests/doubles/fake_d3d8.h"

namespace fakes {

namespace {

// Used only to fill the Size field of surface descriptions. Every format not named here counts as
// 2 bytes, which suits 16-bit formats such as R5G6B5: 640 x 480 gives 614,400 bytes, against
// 1,228,800 for X8R8G8B8.
UINT BytesPerPixel(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_R8G8B8: return 3;
    default: return 2;
    }
}

// Copies a token stream up to and including its end token, at most `limit` tokens.
std::vector<DWORD> CopyTokens(const DWORD* tokens, DWORD endToken, size_t limit) {
    std::vector<DWORD> copy;
    // A null stream gives an empty vector. CreateVertexShader relies on this when it is called
    // with a declaration but no shader function.
    if (!tokens) return copy;
    // The limit bounds the read when the stream has no end token. The end token itself is pushed
    // before the loop stops, so a copy handed back later is a complete stream.
    for (size_t i = 0; i < limit; ++i) {
        copy.push_back(tokens[i]);
        if (tokens[i] == endToken) break;
    }
    return copy;
}

// Follows the two-call pattern of the Direct3D getters: with null data it only reports the byte
// count, otherwise it copies and reports what was written. Three tokens are 12 bytes: a buffer of
// 8 gives D3DERR_MOREDATA and leaves *size at 8, while one of 16 is filled with 12 bytes and *size
// becomes 12.
HRESULT CopyOut(const std::vector<DWORD>& tokens, void* data, DWORD* size) {
    if (!size) return D3DERR_INVALIDCALL;
    const DWORD bytes = static_cast<DWORD>(tokens.size() * sizeof(DWORD));
    if (!data) {
        *size = bytes;
        return D3D_OK;
    }
    if (*size < bytes) return D3DERR_MOREDATA;
    // An empty vector may return a null data(), which memcpy must not be given even for zero
    // bytes.
    if (bytes) memcpy(data, tokens.data(), bytes);
    *size = bytes;
    return D3D_OK;
}

// Puts another COM object in a slot that owns one reference. Null in `with` empties the slot, and
// a slot that is already null is simply filled.
template <class T>
void Replace(T*& slot, T* with) {
    // The new object is referenced before the old one is released. If both are the same object and
    // the slot holds its last reference, the other order would delete it and then store a dangling
    // pointer.
    if (with) with->AddRef();
    if (slot) slot->Release();
    slot = with;
}

}  // namespace

// The parent must not be null, as its script is copied in the initializer list. That copy makes
// the scripts independent: answers used up by this device stay queued in the parent. The reference
// count starts at 1 and belongs to whoever created the device.
FakeDevice8::FakeDevice8(FakeDirect3D8* parent, const CreateDeviceCall& call, int serialNumber)
    : ComObject(IID_IDirect3DDevice8),
      serial(serialNumber),
      creation(call),
      parameters(call.parameters),
      script(parent->deviceScript),
      parent_(parent) {
    // Keeps the Direct3D object, and with it the log and the adapter list, alive for as long as
    // the device exists, even if the caller releases it first.
    parent_->AddRef();
    // The list holds a plain pointer without a reference, so it does not keep the device alive.
    // The destructor takes the entry out again.
    parent_->devices.push_back(this);
    MakeBackBuffer();
}

// The order matters at the end: the device list and the log are reached through the parent, so the
// parent is released last. That Release may be the one that deletes it.
FakeDevice8::~FakeDevice8() {
    for (auto& t : textures) {
        // Unbinding a texture leaves its map entry in place with a null pointer, so each entry has
        // to be checked. The same holds for the streams below.
        if (t.second) t.second->Release();
    }
    for (auto& s : streams) {
        if (s.second.buffer) s.second.buffer->Release();
    }
    if (indices) indices->Release();
    // Gives up only the device's own reference. A back buffer the caller still holds outlives the
    // device and stays in the count of live objects.
    if (backBuffer_) backBuffer_->Release();
    auto& list = parent_->devices;
    // The remaining devices keep their creation order, since std::remove moves the kept elements
    // without reordering them.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    parent_->log->Add("device" + std::to_string(serial) + ".Destroyed");
    parent_->Release();
}

// Builds entries such as "device2.Reset". The dot after the serial lets a search for the prefix
// "device1." skip the entries of device 10.
void FakeDevice8::Record(const char* method) { parent_->log->Add("device" + std::to_string(serial) + "." + method); }

// Derives the surface description from `parameters` and replaces the back buffer. Sizes and
// formats worked out here go only into the description; `parameters` keeps the zeros or
// D3DFMT_UNKNOWN the caller passed.
void FakeDevice8::MakeBackBuffer() {
    D3DSURFACE_DESC desc = {};
    desc.Format = parameters.BackBufferFormat;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    desc.Pool = D3DPOOL_DEFAULT;
    desc.MultiSampleType = parameters.MultiSampleType;
    desc.Width = parameters.BackBufferWidth;
    desc.Height = parameters.BackBufferHeight;
    if (parameters.Windowed) {
        RECT client = {};
        // The device window takes precedence; the focus window given at creation is the fallback.
        HWND window = parameters.hDeviceWindow ? parameters.hDeviceWindow : creation.focusWindow;
        // Width and height are filled in separately. With a width of 0, a height of 480 and a
        // client area of 640 x 400 the buffer becomes 640 x 480. Without a window, or if
        // GetClientRect fails, a zero stays zero.
        if ((desc.Width == 0 || desc.Height == 0) && window && GetClientRect(window, &client)) {
            if (desc.Width == 0) desc.Width = static_cast<UINT>(client.right - client.left);
            if (desc.Height == 0) desc.Height = static_cast<UINT>(client.bottom - client.top);
        }
        // A windowed device may leave the format open and then gets that of the desktop. The
        // adapter number came from the caller of CreateDevice, so it is checked before it is used
        // as an index.
        if (desc.Format == D3DFMT_UNKNOWN && creation.adapter < parent_->adapters.size())
            desc.Format = parent_->adapters[creation.adapter].desktopMode.Format;
    }
    // Computed only now, because the windowed branch may have changed width, height and format.
    desc.Size = desc.Width * desc.Height * BytesPerPixel(desc.Format);
    // On the first call there is no old buffer. The new surface starts with a count of 1, which is
    // the device's own reference.
    if (backBuffer_) backBuffer_->Release();
    backBuffer_ = new FakeSurface8(desc);
}

// Each call uses up one scripted answer. With D3DERR_DEVICELOST and D3DERR_DEVICENOTRESET queued,
// the first two calls return those and the third returns D3D_OK. Reset and Present do not look at
// this queue, so a test scripts their answers separately.
HRESULT FakeDevice8::TestCooperativeLevel() {
    Record("TestCooperativeLevel");
    if (script.cooperativeLevels.empty()) return D3D_OK;
    const HRESULT r = script.cooperativeLevels.front();
    script.cooperativeLevels.pop_front();
    return r;
}

UINT FakeDevice8::GetAvailableTextureMem() {
    Record("GetAvailableTextureMem");
    // A fixed 64 MiB (67,108,864 bytes), whatever has been created or bound.
    return 64u << 20;
}

HRESULT FakeDevice8::ResourceManagerDiscardBytes(DWORD) {
    Record("ResourceManagerDiscardBytes");
    return D3D_OK;
}

HRESULT FakeDevice8::GetDirect3D(IDirect3D8** direct3D) {
    Record("GetDirect3D");
    if (!direct3D) return D3DERR_INVALIDCALL;
    // The caller receives a reference of its own and must release it, or the Direct3D object stays
    // alive after the device is gone.
    parent_->AddRef();
    *direct3D = parent_;
    return D3D_OK;
}

HRESULT FakeDevice8::GetDeviceCaps(D3DCAPS8* caps) {
    Record("GetDeviceCaps");
    if (!caps) return D3DERR_INVALIDCALL;
    // FindType returns null for a type the adapter does not list; the caps are then all zero apart
    // from the two fields set below.
    const FakeDeviceType* t = parent_->FindType(creation.adapter, creation.type);
    *caps = t ? t->caps : D3DCAPS8{};
    // Type and ordinal are taken from the creation call, so an adapter description need not fill
    // them in correctly.
    caps->DeviceType = creation.type;
    caps->AdapterOrdinal = creation.adapter;
    return D3D_OK;
}

HRESULT FakeDevice8::GetDisplayMode(D3DDISPLAYMODE* mode) {
    Record("GetDisplayMode");
    if (!mode) return D3DERR_INVALIDCALL;
    // A windowed device shows the desktop mode, so the parent answers. In full screen the mode
    // comes from the parameters of the last creation or reset, and a refresh rate passed as 0 is
    // reported as 0.
    if (parameters.Windowed) return parent_->GetAdapterDisplayMode(creation.adapter, mode);
    *mode = D3DDISPLAYMODE{parameters.BackBufferWidth, parameters.BackBufferHeight,
                           parameters.FullScreen_RefreshRateInHz, parameters.BackBufferFormat};
    return D3D_OK;
}

HRESULT FakeDevice8::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* p) {
    Record("GetCreationParameters");
    if (!p) return D3DERR_INVALIDCALL;
    *p = D3DDEVICE_CREATION_PARAMETERS{creation.adapter, creation.type, creation.focusWindow, creation.behaviour};
    return D3D_OK;
}

HRESULT FakeDevice8::SetCursorProperties(UINT, UINT, IDirect3DSurface8*) {
    Record("SetCursorProperties");
    return D3DERR_INVALIDCALL;
}
void FakeDevice8::SetCursorPosition(UINT, UINT, DWORD) { Record("SetCursorPosition"); }
// Direct3D returns the previous visibility here. The double keeps none, so the answer is FALSE
// even after an earlier ShowCursor(TRUE).
WINBOOL FakeDevice8::ShowCursor(WINBOOL) {
    Record("ShowCursor");
    return FALSE;
}

HRESULT FakeDevice8::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain8** swapChain) {
    Record("CreateAdditionalSwapChain");
    if (swapChain) *swapChain = nullptr;
    return D3DERR_INVALIDCALL;
}

// Checks run in a fixed order: null parameters, a back buffer still held outside, then the script.
// A call refused by the first two leaves the scripted answers queued for the next attempt.
HRESULT FakeDevice8::Reset(D3DPRESENT_PARAMETERS* p) {
    Record("Reset");
    if (!p) return D3DERR_INVALIDCALL;
    // As Direct3D 8: a reset fails while the caller still holds the back buffer.
    if (backBuffer_ && backBuffer_->RefCount() > 1) return D3DERR_INVALIDCALL;
    HRESULT r = D3D_OK;
    if (!script.resetResults.empty()) {
        r = script.resetResults.front();
        script.resetResults.pop_front();
    }
    // A scripted failure changes nothing but the queue: count, parameters and back buffer stay as
    // they were.
    if (FAILED(r)) return r;
    // Counts successful resets only; the log also shows the failed ones. Render states, bindings
    // and recorded draws are carried over unchanged.
    ++resetCount;
    parameters = *p;
    MakeBackBuffer();
    return D3D_OK;
}

// The scripted result is not used up: it is returned by every call until the test changes it. The
// counter rises for failing calls too.
HRESULT FakeDevice8::Present(const RECT*, const RECT*, HWND, const RGNDATA*) {
    Record("Present");
    ++presentCount;
    return script.presentResult;
}

HRESULT FakeDevice8::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer) {
    Record("GetBackBuffer");
    if (!backBuffer) return D3DERR_INVALIDCALL;
    *backBuffer = nullptr;
    if (index != 0 || type != D3DBACKBUFFER_TYPE_MONO || !backBuffer_) return D3DERR_INVALIDCALL;
    backBuffer_->AddRef();
    *backBuffer = backBuffer_;
    return D3D_OK;
}

HRESULT FakeDevice8::GetRasterStatus(D3DRASTER_STATUS* status) {
    Record("GetRasterStatus");
    if (status) *status = D3DRASTER_STATUS{};
    return D3DERR_INVALIDCALL;
}
void FakeDevice8::SetGammaRamp(DWORD, const D3DGAMMARAMP*) { Record("SetGammaRamp"); }
void FakeDevice8::GetGammaRamp(D3DGAMMARAMP* ramp) {
    Record("GetGammaRamp");
    if (ramp) *ramp = D3DGAMMARAMP{};
}

// Resource creation is not modelled yet: a scene double derives and overrides these.
#define VM_NOT_MODELLED_CREATE(out) \
    do {                            \
        if (out) *(out) = nullptr;  \
        return D3DERR_INVALIDCALL;  \
    } while (0)

HRESULT FakeDevice8::CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture8** texture) {
    Record("CreateTexture");
    VM_NOT_MODELLED_CREATE(texture);
}
HRESULT FakeDevice8::CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                         IDirect3DVolumeTexture8** texture) {
    Record("CreateVolumeTexture");
    VM_NOT_MODELLED_CREATE(texture);
}
HRESULT FakeDevice8::CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture8** texture) {
    Record("CreateCubeTexture");
    VM_NOT_MODELLED_CREATE(texture);
}
HRESULT FakeDevice8::CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer8** buffer) {
    Record("CreateVertexBuffer");
    VM_NOT_MODELLED_CREATE(buffer);
}
HRESULT FakeDevice8::CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer8** buffer) {
    Record("CreateIndexBuffer");
    VM_NOT_MODELLED_CREATE(buffer);
}
HRESULT FakeDevice8::CreateRenderTarget(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, WINBOOL,
                                        IDirect3DSurface8** surface) {
    Record("CreateRenderTarget");
    VM_NOT_MODELLED_CREATE(surface);
}
HRESULT FakeDevice8::CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE,
                                               IDirect3DSurface8** surface) {
    Record("CreateDepthStencilSurface");
    VM_NOT_MODELLED_CREATE(surface);
}
HRESULT FakeDevice8::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) {
    Record("CreateImageSurface");
    if (!surface) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc = {};
    desc.Format = format;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Pool = D3DPOOL_SYSTEMMEM;
    desc.Width = width;
    desc.Height = height;
    desc.Size = width * height * BytesPerPixel(format);
    *surface = new FakeSurface8(desc);
    return D3D_OK;
}
#undef VM_NOT_MODELLED_CREATE

HRESULT FakeDevice8::CopyRects(IDirect3DSurface8*, const RECT*, UINT, IDirect3DSurface8*, const POINT*) {
    Record("CopyRects");
    return D3D_OK;
}
HRESULT FakeDevice8::UpdateTexture(IDirect3DBaseTexture8*, IDirect3DBaseTexture8*) {
    Record("UpdateTexture");
    return D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::GetFrontBuffer(IDirect3DSurface8*) {
    Record("GetFrontBuffer");
    return D3D_OK;
}
HRESULT FakeDevice8::SetRenderTarget(IDirect3DSurface8*, IDirect3DSurface8*) {
    Record("SetRenderTarget");
    return D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::GetRenderTarget(IDirect3DSurface8** target) {
    Record("GetRenderTarget");
    if (!target) return D3DERR_INVALIDCALL;
    *target = backBuffer_;
    if (backBuffer_) backBuffer_->AddRef();
    return backBuffer_ ? D3D_OK : D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::GetDepthStencilSurface(IDirect3DSurface8** depthStencil) {
    Record("GetDepthStencilSurface");
    if (depthStencil) *depthStencil = nullptr;
    return D3DERR_NOTFOUND;
}

HRESULT FakeDevice8::BeginScene() {
    Record("BeginScene");
    ++beginSceneCount;
    return D3D_OK;
}
HRESULT FakeDevice8::EndScene() {
    Record("EndScene");
    ++endSceneCount;
    return D3D_OK;
}
HRESULT FakeDevice8::Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) {
    Record("Clear");
    return D3D_OK;
}

HRESULT FakeDevice8::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    Record("SetTransform");
    if (!matrix) return D3DERR_INVALIDCALL;
    transforms[state] = *matrix;
    return D3D_OK;
}
HRESULT FakeDevice8::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    Record("GetTransform");
    if (!matrix) return D3DERR_INVALIDCALL;
    auto it = transforms.find(state);
    if (it != transforms.end()) {
        *matrix = it->second;
    } else {
        *matrix = D3DMATRIX{};
        matrix->_11 = matrix->_22 = matrix->_33 = matrix->_44 = 1.0f;
    }
    return D3D_OK;
}
HRESULT FakeDevice8::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    Record("MultiplyTransform");
    if (!matrix) return D3DERR_INVALIDCALL;
    D3DMATRIX current;
    GetTransform(state, &current);
    D3DMATRIX product = {};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += matrix->m[r][k] * current.m[k][c];
            product.m[r][c] = sum;
        }
    }
    transforms[state] = product;
    return D3D_OK;
}

HRESULT FakeDevice8::SetViewport(const D3DVIEWPORT8* v) {
    Record("SetViewport");
    if (!v) return D3DERR_INVALIDCALL;
    viewport = *v;
    return D3D_OK;
}
HRESULT FakeDevice8::GetViewport(D3DVIEWPORT8* v) {
    Record("GetViewport");
    if (!v) return D3DERR_INVALIDCALL;
    *v = viewport;
    return D3D_OK;
}
HRESULT FakeDevice8::SetMaterial(const D3DMATERIAL8* m) {
    Record("SetMaterial");
    if (!m) return D3DERR_INVALIDCALL;
    material = *m;
    return D3D_OK;
}
HRESULT FakeDevice8::GetMaterial(D3DMATERIAL8* m) {
    Record("GetMaterial");
    if (!m) return D3DERR_INVALIDCALL;
    *m = material;
    return D3D_OK;
}
HRESULT FakeDevice8::SetLight(DWORD index, const D3DLIGHT8* light) {
    Record("SetLight");
    if (!light) return D3DERR_INVALIDCALL;
    lights[index] = *light;
    return D3D_OK;
}
HRESULT FakeDevice8::GetLight(DWORD index, D3DLIGHT8* light) {
    Record("GetLight");
    auto it = lights.find(index);
    if (!light || it == lights.end()) return D3DERR_INVALIDCALL;
    *light = it->second;
    return D3D_OK;
}
HRESULT FakeDevice8::LightEnable(DWORD index, WINBOOL enable) {
    Record("LightEnable");
    lightEnabled[index] = enable;
    return D3D_OK;
}
HRESULT FakeDevice8::GetLightEnable(DWORD index, WINBOOL* enable) {
    Record("GetLightEnable");
    auto it = lightEnabled.find(index);
    if (!enable || it == lightEnabled.end()) return D3DERR_INVALIDCALL;
    *enable = it->second;
    return D3D_OK;
}
HRESULT FakeDevice8::SetClipPlane(DWORD, const float*) {
    Record("SetClipPlane");
    return D3D_OK;
}
HRESULT FakeDevice8::GetClipPlane(DWORD, float*) {
    Record("GetClipPlane");
    return D3DERR_INVALIDCALL;
}

HRESULT FakeDevice8::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    Record("SetRenderState");
    renderStates[state] = value;
    return D3D_OK;
}
HRESULT FakeDevice8::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    Record("GetRenderState");
    if (!value) return D3DERR_INVALIDCALL;
    auto it = renderStates.find(state);
    *value = it == renderStates.end() ? 0 : it->second;
    return D3D_OK;
}

HRESULT FakeDevice8::BeginStateBlock() {
    Record("BeginStateBlock");
    return D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::EndStateBlock(DWORD* token) {
    Record("EndStateBlock");
    if (token) *token = 0;
    return D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::ApplyStateBlock(DWORD) {
    Record("ApplyStateBlock");
    return D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::CaptureStateBlock(DWORD) {
    Record("CaptureStateBlock");
    return D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::DeleteStateBlock(DWORD) {
    Record("DeleteStateBlock");
    return D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::CreateStateBlock(D3DSTATEBLOCKTYPE, DWORD* token) {
    Record("CreateStateBlock");
    if (token) *token = 0;
    return D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::SetClipStatus(const D3DCLIPSTATUS8*) {
    Record("SetClipStatus");
    return D3D_OK;
}
HRESULT FakeDevice8::GetClipStatus(D3DCLIPSTATUS8* status) {
    Record("GetClipStatus");
    if (status) *status = D3DCLIPSTATUS8{};
    return D3DERR_INVALIDCALL;
}

HRESULT FakeDevice8::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
    Record("GetTexture");
    if (!texture) return D3DERR_INVALIDCALL;
    auto it = textures.find(stage);
    *texture = it == textures.end() ? nullptr : it->second;
    if (*texture) (*texture)->AddRef();
    return D3D_OK;
}
HRESULT FakeDevice8::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    Record("SetTexture");
    Replace(textures[stage], texture);
    return D3D_OK;
}
HRESULT FakeDevice8::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    Record("GetTextureStageState");
    if (!value) return D3DERR_INVALIDCALL;
    auto it = textureStageStates.find({stage, type});
    *value = it == textureStageStates.end() ? 0 : it->second;
    return D3D_OK;
}
HRESULT FakeDevice8::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    Record("SetTextureStageState");
    textureStageStates[{stage, type}] = value;
    return D3D_OK;
}
HRESULT FakeDevice8::ValidateDevice(DWORD* passes) {
    Record("ValidateDevice");
    if (passes) *passes = 1;
    return D3D_OK;
}
HRESULT FakeDevice8::GetInfo(DWORD, void*, DWORD) {
    Record("GetInfo");
    return S_FALSE;
}
HRESULT FakeDevice8::SetPaletteEntries(UINT, const PALETTEENTRY*) {
    Record("SetPaletteEntries");
    return D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::GetPaletteEntries(UINT, PALETTEENTRY*) {
    Record("GetPaletteEntries");
    return D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::SetCurrentTexturePalette(UINT) {
    Record("SetCurrentTexturePalette");
    return D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::GetCurrentTexturePalette(UINT* palette) {
    Record("GetCurrentTexturePalette");
    if (palette) *palette = 0;
    return D3DERR_INVALIDCALL;
}

HRESULT FakeDevice8::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) {
    Record("DrawPrimitive");
    draws.push_back(Draw{"DrawPrimitive", type, startVertex, count, 0});
    return D3D_OK;
}
HRESULT FakeDevice8::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT, UINT vertexCount, UINT startIndex,
                                          UINT count) {
    Record("DrawIndexedPrimitive");
    draws.push_back(Draw{"DrawIndexedPrimitive", type, startIndex, count, vertexCount});
    return D3D_OK;
}
HRESULT FakeDevice8::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT) {
    Record("DrawPrimitiveUP");
    if (!data) return D3DERR_INVALIDCALL;
    draws.push_back(Draw{"DrawPrimitiveUP", type, 0, count, 0});
    return D3D_OK;
}
HRESULT FakeDevice8::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT, UINT vertexCount, UINT count,
                                            const void* indexData, D3DFORMAT, const void* data, UINT) {
    Record("DrawIndexedPrimitiveUP");
    if (!indexData || !data) return D3DERR_INVALIDCALL;
    draws.push_back(Draw{"DrawIndexedPrimitiveUP", type, 0, count, vertexCount});
    return D3D_OK;
}
HRESULT FakeDevice8::ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer8*, DWORD) {
    Record("ProcessVertices");
    return D3DERR_INVALIDCALL;
}

HRESULT FakeDevice8::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD) {
    Record("CreateVertexShader");
    if (!declaration || !handle) return D3DERR_INVALIDCALL;
    // Handles are odd, so they are never taken for an FVF code.
    const DWORD h = nextShaderHandle_;
    nextShaderHandle_ += 2;
    vertexShaderDeclarations[h] = CopyTokens(declaration, 0xFFFFFFFF, 4096);  // D3DVSD_END
    vertexShaderFunctions[h] = CopyTokens(function, 0x0000FFFF, 65536);      // end token
    *handle = h;
    return D3D_OK;
}
HRESULT FakeDevice8::SetVertexShader(DWORD handle) {
    Record("SetVertexShader");
    vertexShader = handle;
    return D3D_OK;
}
HRESULT FakeDevice8::GetVertexShader(DWORD* handle) {
    Record("GetVertexShader");
    if (!handle) return D3DERR_INVALIDCALL;
    *handle = vertexShader;
    return D3D_OK;
}
HRESULT FakeDevice8::DeleteVertexShader(DWORD handle) {
    Record("DeleteVertexShader");
    if (!vertexShaderDeclarations.erase(handle)) return D3DERR_INVALIDCALL;
    vertexShaderFunctions.erase(handle);
    return D3D_OK;
}
HRESULT FakeDevice8::SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) {
    Record("SetVertexShaderConstant");
    if (!data) return D3DERR_INVALIDCALL;
    const float* values = static_cast<const float*>(data);
    for (DWORD i = 0; i < count; ++i) vertexShaderConstants[reg + i].assign(values + 4 * i, values + 4 * i + 4);
    return D3D_OK;
}
HRESULT FakeDevice8::GetVertexShaderConstant(DWORD reg, void* data, DWORD count) {
    Record("GetVertexShaderConstant");
    if (!data) return D3DERR_INVALIDCALL;
    float* values = static_cast<float*>(data);
    for (DWORD i = 0; i < count; ++i) {
        auto it = vertexShaderConstants.find(reg + i);
        for (int k = 0; k < 4; ++k) values[4 * i + k] = it == vertexShaderConstants.end() ? 0.0f : it->second[k];
    }
    return D3D_OK;
}
HRESULT FakeDevice8::GetVertexShaderDeclaration(DWORD handle, void* data, DWORD* size) {
    Record("GetVertexShaderDeclaration");
    auto it = vertexShaderDeclarations.find(handle);
    if (it == vertexShaderDeclarations.end()) return D3DERR_INVALIDCALL;
    return CopyOut(it->second, data, size);
}
HRESULT FakeDevice8::GetVertexShaderFunction(DWORD handle, void* data, DWORD* size) {
    Record("GetVertexShaderFunction");
    auto it = vertexShaderFunctions.find(handle);
    if (it == vertexShaderFunctions.end()) return D3DERR_INVALIDCALL;
    return CopyOut(it->second, data, size);
}

HRESULT FakeDevice8::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
    Record("SetStreamSource");
    Stream& s = streams[stream];
    Replace(s.buffer, buffer);
    s.stride = stride;
    return D3D_OK;
}
HRESULT FakeDevice8::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
    Record("GetStreamSource");
    if (!buffer || !stride) return D3DERR_INVALIDCALL;
    auto it = streams.find(stream);
    *buffer = it == streams.end() ? nullptr : it->second.buffer;
    *stride = it == streams.end() ? 0 : it->second.stride;
    if (*buffer) (*buffer)->AddRef();
    return D3D_OK;
}
HRESULT FakeDevice8::SetIndices(IDirect3DIndexBuffer8* indexData, UINT base) {
    Record("SetIndices");
    Replace(indices, indexData);
    baseVertexIndex = base;
    return D3D_OK;
}
HRESULT FakeDevice8::GetIndices(IDirect3DIndexBuffer8** indexData, UINT* base) {
    Record("GetIndices");
    if (!indexData || !base) return D3DERR_INVALIDCALL;
    *indexData = indices;
    if (indices) indices->AddRef();
    *base = baseVertexIndex;
    return D3D_OK;
}

HRESULT FakeDevice8::CreatePixelShader(const DWORD*, DWORD* handle) {
    Record("CreatePixelShader");
    if (handle) *handle = 0;
    return D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::SetPixelShader(DWORD handle) {
    Record("SetPixelShader");
    pixelShader = handle;
    return D3D_OK;
}
HRESULT FakeDevice8::GetPixelShader(DWORD* handle) {
    Record("GetPixelShader");
    if (!handle) return D3DERR_INVALIDCALL;
    *handle = pixelShader;
    return D3D_OK;
}
HRESULT FakeDevice8::DeletePixelShader(DWORD) {
    Record("DeletePixelShader");
    return D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::SetPixelShaderConstant(DWORD, const void*, DWORD) {
    Record("SetPixelShaderConstant");
    return D3D_OK;
}
HRESULT FakeDevice8::GetPixelShaderConstant(DWORD, void*, DWORD) {
    Record("GetPixelShaderConstant");
    return D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::GetPixelShaderFunction(DWORD, void*, DWORD*) {
    Record("GetPixelShaderFunction");
    return D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) {
    Record("DrawRectPatch");
    return D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) {
    Record("DrawTriPatch");
    return D3DERR_INVALIDCALL;
}
HRESULT FakeDevice8::DeletePatch(UINT) {
    Record("DeletePatch");
    return D3DERR_INVALIDCALL;
}

}  // namespace fakes
