// The texture loader's decode step on arbitrary bytes: decode, then scale and convert
// as a texture upload would.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gfx::Image image;
    std::string error;
    if (!gfx::DecodeJpeg(data, size, &image, &error)) return 0;
    if (image.width == 0 || image.height == 0 || image.width > gfx::kMaxImageSide ||
        image.pixels.size() != size_t(image.width) * image.height) {
        std::abort();
    }
    if (size_t(image.width) * image.height > 256 * 256) return 0;  // keep runs fast
    gfx::Image half;
    uint32_t w = image.width > 1 ? image.width / 2 : 1, h = image.height > 1 ? image.height / 2 : 1;
    if (!gfx::ResampleImage(image, w, h, D3DX_DEFAULT, &half)) std::abort();
    std::vector<uint8_t> rows(size_t(w) * h * 2);
    if (!gfx::WritePixels(half, D3DFMT_R5G6B5, rows.data(), size_t(w) * 2)) std::abort();
    return 0;
}
