// A texture from a picture already decoded. D3DXCreateTextureFromFileInMemoryEx is this
// after its decoding step, so a picture decoded ahead (on another thread, before the
// device existed) gives exactly the texture its file would give.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include "graphics/image.h"

namespace gfx {

// The arguments after `image` mean what they mean to D3DXCreateTextureFromFileInMemoryEx
// (sizes and levels of D3DX_DEFAULT or 0 taken from the picture, filters with
// D3DX_DEFAULT, the colour key applied to the picture). On failure *ppTexture is left
// as it was and nothing is created.
HRESULT CreateTextureFromImage(LPDIRECT3DDEVICE8 pDevice, Image image, UINT Width, UINT Height, UINT MipLevels,
                               DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                               D3DCOLOR ColorKey, LPDIRECT3DTEXTURE8* ppTexture);

}  // namespace gfx
