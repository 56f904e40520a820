/*
 * Turns size and usage requests into Direct3D 8 buffers and hands each back as a BufferStorage
 * that owns it. The factory creates the COM object; one template then serves both buffer kinds,
 * forwarding locks to it and releasing it on destruction. A failed creation or lock comes out as a
 * null pointer, and the HRESULT is dropped.
 */
#include "ocean/win_direct3d_buffers.h"

#include <type_traits>

// Lock passes its flags to Direct3D untranslated, so the platform-free constant must have the same
// value.
static_assert(kLockDiscard == D3DLOCK_DISCARD, "lock flag values");

namespace {

// Owns one reference to a vertex or an index buffer.
template <typename Buffer>
class Direct3DStorage : public BufferStorage {
public:
    Direct3DStorage(Buffer* buffer, uint32_t length) : buffer_(buffer), length_(length) {}
    ~Direct3DStorage() override { buffer_->Release(); }

    uint32_t SizeBytes() const override { return length_; }
    void* Lock(uint32_t offset, uint32_t size, uint32_t flags) override {
        BYTE* data = nullptr;
        if (FAILED(buffer_->Lock(offset, size, &data, flags))) return nullptr;
        return data;
    }
    void Unlock() override { buffer_->Unlock(); }
    IDirect3DVertexBuffer8* VertexBuffer() const override { return As<IDirect3DVertexBuffer8>(); }
    IDirect3DIndexBuffer8* IndexBuffer() const override { return As<IDirect3DIndexBuffer8>(); }

private:
    template <typename T>
    T* As() const {
        // Only the accessor matching Buffer yields the pointer; the other returns null. The
        // constexpr test also discards the mismatched return, which would not compile.
        if constexpr (std::is_same_v<T, Buffer>) return buffer_;
        return nullptr;
    }
    Buffer* buffer_;
    uint32_t length_;
};

}  // namespace

std::unique_ptr<BufferStorage> Direct3DBufferFactory::CreateVertexBuffer(uint32_t length,
                                                                         uint32_t fvf,
                                                                         bool dynamic) {
    if (!device_ || length == 0) return nullptr;
    // The dynamic buffer (the sea's) is rewritten whole every frame from system memory;
    // it is created without D3DUSAGE_WRITEONLY.
    const DWORD usage = dynamic ? D3DUSAGE_DYNAMIC : D3DUSAGE_WRITEONLY;
    // Direct3D does not allow dynamic usage in the managed pool. A default-pool buffer must be
    // released before a device reset, while managed ones survive it.
    const D3DPOOL pool = dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    IDirect3DVertexBuffer8* buffer = nullptr;
    if (FAILED(device_->CreateVertexBuffer(length, usage, fvf, pool, &buffer)) || !buffer) {
        return nullptr;
    }
    return std::make_unique<Direct3DStorage<IDirect3DVertexBuffer8>>(buffer, length);
}

std::unique_ptr<BufferStorage> Direct3DBufferFactory::CreateIndexBuffer(uint32_t length,
                                                                        bool index32) {
    if (!device_ || length == 0) return nullptr;
    IDirect3DIndexBuffer8* buffer = nullptr;
    if (FAILED(device_->CreateIndexBuffer(length, D3DUSAGE_WRITEONLY,
                                          index32 ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
                                          D3DPOOL_MANAGED, &buffer)) ||
        !buffer) {
        return nullptr;
    }
    return std::make_unique<Direct3DStorage<IDirect3DIndexBuffer8>>(buffer, length);
}
