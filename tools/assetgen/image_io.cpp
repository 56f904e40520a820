/*
 * Converts 8-bit images to JPEG, PNG, BMP and ICO bytes in memory, decodes JPEG and PNG back to
 * RGB, and shrinks images by averaging blocks. libjpeg encodes the JPEGs; stb does the decoding
 * and encodes PNG and BMP through a callback that appends to a byte vector. Icons are assembled by
 * hand from little-endian fields, with the PNG encoder reused for large entries.
 */
#include "image_io.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace assetgen {

std::vector<uint8_t> EncodeJpeg(const Image& rgb, int quality, JpegKind kind) {
    if (rgb.channels != 3 || rgb.width <= 0 || rgb.height <= 0) return {};
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    // libjpeg allocates and grows this buffer itself, which is why it is released with free below.
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = static_cast<JDIMENSION>(rgb.width);
    cinfo.image_height = static_cast<JDIMENSION>(rgb.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    // Full-resolution chroma: the night sky's colour lives in faint, small details.
    for (int c = 0; c < cinfo.num_components; ++c) {
        // This must follow jpeg_set_defaults, which would otherwise restore halved chroma
        // resolution.
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    if (kind == JpegKind::Progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.At(0, static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Only after jpeg_finish_compress do mem and memSize describe the complete file, so the copy
    // waits until here.
    std::vector<uint8_t> out(mem, mem + memSize);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return out;
}

namespace {
// stb may call this several times for one image, so it appends and never clears.
void AppendToVector(void* context, void* data, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    v->insert(v->end(), p, p + size);
}

void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}
}  // namespace

std::vector<uint8_t> EncodePng(const Image& img) {
    std::vector<uint8_t> out;
    stbi_write_png_compression_level = 9;
    if (!stbi_write_png_to_func(AppendToVector, &out, img.width, img.height, img.channels, img.pixels.data(),
                                img.width * img.channels))
        return {};
    return out;
}

std::vector<uint8_t> EncodeBmp(const Image& rgb) {
    std::vector<uint8_t> out;
    if (rgb.channels != 3 ||
        !stbi_write_bmp_to_func(AppendToVector, &out, rgb.width, rgb.height, 3, rgb.pixels.data()))
        return {};
    return out;
}

bool DecodeImage(const std::vector<uint8_t>& bytes, Image& out) {
    int w = 0, h = 0, n = 0;
    // The final 3 requests RGB whatever the file holds; n receives the file's own channel count
    // and is not needed.
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 3);
    if (!data) return false;
    out = Image(w, h, 3);
    std::memcpy(out.pixels.data(), data, out.pixels.size());
    stbi_image_free(data);
    return true;
}

// Payloads are encoded first because each directory entry needs its payload's size and offset.
// Images narrower than 256 must have four channels, as their alpha byte is read directly.
std::vector<uint8_t> EncodeIco(const std::vector<Image>& images) {
    std::vector<std::vector<uint8_t>> payloads;
    for (const Image& img : images) {
        std::vector<uint8_t> p;
        if (img.width >= 256) {
            p = EncodePng(img);
        } else {
            const int w = img.width, h = img.height;
            Put32(p, 40);                 // BITMAPINFOHEADER size
            Put32(p, uint32_t(w));
            Put32(p, uint32_t(h * 2));    // colour rows + mask rows
            Put16(p, 1);                  // planes
            Put16(p, 32);                 // bits per pixel
            Put32(p, 0);                  // BI_RGB
            Put32(p, 0);
            Put32(p, 0);
            Put32(p, 0);
            Put32(p, 0);
            Put32(p, 0);
            for (int y = h - 1; y >= 0; --y)
                for (int x = 0; x < w; ++x) {
                    // DIB pixels are stored blue, green, red, alpha, and the loop starts at the
                    // last row because DIB rows go bottom up.
                    const uint8_t* s = img.At(x, y);
                    p.push_back(s[2]);
                    p.push_back(s[1]);
                    p.push_back(s[0]);
                    p.push_back(s[3]);
                }
            // AND mask: 1 bit per pixel, rows padded to 32 bits; set where fully transparent.
            const int rowBytes = ((w + 31) / 32) * 4;
            for (int y = h - 1; y >= 0; --y) {
                // Each mask row is whole 32-bit words: width 48 gives 8 bytes, of which 6 carry
                // pixels. The leftmost pixel is the highest bit, so x = 10 sets 0x20 in byte 1.
                std::vector<uint8_t> row(size_t(rowBytes), 0);
                for (int x = 0; x < w; ++x)
                    if (img.At(x, y)[3] == 0) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
                p.insert(p.end(), row.begin(), row.end());
            }
        }
        payloads.push_back(std::move(p));
    }
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);  // icon
    Put16(out, uint32_t(images.size()));
    // Payloads start after the 6-byte header and one 16-byte entry per image, so three images put
    // the first at 54.
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // One byte cannot hold 256, so the format uses 0 for it.
        out.push_back(uint8_t(images[i].width >= 256 ? 0 : images[i].width));
        out.push_back(uint8_t(images[i].height >= 256 ? 0 : images[i].height));
        out.push_back(0);  // no palette
        out.push_back(0);
        Put16(out, 1);   // planes
        Put16(out, 32);  // bit count
        Put32(out, uint32_t(payloads[i].size()));
        Put32(out, offset);
        offset += uint32_t(payloads[i].size());
    }
    for (const auto& p : payloads) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Image Downsample(const Image& src, int f) {
    // Integer division drops right and bottom pixels that do not fill a block: width 10 with f = 4
    // gives 2.
    Image dst(src.width / f, src.height / f, src.channels);
    for (int y = 0; y < dst.height; ++y)
        for (int x = 0; x < dst.width; ++x)
            for (int c = 0; c < src.channels; ++c) {
                int sum = 0;
                for (int j = 0; j < f; ++j)
                    for (int i = 0; i < f; ++i) sum += src.At(x * f + i, y * f + j)[c];
                // Adding half the divisor rounds to nearest: f = 2 and a sum of 10 give 12 / 4 =
                // 3.
                dst.At(x, y)[c] = uint8_t((sum + f * f / 2) / (f * f));
            }
    return dst;
}

}  // namespace assetgen
