// Images on plain arrays: JPEG decoding (baseline and progressive, through stb_image),
// resampling with the D3DX filters, colour keys, and conversion to and from the texture
// formats the program may get from a device.
//
// Platform-free; the texture functions of graphics/d3dx8.h lock Direct3D surfaces and
// run these on the locked bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/d3dx_defs.h"

namespace gfx {

// Pixels as D3DCOLOR (0xAARRGGBB), rows top to bottom, no padding.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
};

// Largest image accepted, per side; bigger ones are refused before any pixel memory is
// taken (Direct3D 8 devices do not take larger textures anyway).
constexpr uint32_t kMaxImageSide = 8192;

// True when the bytes start like a JPEG file (SOI marker).
bool LooksLikeJpeg(const void* data, size_t size);

// Decodes a baseline or progressive JPEG. Grey images come out with R = G = B; alpha is
// 0xFF. On failure returns false and sets `error`.
bool DecodeJpeg(const void* data, size_t size, Image* image, std::string* error);

// Scales `source` to width x height with a D3DX filter value (D3DX_FILTER_NONE, POINT,
// LINEAR, TRIANGLE or BOX in the low byte, optionally MIRROR_U/MIRROR_V; DITHER is
// accepted and has no effect, since results are rounded to nearest). D3DX_DEFAULT means
// TRIANGLE. Samples beyond an edge wrap around unless that axis is mirrored. With NONE
// the source is copied to the top left and the rest is transparent black.
// Returns false for an unknown filter or an empty size.
bool ResampleImage(const Image& source, uint32_t width, uint32_t height, uint32_t filter, Image* result);

// A full mip chain of width x height down to 1 x 1, as the D3DX functions fill a
// texture of a 32-bit format: level 0 is `source` resampled with `topFilter` (taken
// as it is when the size is its own), every
// further level the one above resampled with `mipFilter` to half its size (at least
// 1). False for a refused filter or an empty size.
bool MipChain(const Image& source, uint32_t width, uint32_t height, uint32_t topFilter, uint32_t mipFilter,
              std::vector<Image>* levels);

// Pixels equal to `colorKey` (all four channels) become transparent black; a key of 0
// means no key, as in D3DX.
void ApplyColorKey(Image* image, D3DCOLOR colorKey);

// Bytes per pixel of the formats converted here; 0 for any other format.
uint32_t BytesPerPixel(D3DFORMAT format);

// Whether the format stores alpha.
bool FormatHasAlpha(D3DFORMAT format);

// Writes `image` into rows of `pitch` bytes in `format`. False for unsupported formats.
bool WritePixels(const Image& image, D3DFORMAT format, void* rows, size_t pitch);

// Reads width x height pixels of `format` from rows of `pitch` bytes.
bool ReadPixels(const void* rows, size_t pitch, uint32_t width, uint32_t height, D3DFORMAT format, Image* image);

// Number of levels of a full mip chain down to 1 x 1.
uint32_t FullMipCount(uint32_t width, uint32_t height);

}  // namespace gfx
