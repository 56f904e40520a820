// ID3DXBuffer and D3DXAssembleShader.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "graphics/d3dx8.h"
#include "graphics/vs11_assembler.h"
#include "graphics/win_d3dx_internal.h"

namespace gfx {
namespace {

// Provides the reference-counted byte block that D3DX calls hand back, and turns vertex shader
// text into such blocks. MakeBuffer allocates a Buffer and copies the bytes in; the caller then
// owns its single reference and frees it with Release. D3DXAssembleShader runs gfx::AssembleVs11
// and wraps the tokens, the `def` constants or the error text in separate buffers. It clears the
// optional outputs first and hands over the compiled shader last, so a failed call gives the
// caller no code buffer to release.
class Buffer final : public ID3DXBuffer {
public:
    explicit Buffer(DWORD size) : bytes_(size, 0) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, kIidD3DXBuffer)) {
            AddRef();
            *object = static_cast<ID3DXBuffer*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    DWORD STDMETHODCALLTYPE GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

private:
    // Starts at one, the reference that belongs to the creator, so MakeBuffer hands the buffer
    // over without an AddRef.
    LONG refs_ = 1;
    std::vector<BYTE> bytes_;
};

}  // namespace

// Ours: the program never asks for these by IID, so they need not match any SDK's.
const GUID kIidD3DXBuffer = {0x6c1f3a21, 0x5d0e, 0x4c3b, {0x9a, 0x47, 0x1e, 0x52, 0x88, 0x0b, 0x3d, 0x61}};
const GUID kIidD3DXBaseMesh = {0x6c1f3a22, 0x5d0e, 0x4c3b, {0x9a, 0x47, 0x1e, 0x52, 0x88, 0x0b, 0x3d, 0x61}};
const GUID kIidD3DXMesh = {0x6c1f3a23, 0x5d0e, 0x4c3b, {0x9a, 0x47, 0x1e, 0x52, 0x88, 0x0b, 0x3d, 0x61}};

HRESULT MakeBuffer(const void* data, size_t size, LPD3DXBUFFER* out) {
    if (size > 0xFFFFFFFFu) return E_OUTOFMEMORY;
    Buffer* b = new (std::nothrow) Buffer(static_cast<DWORD>(size));
    if (b == nullptr) return E_OUTOFMEMORY;
    if (data != nullptr && size > 0) std::memcpy(b->GetBufferPointer(), data, size);
    *out = b;
    return S_OK;
}

}  // namespace gfx

HRESULT WINAPI D3DXAssembleShader(LPCVOID pSrcData, UINT SrcDataLen, DWORD Flags, LPD3DXBUFFER* ppConstants,
                                  LPD3DXBUFFER* ppCompiledShader, LPD3DXBUFFER* ppCompilationErrors) {
    (void)Flags;  // debug information and validation switches: the output is the same
    if (ppConstants != nullptr) *ppConstants = nullptr;
    if (ppCompilationErrors != nullptr) *ppCompilationErrors = nullptr;
    if (pSrcData == nullptr || ppCompiledShader == nullptr) return D3DERR_INVALIDCALL;
    gfx::Vs11Result result;
    if (!gfx::AssembleVs11(static_cast<const char*>(pSrcData), SrcDataLen, &result)) {
        if (ppCompilationErrors != nullptr) {
            // The size passed on counts the terminating zero, so the error can be read as a C
            // string: a 20-character message takes 22 bytes with the newline and the zero.
            std::string text = result.error + "\n";
            gfx::MakeBuffer(text.c_str(), text.size() + 1, ppCompilationErrors);
        }
        return D3DXERR_INVALIDDATA;
    }
    LPD3DXBUFFER code = nullptr;
    HRESULT hr = gfx::MakeBuffer(result.tokens.data(), result.tokens.size() * sizeof(DWORD), &code);
    if (FAILED(hr)) return hr;
    // A shader without `def` leaves *ppConstants null instead of pointing it to an empty buffer.
    if (ppConstants != nullptr && !result.constantTokens.empty()) {
        hr = gfx::MakeBuffer(result.constantTokens.data(), result.constantTokens.size() * sizeof(DWORD), ppConstants);
        if (FAILED(hr)) {
            // The code buffer has not reached the caller yet, so its only reference is dropped
            // here.
            code->Release();
            return hr;
        }
    }
    *ppCompiledShader = code;
    return S_OK;
}
