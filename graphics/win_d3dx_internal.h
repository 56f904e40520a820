// Shared by the win_d3dx_*.cpp files only.
#pragma once

#include <cstddef>

#include "graphics/d3dx8.h"

namespace gfx {

extern const GUID kIidD3DXBuffer;
extern const GUID kIidD3DXBaseMesh;
extern const GUID kIidD3DXMesh;

// A new buffer holding a copy of `size` bytes at `data` (zeros when data is null).
HRESULT MakeBuffer(const void* data, size_t size, LPD3DXBUFFER* out);

}  // namespace gfx
