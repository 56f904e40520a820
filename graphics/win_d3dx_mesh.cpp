// ID3DXMesh on Direct3D 8 buffers, and the D3DX mesh functions. The operations copy the
// buffers into a gfx::MeshData, run the platform-free code and write the result back.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "graphics/d3dx8.h"
#include "graphics/mesh_data.h"
#include "graphics/win_d3dx_internal.h"

namespace gfx {
namespace {

// Implements an indexed triangle mesh on one vertex and one index buffer, with per-face attribute
// numbers and an optional attribute table kept in ordinary memory. Mesh::Create builds it from a
// MeshData through Store; cloning and optimising go through Fetch, the platform-free code, then
// Create or Store. The options fixed at creation decide index width, pool and usage whenever a
// buffer is made. The D3DX functions at the end load a mesh with its adjacency and materials, or
// compute normals through a mesh's locked buffers.
struct BufferPlan {
    DWORD usage;
    D3DPOOL pool;
};

// Maps the D3DXMESH_VB_* options to a pool and usage. System memory wins when both pool options
// are set; with neither, the buffer goes to the default pool.
BufferPlan VertexPlan(DWORD options) {
    BufferPlan p{0, D3DPOOL_DEFAULT};
    if (options & D3DXMESH_VB_SYSTEMMEM) p.pool = D3DPOOL_SYSTEMMEM;
    else if (options & D3DXMESH_VB_MANAGED) p.pool = D3DPOOL_MANAGED;
    if (options & D3DXMESH_VB_WRITEONLY) p.usage |= D3DUSAGE_WRITEONLY;
    if (options & D3DXMESH_VB_DYNAMIC) p.usage |= D3DUSAGE_DYNAMIC;
    if (options & D3DXMESH_VB_SOFTWAREPROCESSING) p.usage |= D3DUSAGE_SOFTWAREPROCESSING;
    return p;
}

// Same mapping from the D3DXMESH_IB_* bits, so the index buffer can live in another pool than the
// vertex buffer.
BufferPlan IndexPlan(DWORD options) {
    BufferPlan p{0, D3DPOOL_DEFAULT};
    if (options & D3DXMESH_IB_SYSTEMMEM) p.pool = D3DPOOL_SYSTEMMEM;
    else if (options & D3DXMESH_IB_MANAGED) p.pool = D3DPOOL_MANAGED;
    if (options & D3DXMESH_IB_WRITEONLY) p.usage |= D3DUSAGE_WRITEONLY;
    if (options & D3DXMESH_IB_DYNAMIC) p.usage |= D3DUSAGE_DYNAMIC;
    if (options & D3DXMESH_IB_SOFTWAREPROCESSING) p.usage |= D3DUSAGE_SOFTWAREPROCESSING;
    return p;
}

// These options have no separate vertex and index variants, so Store adds the result to the usage
// of both buffers.
DWORD CommonUsage(DWORD options) {
    DWORD u = 0;
    if (options & D3DXMESH_DONOTCLIP) u |= D3DUSAGE_DONOTCLIP;
    if (options & D3DXMESH_POINTS) u |= D3DUSAGE_POINTS;
    if (options & D3DXMESH_RTPATCHES) u |= D3DUSAGE_RTPATCHES;
    if (options & D3DXMESH_NPATCHES) u |= D3DUSAGE_NPATCHES;
    return u;
}

// COM object that holds a reference to its device and to both buffers. After a successful Create
// the buffers are non-null and attributes_ has one entry per face; the drawing and locking methods
// rely on this and do not test for null.
class Mesh final : public ID3DXMesh {
public:
    // Creates the buffers for `data` on `device` and fills them.
    static HRESULT Create(IDirect3DDevice8* device, DWORD options, const MeshData& data, Mesh** out) {
        if (device == nullptr || out == nullptr) return D3DERR_INVALIDCALL;
        if (data.FaceCount() == 0 || data.VertexCount() == 0) return D3DERR_INVALIDCALL;
        // 16-bit indices must reach every vertex: 65535 vertices use indices 0 to 65534 and pass,
        // 65536 are refused unless D3DXMESH_32BIT is set. Store narrows indices without a check of
        // its own.
        if (!(options & D3DXMESH_32BIT) && data.VertexCount() > 0xFFFFu) return D3DXERR_INVALIDMESH;
        Mesh* m = new (std::nothrow) Mesh(device, options, data.fvf, data.stride);
        if (m == nullptr) return E_OUTOFMEMORY;
        HRESULT hr = m->Store(data);
        if (FAILED(hr)) {
            // The object may have no buffers at this point; the destructor allows for that and
            // still gives back the device reference.
            m->Release();
            return hr;
        }
        *out = m;
        return S_OK;
    }

