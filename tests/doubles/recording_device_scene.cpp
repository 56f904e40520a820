/*
 * Logs scene calls as short text lines for tests to compare. Most overrides append their entry to
 * the shared calls list first and then hand the same arguments to FakeDevice8, whose result they
 * return, so a call that fails there is still in the list and in its place. The two buffer
 * creators are different: they build memory buffers themselves and leave no entry in calls. The
 * small text builders are public so that a test can form an expected entry with the same code that
 * wrote it.
 */
#include "tests/doubles/recording_device_scene.h"

#include <cstdio>

namespace fakes {

namespace {

// Unused trailing arguments are passed anyway, since printf ignores extras. The casts match %u,
// because DWORD is an unsigned long on Windows. The longest entry, DIP with five ten-digit
// numbers, takes 58 characters and so fits the buffer.
std::string Format(const char* format, DWORD a, DWORD b = 0, DWORD c = 0, DWORD d = 0, DWORD e = 0) {
    char text[96];
    std::snprintf(text, sizeof(text), format, static_cast<unsigned>(a), static_cast<unsigned>(b),
                  static_cast<unsigned>(c), static_cast<unsigned>(d), static_cast<unsigned>(e));
    return text;
}

}  // namespace

std::string RenderStateCall(DWORD state, DWORD value) { return Format("RS %u %u", state, value); }
std::string StageStateCall(DWORD stage, DWORD type, DWORD value) { return Format("TSS %u %u %u", stage, type, value); }
std::string TransformCall(DWORD type) { return Format("XF %u", type); }
std::string ConstantCall(DWORD reg, DWORD count) { return Format("VSC %u %u", reg, count); }
std::string ShaderCall(DWORD handle) { return Format("VS 0x%x", handle); }
std::string TextureCall(DWORD stage, bool set) { return Format(set ? "TEX %u set" : "TEX %u null", stage); }

// Fills the creation record by hand and constructs the device directly; parameters not set here
// stay zero, so no automatic depth buffer is requested.
SceneRecordingDevice* SceneRecordingDevice::Create(UINT width, UINT height) {
    FakeDirect3D8* direct3D = new FakeDirect3D8();
    CreateDeviceCall call = {};
    call.type = D3DDEVTYPE_HAL;
    call.behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    call.parameters.Windowed = TRUE;
    call.parameters.BackBufferWidth = width;
    call.parameters.BackBufferHeight = height;
    call.parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    SceneRecordingDevice* device = new SceneRecordingDevice(direct3D, call, 1);
    direct3D->Release();  // the device holds its own reference
    return device;
}

// The match is purely textual: "VS" also finds "VSC 4 4", and "RS 2" also finds "RS 22 1", so end
// the prefix with a space to select one kind or state. An empty prefix matches every entry, and a
// start at or past the end gives an empty list.
std::vector<std::string> SceneRecordingDevice::CallsFrom(size_t from, const std::string& prefix) const {
    std::vector<std::string> out;
    for (size_t i = from; i < calls.size(); ++i)
        if (calls[i].compare(0, prefix.size(), prefix) == 0) out.push_back(calls[i]);
    return out;
}

// A null out pointer or zero length is refused after the attempt is recorded, and *buffer is then
// left untouched.
HRESULT SceneRecordingDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                 IDirect3DVertexBuffer8** buffer) {
    Record("CreateVertexBuffer");
    if (!buffer || length == 0) return D3DERR_INVALIDCALL;
    D3DVERTEXBUFFER_DESC desc = {};
    desc.Format = D3DFMT_VERTEXDATA;
    desc.Type = D3DRTYPE_VERTEXBUFFER;
    desc.Usage = usage;
    desc.Pool = pool;
    // The buffer allocates this many bytes and checks Lock ranges against it.
    desc.Size = length;
    desc.FVF = fvf;
    *buffer = new MemoryVertexBuffer8(IID_IDirect3DVertexBuffer8, this, desc);
    return D3D_OK;
}

HRESULT SceneRecordingDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DIndexBuffer8** buffer) {
    Record("CreateIndexBuffer");
    if (!buffer || length == 0) return D3DERR_INVALIDCALL;
    D3DINDEXBUFFER_DESC desc = {};
    // Kept for GetDesc only; length is already in bytes, whatever the index width.
    desc.Format = format;
    desc.Type = D3DRTYPE_INDEXBUFFER;
    desc.Usage = usage;
    desc.Pool = pool;
    desc.Size = length;
    *buffer = new MemoryIndexBuffer8(IID_IDirect3DIndexBuffer8, this, desc);
    return D3D_OK;
}

