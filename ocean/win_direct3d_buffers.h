// Buffers on a Direct3D 8 device behind the handles of ocean/buffer_handles.h.
// Windows only.
#pragma once

#include <d3d8.h>

#include "ocean/buffer_handles.h"

class Direct3DBufferFactory : public BufferFactory {
public:
    // The device is not owned; null makes every creation fail.
    explicit Direct3DBufferFactory(IDirect3DDevice8* device) : device_(device) {}

    std::unique_ptr<BufferStorage> CreateVertexBuffer(uint32_t length, uint32_t fvf,
                                                      bool dynamic) override;
    std::unique_ptr<BufferStorage> CreateIndexBuffer(uint32_t length, bool index32) override;

private:
    IDirect3DDevice8* device_;
};