    // Reads the buffers back into plain arrays.
    HRESULT Fetch(MeshData* data) {
        // Filled locally and moved out at the end, so a failed lock leaves the caller's data as it
        // was.
        MeshData d;
        d.fvf = fvf_;
        d.stride = stride_;
        d.index32 = Index32();
        d.vertices.resize(size_t(vertexCount_) * stride_);
        d.indices.resize(size_t(faceCount_) * 3);
        BYTE* p = nullptr;
        HRESULT hr = vb_->Lock(0, 0, &p, D3DLOCK_READONLY);
        if (FAILED(hr)) return hr;
        std::memcpy(d.vertices.data(), p, d.vertices.size());
        vb_->Unlock();
        hr = ib_->Lock(0, 0, &p, D3DLOCK_READONLY);
        if (FAILED(hr)) return hr;
        // MeshData holds 32-bit indices whatever the buffer's width, so 16-bit ones are widened
        // here and narrowed again in Store.
        for (size_t i = 0; i < d.indices.size(); ++i) {
            if (d.index32) {
                std::memcpy(&d.indices[i], p + i * 4, 4);
            } else {
                WORD w;
                std::memcpy(&w, p + i * 2, 2);
                d.indices[i] = w;
            }
        }
        ib_->Unlock();
        d.attributes.assign(attributes_.begin(), attributes_.end());
        d.attributeTable = table_;
        *data = std::move(d);
        return S_OK;
    }

