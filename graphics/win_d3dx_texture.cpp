// The D3DX texture functions on Direct3D 8 textures; decoding, scaling and pixel
// conversion are the platform-free ones of graphics/image.h.
#include <algorithm>
#include <string>
#include <vector>

#include "graphics/d3dx8.h"
#include "graphics/image.h"
#include "graphics/win_texture_from_image.h"

namespace gfx {
namespace {

// Formats we can fill, in order of preference.
const D3DFORMAT kOpaqueChoices[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                                    D3DFMT_A1R5G5B5, D3DFMT_R8G8B8,  D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4};
// The formats with alpha come first; the opaque ones are a last resort that drops transparency.
// Choose walks either list with a fixed count of eight, so both must keep that length.
const D3DFORMAT kAlphaChoices[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_X8R8G8B8,
                                   D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_R8G8B8,  D3DFMT_X4R4G4B4};

// Answers what the device supports during one texture creation. Each query may fail on its own:
// caps is meaningful only with haveCaps, creation and mode only with haveFormatCheck. Without them
// the callers skip the size limits, or formats go untested.
struct DeviceInfo {
    D3DCAPS8 caps;
    bool haveCaps = false;
    IDirect3D8* d3d = nullptr;
    D3DDEVICE_CREATION_PARAMETERS creation;
    D3DDISPLAYMODE mode;
    bool haveFormatCheck = false;

    explicit DeviceInfo(IDirect3DDevice8* device) {
        haveCaps = SUCCEEDED(device->GetDeviceCaps(&caps));
        // GetDirect3D adds a reference, which the destructor gives back; copying is disabled
        // because a copy would release it twice.
        if (SUCCEEDED(device->GetDirect3D(&d3d)) && d3d != nullptr) {
            haveFormatCheck = SUCCEEDED(device->GetCreationParameters(&creation)) &&
                              SUCCEEDED(device->GetDisplayMode(&mode));
        }
    }
    ~DeviceInfo() {
        if (d3d != nullptr) d3d->Release();
    }
    DeviceInfo(const DeviceInfo&) = delete;
    DeviceInfo& operator=(const DeviceInfo&) = delete;

    // Asks whether the format works for this resource type and usage together with the current
    // display format.
    bool Takes(D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type) const {
        if (!haveFormatCheck) return true;  // cannot ask: let creation decide
        return SUCCEEDED(d3d->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType, mode.Format, usage,
                                                type, format));
    }

    // The requested format when the device takes it and we can fill it, else the first
    // choice that works.
    D3DFORMAT Choose(D3DFORMAT requested, bool wantAlpha, DWORD usage, D3DRESOURCETYPE type) const {
        if (requested != D3DFMT_UNKNOWN && BytesPerPixel(requested) != 0 && Takes(requested, usage, type)) {
            return requested;
        }
        // A refused request still steers the fallback: a format with alpha, or wantAlpha, selects
        // the alpha list. With D3DFMT_A4R4G4B4 refused, the search starts at D3DFMT_A8R8G8B8.
        bool alpha = wantAlpha || (requested != D3DFMT_UNKNOWN && FormatHasAlpha(requested));
        const D3DFORMAT* list = alpha ? kAlphaChoices : kOpaqueChoices;
        for (size_t i = 0; i < 8; ++i) {
            if (Takes(list[i], usage, type)) return list[i];
        }
        return D3DFMT_UNKNOWN;
    }
};

// Rounds up: 300 gives 512, 256 stays 256 and 0 gives 1. The 0x80000000 bound stops the shift
// before it would wrap to 0 and loop forever, so larger values give 0x80000000.
uint32_t NextPowerOfTwo(uint32_t v) {
    uint32_t p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// Converts a rectangle of the surface, or all of it for a null rect, into an Image of the same
// size. An empty or out-of-range rectangle, or a format for which BytesPerPixel gives 0, is
// refused before locking.
HRESULT ReadSurface(IDirect3DSurface8* surface, const RECT* rect, Image* image) {
    D3DSURFACE_DESC desc;
    HRESULT hr = surface->GetDesc(&desc);
    if (FAILED(hr)) return hr;
    RECT r = rect ? *rect : RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top || UINT(r.right) > desc.Width ||
        UINT(r.bottom) > desc.Height || BytesPerPixel(desc.Format) == 0) {
        return D3DERR_INVALIDCALL;
    }
    D3DLOCKED_RECT locked;
    // The lock takes the rectangle, so pBits already points to its top-left pixel and Pitch alone
    // steps between rows.
    hr = surface->LockRect(&locked, rect, D3DLOCK_READONLY);
    if (FAILED(hr)) return hr;
    bool ok = ReadPixels(locked.pBits, static_cast<size_t>(locked.Pitch), UINT(r.right - r.left), UINT(r.bottom - r.top),
                         desc.Format, image);
    surface->UnlockRect();
    return ok ? S_OK : D3DERR_INVALIDCALL;
}

// Counterpart of ReadSurface that stretches the source to fill the rectangle. The filter matters
// only when the sizes differ: a 64x64 image going to a rectangle from 16 to 80 both ways is
// written without resampling.
HRESULT WriteSurface(IDirect3DSurface8* surface, const RECT* rect, const Image& source, DWORD filter) {
    D3DSURFACE_DESC desc;
    HRESULT hr = surface->GetDesc(&desc);
    if (FAILED(hr)) return hr;
    RECT r = rect ? *rect : RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top || UINT(r.right) > desc.Width ||
        UINT(r.bottom) > desc.Height || BytesPerPixel(desc.Format) == 0) {
        return D3DERR_INVALIDCALL;
    }
    Image scaled;
    const Image* image = &source;
    UINT w = UINT(r.right - r.left), h = UINT(r.bottom - r.top);
    if (w != source.width || h != source.height) {
        if (!ResampleImage(source, w, h, filter, &scaled)) return D3DERR_INVALIDCALL;
        image = &scaled;
    }
    D3DLOCKED_RECT locked;
    hr = surface->LockRect(&locked, rect, 0);
    if (FAILED(hr)) return hr;
    bool ok = WritePixels(*image, desc.Format, locked.pBits, static_cast<size_t>(locked.Pitch));
    surface->UnlockRect();
    return ok ? S_OK : D3DERR_INVALIDCALL;
}

