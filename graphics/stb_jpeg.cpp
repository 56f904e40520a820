#include "graphics/stb_jpeg.h"

#include <cstdlib>

#include "graphics/image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 8192
// New blocks come zeroed, so whatever the decoder reads that a file did not set is at
// least the same on every run. STBI_REALLOC does not zero what it adds, but with only
// the JPEG decoder built nothing calls it: only the zlib, PNG and GIF decoders grow a
// block.
#define STBI_MALLOC(size) calloc(1, size)
#define STBI_REALLOC(block, size) realloc(block, size)
#define STBI_FREE(block) free(block)
#include "stb_image.h"

static_assert(STBI_MAX_DIMENSIONS == gfx::kMaxImageSide, "one limit for header check and decoder");

namespace gfx {

bool StbJpegInfo(const uint8_t* data, int size, int* width, int* height, int* channels, std::string* why) {
    if (stbi_info_from_memory(data, size, width, height, channels) != 0) return true;
    const char* reason = stbi_failure_reason();
    *why = reason ? reason : "unknown";
    return false;
}

bool StbJpegDecodeArgb(const uint8_t* data, int size, int* width, int* height, std::vector<uint32_t>* argb,
                       std::string* why) {
    int channels = 0;
    // Four channels: the decoder's vector colour conversion takes only that layout.
    stbi_uc* pixels = stbi_load_from_memory(data, size, width, height, &channels, 4);
    if (pixels == nullptr) {
        const char* reason = stbi_failure_reason();
        *why = reason ? reason : "unknown";
        return false;
    }
    const size_t count = size_t(*width) * size_t(*height);
    argb->resize(count);
    const stbi_uc* p = pixels;
    for (size_t i = 0; i < count; ++i, p += 4)
        (*argb)[i] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    stbi_image_free(pixels);
    return true;
}

}  // namespace gfx