    // Writes plain arrays into the buffers, making new ones when the sizes change.
    HRESULT Store(const MeshData& d) {
        // The width comes from the mesh's options, not from d.index32, because the options never
        // change after creation and describe the buffer to callers.
        const bool index32 = Index32();
        const UINT vbBytes = static_cast<UINT>(d.vertices.size());
        const UINT ibBytes = static_cast<UINT>(d.indices.size() * (index32 ? 4 : 2));
        // New buffers stay in these locals until everything is written, so the members keep
        // pointing to the old ones if creation or locking fails.
        IDirect3DVertexBuffer8* vb = vb_;
        IDirect3DIndexBuffer8* ib = ib_;
        // A vertex buffer has a fixed size and FVF, so a change in count, stride or FVF needs a
        // new one. Otherwise the existing buffer is overwritten in place, and callers who obtained
        // it from GetVertexBuffer see the new contents.
        if (vb == nullptr || d.VertexCount() != vertexCount_ || d.stride != stride_ || d.fvf != fvf_) {
            BufferPlan plan = VertexPlan(options_);
            vb = nullptr;
            HRESULT hr = device_->CreateVertexBuffer(vbBytes, plan.usage | CommonUsage(options_), d.fvf, plan.pool, &vb);
            if (FAILED(hr)) return hr;
        } else {
            // A reused buffer gets a second reference, so the releases below balance in both
            // cases: success drops the old member reference, failure drops this one.
            vb->AddRef();
        }
        // Only the face count matters here, since three indices per face at an unchanging width
        // fix the size.
        if (ib == nullptr || d.FaceCount() != faceCount_) {
            BufferPlan plan = IndexPlan(options_);
            ib = nullptr;
            HRESULT hr = device_->CreateIndexBuffer(ibBytes, plan.usage | CommonUsage(options_),
                                                    index32 ? D3DFMT_INDEX32 : D3DFMT_INDEX16, plan.pool, &ib);
            if (FAILED(hr)) {
                vb->Release();
                return hr;
            }
        } else {
            ib->AddRef();
        }
        BYTE* p = nullptr;
        HRESULT hr = vb->Lock(0, 0, &p, 0);
        if (SUCCEEDED(hr)) {
            std::memcpy(p, d.vertices.data(), vbBytes);
            vb->Unlock();
            hr = ib->Lock(0, 0, &p, 0);
        }
        if (SUCCEEDED(hr)) {
            for (size_t i = 0; i < d.indices.size(); ++i) {
                if (index32) {
                    std::memcpy(p + i * 4, &d.indices[i], 4);
                } else {
                    WORD w = static_cast<WORD>(d.indices[i]);
                    std::memcpy(p + i * 2, &w, 2);
                }
            }
            ib->Unlock();
        }
        if (FAILED(hr)) {
            vb->Release();
            ib->Release();
            return hr;
        }
        if (vb_ != nullptr) vb_->Release();
        if (ib_ != nullptr) ib_->Release();
        vb_ = vb;
        ib_ = ib;
        vertexCount_ = d.VertexCount();
        faceCount_ = d.FaceCount();
        fvf_ = d.fvf;
        stride_ = d.stride;
        attributes_.assign(d.attributes.begin(), d.attributes.end());
        // Pads with 0, or trims, to exactly one attribute per face, because DrawSubset indexes
        // attributes_ by face number. Ten faces with four attributes end with six zeros.
        attributes_.resize(faceCount_, 0);
        table_ = d.attributeTable;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, kIidD3DXBaseMesh) ||
            IsEqualGUID(riid, kIidD3DXMesh)) {
            AddRef();
            *object = static_cast<ID3DXMesh*>(this);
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

    // Draws the faces whose attribute is AttribId. The FVF is set as the vertex shader, which
    // replaces any programmable shader set before; textures and materials are left to the caller.
    // An attribute that no face uses draws nothing and still returns S_OK.
    HRESULT STDMETHODCALLTYPE DrawSubset(DWORD AttribId) override {
        HRESULT hr = device_->SetStreamSource(0, vb_, stride_);
        if (SUCCEEDED(hr)) hr = device_->SetIndices(ib_, 0);
        if (SUCCEEDED(hr)) hr = device_->SetVertexShader(fvf_);
        if (FAILED(hr)) return hr;
        // With a table, each matching range is one draw call limited to its own vertices.
        // FaceStart counts faces, so a range starting at face 10 begins at index 30.
        if (!table_.empty()) {
            for (const D3DXATTRIBUTERANGE& r : table_) {
                if (r.AttribId == AttribId && r.FaceCount > 0) {
                    hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, r.VertexStart, r.VertexCount,
                                                       r.FaceStart * 3, r.FaceCount);
                    if (FAILED(hr)) return hr;
                }
            }
            return S_OK;
        }
        // No table: draw each run of faces with this attribute.
        DWORD f = 0;
        while (f < faceCount_) {
            if (attributes_[f] != AttribId) {
                ++f;
                continue;
            }
            // Extends the run as far as the attribute holds. With attributes 2, 2, 0, 2 and
            // AttribId 2 this draws faces 0-1 from index 0, then face 3 from index 9.
            DWORD start = f;
            while (f < faceCount_ && attributes_[f] == AttribId) ++f;
            hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, vertexCount_, start * 3, f - start);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }
    DWORD STDMETHODCALLTYPE GetNumFaces() override { return faceCount_; }
    DWORD STDMETHODCALLTYPE GetNumVertices() override { return vertexCount_; }
    DWORD STDMETHODCALLTYPE GetFVF() override { return fvf_; }
    DWORD STDMETHODCALLTYPE GetNumBytesPerVertex() override { return stride_; }
    DWORD STDMETHODCALLTYPE GetOptions() override { return options_; }
    HRESULT STDMETHODCALLTYPE GetDevice(LPDIRECT3DDEVICE8* ppDevice) override {
        if (ppDevice == nullptr) return D3DERR_INVALIDCALL;
        // The caller gets its own reference and must release it; the two buffer getters work the
        // same way.
        device_->AddRef();
        *ppDevice = device_;
        return S_OK;
    }
    // Fetches the data, converts it in memory to FVF and creates a separate mesh on pDevice, which
    // may be another device than this mesh's. Index width and pools come from Options, not from
    // the source, so a clone without D3DXMESH_32BIT is refused above 65535 vertices.
    HRESULT STDMETHODCALLTYPE CloneMeshFVF(DWORD Options, DWORD FVF, LPDIRECT3DDEVICE8 pDevice,
                                           ID3DXMesh** ppCloneMesh) override {
        if (pDevice == nullptr || ppCloneMesh == nullptr) return D3DERR_INVALIDCALL;
        MeshData data;
        HRESULT hr = Fetch(&data);
        if (FAILED(hr)) return hr;
        MeshData clone;
        hr = CloneMeshFvf(data, FVF, (Options & D3DXMESH_32BIT) != 0, &clone);
        if (FAILED(hr)) return hr;
        Mesh* m = nullptr;
        hr = Create(pDevice, Options, clone, &m);
        if (FAILED(hr)) return hr;
        *ppCloneMesh = m;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVertexBuffer(LPDIRECT3DVERTEXBUFFER8* ppVB) override {
        if (ppVB == nullptr) return D3DERR_INVALIDCALL;
        vb_->AddRef();
        *ppVB = vb_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIndexBuffer(LPDIRECT3DINDEXBUFFER8* ppIB) override {
        if (ppIB == nullptr) return D3DERR_INVALIDCALL;
        ib_->AddRef();
        *ppIB = ib_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE LockVertexBuffer(DWORD Flags, BYTE** ppData) override {
        if (ppData == nullptr) return D3DERR_INVALIDCALL;
        return vb_->Lock(0, 0, ppData, Flags);
    }
    HRESULT STDMETHODCALLTYPE UnlockVertexBuffer() override { return vb_->Unlock(); }
    HRESULT STDMETHODCALLTYPE LockIndexBuffer(DWORD Flags, BYTE** ppData) override {
        if (ppData == nullptr) return D3DERR_INVALIDCALL;
        return ib_->Lock(0, 0, ppData, Flags);
    }
    HRESULT STDMETHODCALLTYPE UnlockIndexBuffer() override { return ib_->Unlock(); }
    // With a null pAttribTable only the number of ranges is reported; with an array,
    // *pAttribTableSize is its capacity in entries. Capacity 2 against 5 ranges copies 2 and
    // returns 5, so the caller can see that the copy was cut short.
    HRESULT STDMETHODCALLTYPE GetAttributeTable(D3DXATTRIBUTERANGE* pAttribTable, DWORD* pAttribTableSize) override {
        if (pAttribTableSize == nullptr) return D3DERR_INVALIDCALL;
        if (pAttribTable != nullptr) {
            DWORD n = *pAttribTableSize < table_.size() ? *pAttribTableSize : static_cast<DWORD>(table_.size());
            std::memcpy(pAttribTable, table_.data(), n * sizeof(D3DXATTRIBUTERANGE));
        }
        *pAttribTableSize = static_cast<DWORD>(table_.size());
        return S_OK;
    }
    // Gives direct access to attributes_, not a copy, so the pointer lasts only until Store next
    // reassigns the array. Without D3DLOCK_READONLY the caller is taken to have written, which
    // costs the table at unlock.
    HRESULT STDMETHODCALLTYPE LockAttributeBuffer(DWORD Flags, DWORD** ppData) override {
        if (ppData == nullptr) return D3DERR_INVALIDCALL;
        attributesWritable_ = (Flags & D3DLOCK_READONLY) == 0;
        *ppData = attributes_.data();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UnlockAttributeBuffer() override {
        // New attributes may not match the old table.
        if (attributesWritable_) table_.clear();
        // Reset so that a further unlock without a writable lock leaves the table alone.
        attributesWritable_ = false;
        return S_OK;
    }
    // Reorders the mesh in memory and stores it back. The caller's outputs are written only after
    // Store succeeds; those not wanted are passed to OptimizeMesh as null. pAdjacencyIn, when
    // given, must hold three entries per face.
    HRESULT STDMETHODCALLTYPE OptimizeInplace(DWORD Flags, CONST DWORD* pAdjacencyIn, DWORD* pAdjacencyOut,
                                              DWORD* pFaceRemap, LPD3DXBUFFER* ppVertexRemap) override {
        MeshData data;
        HRESULT hr = Fetch(&data);
        if (FAILED(hr)) return hr;
        std::vector<uint32_t> adjacencyIn, adjacency, faceRemap, vertexRemap;
        if (pAdjacencyIn != nullptr) adjacencyIn.assign(pAdjacencyIn, pAdjacencyIn + size_t(faceCount_) * 3);
        hr = OptimizeMesh(&data, Flags, pAdjacencyIn ? adjacencyIn.data() : nullptr,
                          pAdjacencyOut ? &adjacency : nullptr, pFaceRemap ? &faceRemap : nullptr,
                          ppVertexRemap ? &vertexRemap : nullptr);
        if (FAILED(hr)) return hr;
        LPD3DXBUFFER remap = nullptr;
        if (ppVertexRemap != nullptr) {
            std::vector<DWORD> words(vertexRemap.begin(), vertexRemap.end());
            // Made before Store, so that running out of memory here leaves the mesh as it was.
            hr = MakeBuffer(words.data(), words.size() * sizeof(DWORD), &remap);
            if (FAILED(hr)) return hr;
        }
        hr = Store(data);
        if (FAILED(hr)) {
            if (remap != nullptr) remap->Release();
            return hr;
        }
        if (pAdjacencyOut != nullptr) std::copy(adjacency.begin(), adjacency.end(), pAdjacencyOut);
        if (pFaceRemap != nullptr) std::copy(faceRemap.begin(), faceRemap.end(), pFaceRemap);
        if (ppVertexRemap != nullptr) *ppVertexRemap = remap;
        return S_OK;
    }

private:
    Mesh(IDirect3DDevice8* device, DWORD options, DWORD fvf, DWORD stride)
        : device_(device), options_(options), fvf_(fvf), stride_(stride) {
        // Keeps the device alive for as long as the mesh needs it to draw and to make buffers.
        device_->AddRef();
    }
    ~Mesh() {
        if (vb_ != nullptr) vb_->Release();
        if (ib_ != nullptr) ib_->Release();
        device_->Release();
    }
    bool Index32() const { return (options_ & D3DXMESH_32BIT) != 0; }

    LONG refs_ = 1;
    IDirect3DDevice8* device_;
    DWORD options_;
    DWORD fvf_;
    DWORD stride_;
    DWORD vertexCount_ = 0;
    DWORD faceCount_ = 0;
    IDirect3DVertexBuffer8* vb_ = nullptr;
    IDirect3DIndexBuffer8* ib_ = nullptr;
    std::vector<DWORD> attributes_;
    // Ranges of faces per attribute; when empty, DrawSubset scans attributes_ instead.
    std::vector<D3DXATTRIBUTERANGE> table_;
    bool attributesWritable_ = false;
};

// The material buffer: the D3DXMATERIAL array, then the file names it points to.
HRESULT MakeMaterialBuffer(const std::vector<MeshMaterial>& materials, LPD3DXBUFFER* out) {
    // First pass: room for the names with their terminators. Materials without a name add nothing,
    // so names of 5 and 0 characters need 6 bytes.
    size_t names = 0;
    for (const MeshMaterial& m : materials) {
        if (!m.textureFilename.empty()) names += m.textureFilename.size() + 1;
    }
    const size_t head = materials.size() * sizeof(D3DXMATERIAL);
    LPD3DXBUFFER buffer = nullptr;
    // One allocation holds both parts, so the name pointers stay valid exactly as long as the
    // buffer, and its last Release frees everything.
    HRESULT hr = MakeBuffer(nullptr, head + names, &buffer);
    if (FAILED(hr)) return hr;
    BYTE* base = static_cast<BYTE*>(buffer->GetBufferPointer());
    char* text = reinterpret_cast<char*>(base + head);
    for (size_t i = 0; i < materials.size(); ++i) {
        D3DXMATERIAL entry;
        entry.MatD3D = materials[i].material;
        entry.pTextureFilename = nullptr;
        if (!materials[i].textureFilename.empty()) {
            std::memcpy(text, materials[i].textureFilename.c_str(), materials[i].textureFilename.size() + 1);
            entry.pTextureFilename = text;
            text += materials[i].textureFilename.size() + 1;
        }
        std::memcpy(base + i * sizeof(D3DXMATERIAL), &entry, sizeof entry);
    }
    *out = buffer;
    return S_OK;
}

}  // namespace
}  // namespace gfx

// Builds the requested buffers and the mesh first and only then writes the outputs, so a failure
// leaves them untouched. The caller owns a reference to each object it receives.
HRESULT WINAPI D3DXLoadMeshFromXInMemory(LPCVOID Memory, DWORD SizeOfMemory, DWORD Options,
                                         LPDIRECT3DDEVICE8 pDevice, LPD3DXBUFFER* ppAdjacency,
                                         LPD3DXBUFFER* ppMaterials, PDWORD pNumMaterials, LPD3DXMESH* ppMesh) {
    if (Memory == nullptr || SizeOfMemory == 0 || pDevice == nullptr || ppMesh == nullptr) return D3DERR_INVALIDCALL;
    gfx::MeshData data;
    std::vector<uint32_t> adjacency;
    HRESULT hr = gfx::LoadXMesh(Memory, SizeOfMemory, Options, &data, &adjacency, nullptr, nullptr);
    if (FAILED(hr)) return hr;
    LPD3DXBUFFER adjacencyBuffer = nullptr, materialBuffer = nullptr;
    if (ppAdjacency != nullptr) {
        std::vector<DWORD> words(adjacency.begin(), adjacency.end());
        hr = gfx::MakeBuffer(words.data(), words.size() * sizeof(DWORD), &adjacencyBuffer);
        if (FAILED(hr)) return hr;
    }
    // Data without materials gives a null material buffer and a count of 0, not an empty buffer.
    if (ppMaterials != nullptr && !data.materials.empty()) {
        hr = gfx::MakeMaterialBuffer(data.materials, &materialBuffer);
        if (FAILED(hr)) {
            if (adjacencyBuffer) adjacencyBuffer->Release();
            return hr;
        }
    }
    gfx::Mesh* mesh = nullptr;
    hr = gfx::Mesh::Create(pDevice, Options, data, &mesh);
    if (FAILED(hr)) {
        if (adjacencyBuffer) adjacencyBuffer->Release();
        if (materialBuffer) materialBuffer->Release();
        return hr;
    }
    if (ppAdjacency != nullptr) *ppAdjacency = adjacencyBuffer;
    if (ppMaterials != nullptr) *ppMaterials = materialBuffer;
    if (pNumMaterials != nullptr) *pNumMaterials = static_cast<DWORD>(data.materials.size());
    *ppMesh = mesh;
    return S_OK;
}

// Works on a copy in memory and writes the vertices back only when ComputeNormals succeeds. The
// FVF must contain a normal and describe exactly the mesh's stride, or the call is refused before
// anything is locked.
HRESULT WINAPI D3DXComputeNormals(LPD3DXBASEMESH pMesh, CONST DWORD* pAdjacency) {
    if (pMesh == nullptr) return D3DERR_INVALIDCALL;
    // Through the interface alone, so any ID3DXBaseMesh will do.
    gfx::MeshData data;
    data.fvf = pMesh->GetFVF();
    data.stride = pMesh->GetNumBytesPerVertex();
    gfx::FvfLayout layout;
    if (!gfx::DescribeFvf(data.fvf, &layout) || layout.stride != data.stride || layout.normal < 0) {
        return D3DERR_INVALIDCALL;
    }
    const DWORD vertexCount = pMesh->GetNumVertices(), faceCount = pMesh->GetNumFaces();
    const bool index32 = (pMesh->GetOptions() & D3DXMESH_32BIT) != 0;
    BYTE* indices = nullptr;
    HRESULT hr = pMesh->LockIndexBuffer(D3DLOCK_READONLY, &indices);
    if (FAILED(hr)) return hr;
    data.indices.resize(size_t(faceCount) * 3);
    for (size_t i = 0; i < data.indices.size(); ++i) {
        if (index32) {
            std::memcpy(&data.indices[i], indices + i * 4, 4);
        } else {
            WORD w;
            std::memcpy(&w, indices + i * 2, 2);
            data.indices[i] = w;
        }
    }
    pMesh->UnlockIndexBuffer();
    data.attributes.assign(faceCount, 0);
    BYTE* vertices = nullptr;
    // Locked without D3DLOCK_READONLY because the same pointer serves for the copy back.
    hr = pMesh->LockVertexBuffer(0, &vertices);
    if (FAILED(hr)) return hr;
    data.vertices.assign(vertices, vertices + size_t(vertexCount) * data.stride);
    std::vector<uint32_t> adjacency;
    if (pAdjacency != nullptr) adjacency.assign(pAdjacency, pAdjacency + size_t(faceCount) * 3);
    hr = gfx::ComputeNormals(&data, pAdjacency ? adjacency.data() : nullptr);
    if (SUCCEEDED(hr)) std::memcpy(vertices, data.vertices.data(), data.vertices.size());
    // Reached on both outcomes, so a failed computation does not leave the buffer locked.
    pMesh->UnlockVertexBuffer();
    return hr;
}