// Checks the filter kind in the low byte and returns the value with its higher flag bits kept.
// D3DX_DEFAULT is tested first, since its low byte 0xFF would fail the range test. The result 0
// can mark an invalid filter because 0 itself is below D3DX_FILTER_NONE.
DWORD FilterOrDefault(DWORD filter, DWORD fallback) {
    if (filter == D3DX_DEFAULT) return fallback;
    uint32_t kind = filter & 0xFF;
    if (kind < D3DX_FILTER_NONE || kind > D3DX_FILTER_BOX) return 0;  // refused by the caller
    return filter;
}

// Fills levels first+1 .. count-1 from level `first`, reached through `level(i)`.
template <typename GetLevel>
HRESULT FilterChain(UINT first, UINT count, DWORD filter, GetLevel level) {
    if (first + 1 >= count) return S_OK;
    IDirect3DSurface8* top = nullptr;
    HRESULT hr = level(first, &top);
    if (FAILED(hr)) return hr;
    Image current;
    // The start level is read once; from then on `current` carries the pixels. For a 4x4 level 0
    // in a chain of three, 2x2 is made from 4x4 and 1x1 from that 2x2.
    hr = ReadSurface(top, nullptr, &current);
    top->Release();
    if (FAILED(hr)) return hr;
    for (UINT i = first + 1; i < count; ++i) {
        IDirect3DSurface8* surface = nullptr;
        hr = level(i, &surface);
        if (FAILED(hr)) return hr;
        D3DSURFACE_DESC desc;
        hr = surface->GetDesc(&desc);
        Image next;
        if (SUCCEEDED(hr)) {
            hr = ResampleImage(current, desc.Width, desc.Height, filter, &next) ? S_OK : D3DERR_INVALIDCALL;
        }
        if (SUCCEEDED(hr)) hr = WriteSurface(surface, nullptr, next, filter);
        // Released before hr is tested, so a failure at this level does not leak the reference
        // that level(i) handed out.
        surface->Release();
        if (FAILED(hr)) return hr;
        // Each level comes from the one above, kept exact in memory.
        current = std::move(next);
    }
    return S_OK;
}

}  // namespace