HRESULT SceneRecordingDevice::BeginScene() {
    calls.push_back("BEGIN");
    // A test sets beginSceneResult to a failure to make the scene's start fail; BEGIN is logged,
    // but the base never sees the call.
    if (FAILED(beginSceneResult)) return beginSceneResult;
    return FakeDevice8::BeginScene();
}

HRESULT SceneRecordingDevice::EndScene() {
    calls.push_back("END");
    return FakeDevice8::EndScene();
}

HRESULT SceneRecordingDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                    DWORD stencil) {
    // The last number is 1 only when z is exactly 1.0. Clearing target and depth (flags 3) to
    // opaque black at 1.0 gives "Clear 0 3 0xff000000 1"; rectangles and stencil are not logged.
    calls.push_back(Format("Clear %u %u 0x%x %u", count, flags, color, z == 1.0f ? 1 : 0));
    return FakeDevice8::Clear(count, rects, flags, color, z, stencil);
}

HRESULT SceneRecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    calls.push_back(TransformCall(state));
    // A null matrix leaves an XF entry but no matrix, so positions here need not line up with the
    // XF entries.
    if (matrix) transformWrites.emplace_back(state, *matrix);
    return FakeDevice8::SetTransform(state, matrix);
}

HRESULT SceneRecordingDevice::SetMaterial(const D3DMATERIAL8* m) {
    calls.push_back("MATERIAL");
    return FakeDevice8::SetMaterial(m);
}

HRESULT SceneRecordingDevice::SetLight(DWORD index, const D3DLIGHT8* light) {
    calls.push_back(Format("LIGHT %u", index));
    // Overwritten whatever the index is.
    if (light) lastLight = *light;
    return FakeDevice8::SetLight(index, light);
}

HRESULT SceneRecordingDevice::LightEnable(DWORD index, WINBOOL enable) {
    calls.push_back(Format("LIGHTON %u %u", index, enable ? 1 : 0));
    return FakeDevice8::LightEnable(index, enable);
}

HRESULT SceneRecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    calls.push_back(RenderStateCall(state, value));
    return FakeDevice8::SetRenderState(state, value);
}

HRESULT SceneRecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    calls.push_back(TextureCall(stage, texture != nullptr));
    return FakeDevice8::SetTexture(stage, texture);
}

HRESULT SceneRecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    calls.push_back(StageStateCall(stage, type, value));
    return FakeDevice8::SetTextureStageState(stage, type, value);
}

HRESULT SceneRecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                                   UINT startIndex, UINT count) {
    // The last number counts primitives, not indices: 12 listed triangles over 24 vertices give
    // "DIP 4 0 24 0 12".
    calls.push_back(Format("DIP %u %u %u %u %u", type, minIndex, vertexCount, startIndex, count));
    return FakeDevice8::DrawIndexedPrimitive(type, minIndex, vertexCount, startIndex, count);
}

HRESULT SceneRecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) {
    calls.push_back(Format("UP %u %u %u", type, count, stride));
    return FakeDevice8::DrawPrimitiveUP(type, count, data, stride);
}

HRESULT SceneRecordingDevice::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                                                 DWORD usage) {
    calls.push_back("CREATEVS");
    return FakeDevice8::CreateVertexShader(declaration, function, handle, usage);
}

HRESULT SceneRecordingDevice::SetVertexShader(DWORD handle) {
    calls.push_back(ShaderCall(handle));
    return FakeDevice8::SetVertexShader(handle);
}

HRESULT SceneRecordingDevice::DeleteVertexShader(DWORD handle) {
    calls.push_back("DELETEVS");
    return FakeDevice8::DeleteVertexShader(handle);
}

HRESULT SceneRecordingDevice::SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) {
    calls.push_back(ConstantCall(reg, count));
    if (data) {
        const float* f = static_cast<const float*>(data);
        // Each register holds four floats, so "VSC 4 4" comes with 16 values for registers 4 to 7.
        // They are copied because the caller may reuse its array.
        constantWrites.push_back({reg, std::vector<float>(f, f + 4 * count)});
    }
    return FakeDevice8::SetVertexShaderConstant(reg, data, count);
}

HRESULT SceneRecordingDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
    // Unbinding keeps the same start and adds "null", so one prefix finds both forms.
    calls.push_back(Format(buffer ? "STREAM %u %u" : "STREAM %u %u null", stream, stride));
    return FakeDevice8::SetStreamSource(stream, buffer, stride);
}

HRESULT SceneRecordingDevice::SetIndices(IDirect3DIndexBuffer8* indexData, UINT baseVertex) {
    calls.push_back(Format(indexData ? "INDICES %u" : "INDICES %u null", baseVertex));
    return FakeDevice8::SetIndices(indexData, baseVertex);
}

}  // namespace fakes
