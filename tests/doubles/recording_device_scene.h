// A device double for scene tests: a FakeDevice8 that also keeps, in order, every
// state, transform, constant, binding and draw call the scene makes with its
// arguments, and that makes real (memory) vertex and index buffers, so the sea and
// the meshes get their geometry. Textures stay unmodelled (creation fails), which is
// the scene's "texture missing" path.
#pragma once

#include <string>
#include <vector>

#include "tests/doubles/fake_d3d8.h"

namespace fakes {

// The entries SceneRecordingDevice::calls holds, one per call.
std::string RenderStateCall(DWORD state, DWORD value);                  // "RS 22 1"
std::string StageStateCall(DWORD stage, DWORD type, DWORD value);       // "TSS 0 1 3"
std::string TransformCall(DWORD type);                                  // "XF 2"
std::string ConstantCall(DWORD reg, DWORD count);                       // "VSC 4 4"
std::string ShaderCall(DWORD handle);                                   // "VS 0x112"
std::string TextureCall(DWORD stage, bool set);                         // "TEX 0 set" / "TEX 0 null"

// A vertex or index buffer in memory.
template <class Interface, class Desc>
class MemoryBuffer8 : public ComObject<Interface> {
public:
    MemoryBuffer8(const IID& iid, IDirect3DDevice8* device, const Desc& description)
        : ComObject<Interface>(iid), device_(device), desc(description), bytes(description.Size) {}
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) override {
        if (!device) return D3DERR_INVALIDCALL;
        *device = device_;
        device_->AddRef();
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, const void*, DWORD, DWORD) override { return D3D_OK; }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override { return D3DERR_NOTFOUND; }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return D3D_OK; }
    DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
    void STDMETHODCALLTYPE PreLoad() override {}
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return desc.Type; }
    HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
        if (!data || offset > bytes.size()) return D3DERR_INVALIDCALL;
        if (size == 0) size = static_cast<UINT>(bytes.size()) - offset;
        if (offset + size > bytes.size()) return D3DERR_INVALIDCALL;
        *data = bytes.data() + offset;
        lastLockFlags = flags;
        ++lockCount;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE Unlock() override { return D3D_OK; }
    HRESULT STDMETHODCALLTYPE GetDesc(Desc* out) override {
        if (!out) return D3DERR_INVALIDCALL;
        *out = desc;
        return D3D_OK;
    }

    IDirect3DDevice8* device_;  // not referenced: the buffers die with the test
    Desc desc;
    std::vector<BYTE> bytes;
    DWORD lastLockFlags = 0;
    int lockCount = 0;
};
using MemoryVertexBuffer8 = MemoryBuffer8<IDirect3DVertexBuffer8, D3DVERTEXBUFFER_DESC>;
using MemoryIndexBuffer8 = MemoryBuffer8<IDirect3DIndexBuffer8, D3DINDEXBUFFER_DESC>;

class SceneRecordingDevice : public FakeDevice8 {
public:
    // A windowed device of width x height on a fresh FakeDirect3D8; the caller owns
    // the one reference returned.
    static SceneRecordingDevice* Create(UINT width, UINT height);

    SceneRecordingDevice(FakeDirect3D8* parent, const CreateDeviceCall& call, int number)
        : FakeDevice8(parent, call, number) {}

    // Every recorded call in order, in the forms above and "Clear <flags>", "UP <type>
    // <count> <stride>", "DIP <type> <min> <vertices> <start> <count>", "STREAM <n>
    // <stride>", "INDICES", "LIGHT <n>", "LIGHTON <n> <on>", "MATERIAL", "BEGIN",
    // "END", "CREATEVS", "DELETEVS".
    std::vector<std::string> calls;
    // The floats of every SetVertexShaderConstant in order, with its first register.
    struct ConstantWrite {
        DWORD reg;
        std::vector<float> values;
    };
    std::vector<ConstantWrite> constantWrites;
    // The matrices of every SetTransform in order.
    std::vector<std::pair<DWORD, D3DMATRIX>> transformWrites;
    // Light 0 as last set.
    D3DLIGHT8 lastLight = {};
    HRESULT beginSceneResult = D3D_OK;

    // calls from index `from` on that start with `prefix`.
    std::vector<std::string> CallsFrom(size_t from, const std::string& prefix = "") const;

    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                 IDirect3DVertexBuffer8** buffer) override;
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DIndexBuffer8** buffer) override;
    HRESULT STDMETHODCALLTYPE BeginScene() override;
    HRESULT STDMETHODCALLTYPE EndScene() override;
    HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                    DWORD stencil) override;
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD index, WINBOOL enable) override;
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                                   UINT startIndex, UINT count) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data,
                                              UINT stride) override;
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                                                 DWORD usage) override;
    HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD handle) override;
    HRESULT STDMETHODCALLTYPE DeleteVertexShader(DWORD handle) override;
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) override;
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer8* indexData, UINT baseVertexIndex) override;
};

}  // namespace fakes