// Picks a size, level count and format the device accepts, creates the texture, writes the image
// to the top level and derives the other levels from it. The image comes by value because the
// colour key is applied to it in place. *ppTexture is set only on success.
HRESULT CreateTextureFromImage(LPDIRECT3DDEVICE8 pDevice, Image image, UINT Width, UINT Height, UINT MipLevels,
                               DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                               D3DCOLOR ColorKey, LPDIRECT3DTEXTURE8* ppTexture) {
    if (pDevice == nullptr || ppTexture == nullptr || image.width == 0 || image.height == 0 ||
        image.pixels.size() != size_t(image.width) * image.height) {
        return D3DERR_INVALIDCALL;
    }
    const DWORD filter = FilterOrDefault(Filter, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER);
    const DWORD mipFilter = FilterOrDefault(MipFilter, D3DX_FILTER_BOX);
    if (filter == 0 || mipFilter == 0) return D3DERR_INVALIDCALL;

    // Applied to the original pixels, before scaling can blend the key colour with its neighbours.
    ApplyColorKey(&image, ColorKey);

    DeviceInfo info(pDevice);
    UINT width = (Width == 0 || Width == D3DX_DEFAULT) ? image.width : Width;
    UINT height = (Height == 0 || Height == D3DX_DEFAULT) ? image.height : Height;
    // The order is power of two, square, maximum. A 300x200 image becomes 512x256, then 512x512 on
    // a square-only device, then 256x256 if the maximum is 256 both ways.
    if (info.haveCaps) {
        const DWORD tc = info.caps.TextureCaps;
        if ((tc & D3DPTEXTURECAPS_POW2) && !(tc & D3DPTEXTURECAPS_NONPOW2CONDITIONAL)) {
            width = NextPowerOfTwo(width);
            height = NextPowerOfTwo(height);
        }
        if (tc & D3DPTEXTURECAPS_SQUAREONLY) width = height = std::max(width, height);
        if (info.caps.MaxTextureWidth > 0) width = std::min<UINT>(width, info.caps.MaxTextureWidth);
        if (info.caps.MaxTextureHeight > 0) height = std::min<UINT>(height, info.caps.MaxTextureHeight);
    }
    // Zero or D3DX_DEFAULT asks for the full chain, and a larger number is cut to it. The chain
    // depends on the final size, so this must follow the limits above.
    UINT levels = (MipLevels == 0 || MipLevels == D3DX_DEFAULT) ? FullMipCount(width, height)
                                                                : std::min(MipLevels, FullMipCount(width, height));
    if (info.haveCaps && !(info.caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP)) levels = 1;
    // A non-zero colour key needs alpha to store transparency, so it prefers the alpha list when
    // the requested format is missing or refused.
    const D3DFORMAT format = info.Choose(Format, ColorKey != 0, Usage, D3DRTYPE_TEXTURE);
    if (format == D3DFMT_UNKNOWN) return D3DERR_NOTAVAILABLE;

    IDirect3DTexture8* texture = nullptr;
    HRESULT hr = pDevice->CreateTexture(width, height, levels, Usage, format, Pool, &texture);
    if (FAILED(hr)) return hr;
    // Default-pool textures cannot be locked: fill a system-memory copy and upload it.
    IDirect3DTexture8* staging = texture;
    if (Pool == D3DPOOL_DEFAULT) {
        staging = nullptr;
        // Same size, format and level count as the target, so that UpdateTexture can copy level by
        // level. Usage is 0 because this copy is only filled and uploaded, never drawn with.
        hr = pDevice->CreateTexture(width, height, texture->GetLevelCount(), 0, format, D3DPOOL_SYSTEMMEM, &staging);
        if (FAILED(hr)) {
            texture->Release();
            return hr;
        }
    }
    IDirect3DSurface8* top = nullptr;
    hr = staging->GetSurfaceLevel(0, &top);
    if (SUCCEEDED(hr)) {
        hr = WriteSurface(top, nullptr, image, filter);
        top->Release();
    }
    // With D3DX_FILTER_NONE only the top level is written.
    if (SUCCEEDED(hr) && staging->GetLevelCount() > 1 && (mipFilter & 0xFF) != D3DX_FILTER_NONE) {
        hr = FilterChain(0, staging->GetLevelCount(), mipFilter, [&](UINT i, IDirect3DSurface8** s) {
            return staging->GetSurfaceLevel(i, s);
        });
    }
    if (SUCCEEDED(hr) && staging != texture) hr = pDevice->UpdateTexture(staging, texture);
    // The system-memory copy is finished with on success and failure alike. When staging is the
    // texture itself, its reference must be kept for the caller.
    if (staging != texture) staging->Release();
    if (FAILED(hr)) {
        texture->Release();
        return hr;
    }
    *ppTexture = texture;
    return S_OK;
}

}  // namespace gfx

