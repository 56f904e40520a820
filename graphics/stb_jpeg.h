// The one translation unit that holds stb_image, built with its JPEG decoder only and
// without file access: images reach it as bytes in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

// Size and channel count from the JPEG header; false (and `why`) if there is no readable
// header or the image is larger than the decoder takes.
bool StbJpegInfo(const uint8_t* data, int size, int* width, int* height, int* channels, std::string* why);

// Decodes into one opaque D3DCOLOR (0xFFRRGGBB) per pixel, converted straight from
// the decoder's own buffer. On failure sets `why`.
bool StbJpegDecodeArgb(const uint8_t* data, int size, int* width, int* height, std::vector<uint32_t>* argb,
                       std::string* why);

}  // namespace gfx
