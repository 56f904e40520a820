// Vertex and index buffers as the sea and the mesh nodes hold them: the buffer, the
// data pointer of its current lock and its element count.
//
// What stands behind a handle is a BufferStorage: a Direct3D buffer in the program
// (ocean/win_direct3d_buffers.h), a plain block of memory without a device
// (MemoryBufferFactory, for benchmarks, tools and tests). The handle owns its storage;
// clearing or replacing it releases the buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct IDirect3DVertexBuffer8;
struct IDirect3DIndexBuffer8;

// Lock flags, with the values of D3DLOCK_* (checked against d3d8types.h on Windows).
constexpr uint32_t kLockDiscard = 0x2000;

class BufferStorage {
public:
    virtual ~BufferStorage() = default;
    virtual uint32_t SizeBytes() const = 0;
    // Locks `size` bytes from `offset` (size 0: the whole buffer). Null when the lock fails.
    virtual void* Lock(uint32_t offset, uint32_t size, uint32_t flags) = 0;
    virtual void Unlock() = 0;
    // The Direct3D interfaces for binding; null without a device.
    virtual IDirect3DVertexBuffer8* VertexBuffer() const { return nullptr; }
    virtual IDirect3DIndexBuffer8* IndexBuffer() const { return nullptr; }
};

// Creates buffers; null when creation fails.
class BufferFactory {
public:
    virtual ~BufferFactory() = default;
    // dynamic: D3DUSAGE_DYNAMIC in the default pool (lost with the device, rewritten every
    // frame); otherwise write-only in the managed pool.
    virtual std::unique_ptr<BufferStorage> CreateVertexBuffer(uint32_t length, uint32_t fvf,
                                                              bool dynamic) = 0;
    // Write-only, managed; 16- or 32-bit indices.
    virtual std::unique_ptr<BufferStorage> CreateIndexBuffer(uint32_t length, bool index32) = 0;
};

class VertexBufferHandle {
public:
    VertexBufferHandle() = default;
    VertexBufferHandle(const VertexBufferHandle&) = delete;
    VertexBufferHandle& operator=(const VertexBufferHandle&) = delete;
    ~VertexBufferHandle() { Clear(); }

    // Takes over `storage` (may be null) holding `vertexCount` vertices of `stride` bytes.
    void Reset(std::unique_ptr<BufferStorage> storage, uint32_t vertexCount, uint32_t stride);
    void Clear();

    // Locks `count` vertices from `first` (count 0: the whole buffer); returns the data
    // pointer, also kept in data(). Null without a buffer, on a range outside the buffer or
    // when the lock fails.
    uint8_t* Lock(uint32_t first, uint32_t count, uint32_t flags);
    void Unlock();

    bool empty() const { return !storage_; }
    BufferStorage* storage() const { return storage_.get(); }
    IDirect3DVertexBuffer8* buffer() const { return storage_ ? storage_->VertexBuffer() : nullptr; }
    uint8_t* data() const { return data_; }
    uint32_t vertexCount() const { return vertexCount_; }
    uint32_t stride() const { return stride_; }

private:
    std::unique_ptr<BufferStorage> storage_;
    uint8_t* data_ = nullptr;
    uint32_t vertexCount_ = 0;
    uint32_t stride_ = 0;
};

class IndexBufferHandle {
public:
    IndexBufferHandle() = default;
    IndexBufferHandle(const IndexBufferHandle&) = delete;
    IndexBufferHandle& operator=(const IndexBufferHandle&) = delete;
    ~IndexBufferHandle() { Clear(); }

    void Reset(std::unique_ptr<BufferStorage> storage, uint32_t triangleCount);
    void Clear();

    // Locks the whole buffer; null without a buffer or when the lock fails.
    uint8_t* Lock(uint32_t flags);
    void Unlock();

    bool empty() const { return !storage_; }
    BufferStorage* storage() const { return storage_.get(); }
    IDirect3DIndexBuffer8* buffer() const { return storage_ ? storage_->IndexBuffer() : nullptr; }
    uint8_t* data() const { return data_; }
    uint32_t triangleCount() const { return triangleCount_; }

private:
    std::unique_ptr<BufferStorage> storage_;
    uint8_t* data_ = nullptr;
    uint32_t triangleCount_ = 0;
};

// A buffer in plain memory, counting its locks so tests can see what was written when.
class MemoryBufferStorage : public BufferStorage {
public:
    explicit MemoryBufferStorage(uint32_t length) : bytes(length) {}
    uint32_t SizeBytes() const override { return static_cast<uint32_t>(bytes.size()); }
    void* Lock(uint32_t offset, uint32_t size, uint32_t flags) override;
    void Unlock() override { ++unlockCount; }

    std::vector<uint8_t> bytes;
    uint32_t fvf = 0;
    bool dynamic = false;
    bool index32 = false;
    int lockCount = 0;
    int unlockCount = 0;
    uint32_t lastLockFlags = 0;
    bool failLocks = false;  // lets tests see a lock fail
    int* failedLockCount = nullptr;  // when set, counts the refused locks
};

// Hands out MemoryBufferStorage; remembers the last of each kind (not owned) for tests.
class MemoryBufferFactory : public BufferFactory {
public:
    std::unique_ptr<BufferStorage> CreateVertexBuffer(uint32_t length, uint32_t fvf,
                                                      bool dynamic) override;
    std::unique_ptr<BufferStorage> CreateIndexBuffer(uint32_t length, bool index32) override;

    bool failVertexBuffers = false;
    bool failIndexBuffers = false;
    bool failLocks = false;  // the buffers it makes refuse every lock
    int failedLocks = 0;     // locks refused by any buffer it made, even one since freed
    MemoryBufferStorage* lastVertexBuffer = nullptr;
    MemoryBufferStorage* lastIndexBuffer = nullptr;
};