using gfx::Image;

// Decodes a JPEG and passes the pixels to CreateTextureFromImage; data that DecodeJpeg rejects
// gives D3DXERR_INVALIDDATA.
HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                   UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                                   D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                   D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                   PALETTEENTRY* pPalette, LPDIRECT3DTEXTURE8* ppTexture) {
    (void)pPalette;  // no palettised formats are made
    if (pDevice == nullptr || pSrcData == nullptr || SrcDataSize == 0 || ppTexture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // A filter that is refused is refused before any decoding, whatever the data.
    if (gfx::FilterOrDefault(Filter, 1) == 0 || gfx::FilterOrDefault(MipFilter, 1) == 0) return D3DERR_INVALIDCALL;
    Image image;
    std::string error;
    if (!gfx::DecodeJpeg(pSrcData, SrcDataSize, &image, &error)) return D3DXERR_INVALIDDATA;
    // Saved now because the image is moved away in the next call.
    const UINT pictureWidth = image.width, pictureHeight = image.height;
    const HRESULT hr = gfx::CreateTextureFromImage(pDevice, std::move(image), Width, Height, MipLevels, Usage, Format,
                                                   Pool, Filter, MipFilter, ColorKey, ppTexture);
    if (FAILED(hr)) return hr;
    // Describes the source picture, not the texture: a 300x200 JPEG reports 300x200 even when the
    // texture was rounded up to 512x256.
    if (pSrcInfo != nullptr) {
        pSrcInfo->Width = pictureWidth;
        pSrcInfo->Height = pictureHeight;
        pSrcInfo->Depth = 1;
        pSrcInfo->MipLevels = 1;
        pSrcInfo->Format = D3DFMT_R8G8B8;
        pSrcInfo->ResourceType = D3DRTYPE_TEXTURE;
        pSrcInfo->ImageFileFormat = D3DXIFF_JPG;
    }
    return S_OK;
}

// Asks for the picture's own size, a full mip chain and the managed pool, so the texture is filled
// directly without a staging copy. With no requested format and a colour key of 0, the opaque list
// decides the format.
HRESULT WINAPI D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                 LPDIRECT3DTEXTURE8* ppTexture) {
    return D3DXCreateTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, D3DX_DEFAULT, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, nullptr, nullptr, ppTexture);
}

// Reads the whole file into memory and hands it to the in-memory loader. A file that cannot be
// opened, is empty or too large, or comes back short gives D3DERR_NOTFOUND.
HRESULT WINAPI D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, LPDIRECT3DTEXTURE8* ppTexture) {
    if (pDevice == nullptr || pSrcFile == nullptr || ppTexture == nullptr) return D3DERR_INVALIDCALL;
    HANDLE file = CreateFileA(pSrcFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return D3DERR_NOTFOUND;
    LARGE_INTEGER size;
    std::vector<BYTE> bytes;
    // The limit is 64 x 1048576 = 67108864 bytes, which also keeps the size within the DWORD that
    // ReadFile takes.
    bool ok = GetFileSizeEx(file, &size) != 0 && size.QuadPart > 0 && size.QuadPart <= (64 << 20);
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        // ReadFile can succeed with fewer bytes than asked, so the count is compared too.
        ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) != 0 &&
             read == bytes.size();
    }
    CloseHandle(file);
    if (!ok) return D3DERR_NOTFOUND;
    return D3DXCreateTextureFromFileInMemory(pDevice, bytes.data(), static_cast<UINT>(bytes.size()), ppTexture);
}

