/*
 * Handles own a block of vertex or index storage and track whether it is locked, and a
 * memory-backed storage and factory can stand behind them. A factory's result goes into Reset,
 * which takes ownership; Lock then yields a write pointer and Unlock ends the access. The non-null
 * data pointer marks an open lock, so a failed Lock needs no matching Unlock.
 */
#include "ocean/buffer_handles.h"

void VertexBufferHandle::Reset(std::unique_ptr<BufferStorage> storage, uint32_t vertexCount,
                               uint32_t stride) {
    Clear();
    storage_ = std::move(storage);
    // A null storage, as from a failed creation, leaves an empty handle with count 0 whose Lock
    // returns null.
    vertexCount_ = storage_ ? vertexCount : 0;
    stride_ = stride;
}

void VertexBufferHandle::Clear() {
    // An open lock is released before the storage is destroyed.
    if (storage_ && data_) storage_->Unlock();
    storage_.reset();
    data_ = nullptr;
    vertexCount_ = 0;
}

uint8_t* VertexBufferHandle::Lock(uint32_t first, uint32_t count, uint32_t flags) {
    if (!storage_) return nullptr;
    // Widened to 64 bits before multiplying: first 0x10000000 with stride 32 would wrap to 0 in 32
    // bits and pass the check below.
    const uint64_t offset = uint64_t{first} * stride_;
    const uint64_t size = uint64_t{count} * stride_;
    if (offset + size > storage_->SizeBytes()) return nullptr;
    data_ = static_cast<uint8_t*>(
        storage_->Lock(static_cast<uint32_t>(offset), static_cast<uint32_t>(size), flags));
    return data_;
}

void VertexBufferHandle::Unlock() {
    if (storage_ && data_) storage_->Unlock();
    data_ = nullptr;
}

void IndexBufferHandle::Reset(std::unique_ptr<BufferStorage> storage, uint32_t triangleCount) {
    Clear();
    storage_ = std::move(storage);
    triangleCount_ = storage_ ? triangleCount : 0;
}

void IndexBufferHandle::Clear() {
    if (storage_ && data_) storage_->Unlock();
    storage_.reset();
    data_ = nullptr;
    triangleCount_ = 0;
}

uint8_t* IndexBufferHandle::Lock(uint32_t flags) {
    if (!storage_) return nullptr;
    data_ = static_cast<uint8_t*>(storage_->Lock(0, 0, flags));
    return data_;
}

void IndexBufferHandle::Unlock() {
    if (storage_ && data_) storage_->Unlock();
    data_ = nullptr;
}

void* MemoryBufferStorage::Lock(uint32_t offset, uint32_t size, uint32_t flags) {
    if (failLocks) {
        if (failedLockCount) ++*failedLockCount;
        return nullptr;
    }
    // Size 0 means the rest of the buffer: offset 40 of 100 bytes gives 60. An offset past the end
    // gives 0 and is refused below.
    if (size == 0) size = SizeBytes() - (offset < SizeBytes() ? offset : SizeBytes());
    if (uint64_t{offset} + size > bytes.size()) return nullptr;
    ++lockCount;
    lastLockFlags = flags;
    return bytes.data() + offset;
}

std::unique_ptr<BufferStorage> MemoryBufferFactory::CreateVertexBuffer(uint32_t length,
                                                                       uint32_t fvf,
                                                                       bool dynamic) {
    if (failVertexBuffers) return nullptr;
    auto storage = std::make_unique<MemoryBufferStorage>(length);
    storage->fvf = fvf;
    storage->dynamic = dynamic;
    storage->failLocks = failLocks;
    // Points into the factory, which must outlive any storage whose locks are set to fail.
    storage->failedLockCount = &failedLocks;
    lastVertexBuffer = storage.get();
    return storage;
}

std::unique_ptr<BufferStorage> MemoryBufferFactory::CreateIndexBuffer(uint32_t length,
                                                                      bool index32) {
    if (failIndexBuffers) return nullptr;
    auto storage = std::make_unique<MemoryBufferStorage>(length);
    storage->index32 = index32;
    storage->failLocks = failLocks;
    storage->failedLockCount = &failedLocks;
    // Not owning: it dangles once the caller destroys the returned storage.
    lastIndexBuffer = storage.get();
    return storage;
}