// Creates a cube texture whose edge, level count and format are fitted to the device; nothing is
// written to its faces. One size is enough because cube faces are square.
HRESULT WINAPI D3DXCreateCubeTexture(LPDIRECT3DDEVICE8 pDevice, UINT Size, UINT MipLevels, DWORD Usage,
                                     D3DFORMAT Format, D3DPOOL Pool, LPDIRECT3DCUBETEXTURE8* ppCubeTexture) {
    if (pDevice == nullptr || ppCubeTexture == nullptr) return D3DERR_INVALIDCALL;
    gfx::DeviceInfo info(pDevice);
    if (info.haveCaps && !(info.caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP)) return D3DERR_NOTAVAILABLE;
    // There is no picture to take a size from, so the default edge is 256.
    UINT size = (Size == 0 || Size == D3DX_DEFAULT) ? 256 : Size;
    if (info.haveCaps) {
        if (info.caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP_POW2) size = gfx::NextPowerOfTwo(size);
        if (info.caps.MaxTextureWidth > 0) size = std::min<UINT>(size, info.caps.MaxTextureWidth);
    }
    UINT levels = (MipLevels == 0 || MipLevels == D3DX_DEFAULT) ? gfx::FullMipCount(size, size)
                                                                : std::min(MipLevels, gfx::FullMipCount(size, size));
    if (info.haveCaps && !(info.caps.TextureCaps & D3DPTEXTURECAPS_MIPCUBEMAP)) levels = 1;
    D3DFORMAT requested = Format == D3DFMT_UNKNOWN ? D3DFMT_A8R8G8B8 : Format;
    D3DFORMAT format = info.Choose(requested, false, Usage, D3DRTYPE_CUBETEXTURE);
    if (format == D3DFMT_UNKNOWN) return D3DERR_NOTAVAILABLE;
    IDirect3DCubeTexture8* cube = nullptr;
    HRESULT hr = pDevice->CreateCubeTexture(size, levels, Usage, format, Pool, &cube);
    if (FAILED(hr)) return hr;
    *ppCubeTexture = cube;
    return S_OK;
}

// Copies through an Image in memory, converting the format and scaling from source to destination
// rectangle on the way. The source is unlocked before the destination is locked, so both may be
// the same surface, even with overlapping rectangles. Palettes are ignored.
HRESULT WINAPI D3DXLoadSurfaceFromSurface(LPDIRECT3DSURFACE8 pDestSurface, CONST PALETTEENTRY* pDestPalette,
                                          CONST RECT* pDestRect, LPDIRECT3DSURFACE8 pSrcSurface,
                                          CONST PALETTEENTRY* pSrcPalette, CONST RECT* pSrcRect, DWORD Filter,
                                          D3DCOLOR ColorKey) {
    (void)pDestPalette;
    (void)pSrcPalette;
    if (pDestSurface == nullptr || pSrcSurface == nullptr) return D3DERR_INVALIDCALL;
    const DWORD filter = gfx::FilterOrDefault(Filter, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER);
    if (filter == 0) return D3DERR_INVALIDCALL;
    Image image;
    HRESULT hr = gfx::ReadSurface(pSrcSurface, pSrcRect, &image);
    if (FAILED(hr)) return hr;
    gfx::ApplyColorKey(&image, ColorKey);
    return gfx::WriteSurface(pDestSurface, pDestRect, image, filter);
}

// Rebuilds the levels after SrcLevel from its pixels. SrcLevel must exist; when it is the last
// level, the call succeeds without writing anything.
HRESULT WINAPI D3DXFilterTexture(LPDIRECT3DBASETEXTURE8 pBaseTexture, CONST PALETTEENTRY* pPalette, UINT SrcLevel,
                                 DWORD MipFilter) {
    (void)pPalette;
    if (pBaseTexture == nullptr) return D3DERR_INVALIDCALL;
    const DWORD filter = gfx::FilterOrDefault(MipFilter, D3DX_FILTER_BOX);
    if (filter == 0) return D3DERR_INVALIDCALL;
    const UINT first = SrcLevel == D3DX_DEFAULT ? 0 : SrcLevel;
    const UINT count = pBaseTexture->GetLevelCount();
    if (first >= count) return D3DERR_INVALIDCALL;
    switch (pBaseTexture->GetType()) {
        case D3DRTYPE_TEXTURE: {
            IDirect3DTexture8* texture = static_cast<IDirect3DTexture8*>(pBaseTexture);
            return gfx::FilterChain(first, count, filter, [&](UINT i, IDirect3DSurface8** s) {
                return texture->GetSurfaceLevel(i, s);
            });
        }
        case D3DRTYPE_CUBETEXTURE: {
            IDirect3DCubeTexture8* cube = static_cast<IDirect3DCubeTexture8*>(pBaseTexture);
            // Each face has its own chain and is filtered alone, without blending across edges. If
            // one face fails, those before it keep their new levels.
            for (int face = 0; face < 6; ++face) {
                HRESULT hr = gfx::FilterChain(first, count, filter, [&](UINT i, IDirect3DSurface8** s) {
                    return cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), i, s);
                });
                if (FAILED(hr)) return hr;
            }
            return S_OK;
        }
        default:
            return D3DERR_INVALIDCALL;
    }
}
