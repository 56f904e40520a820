// 8-bit images and their encodings (JPEG through libjpeg, PNG and BMP through stb_image_write, ICO).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Image {
    int width = 0, height = 0, channels = 3;
    std::vector<uint8_t> pixels;  // rows top to bottom, channels interleaved

    Image() = default;
    Image(int w, int h, int c) : width(w), height(h), channels(c), pixels(size_t(w) * h * c, 0) {}
    uint8_t* At(int x, int y) { return &pixels[(size_t(y) * width + x) * channels]; }
    const uint8_t* At(int x, int y) const { return &pixels[(size_t(y) * width + x) * channels]; }
};

enum class JpegKind { Baseline, Progressive };

// RGB image to a JFIF file in memory; empty on failure.
std::vector<uint8_t> EncodeJpeg(const Image& rgb, int quality, JpegKind kind);
// RGB or RGBA image to a PNG file in memory; empty on failure.
std::vector<uint8_t> EncodePng(const Image& img);
// RGB image to a 24-bit Windows bitmap (BITMAPINFOHEADER, rows bottom up); empty on failure.
std::vector<uint8_t> EncodeBmp(const Image& rgb);
// Decodes a JPEG or PNG (any kind stb_image reads) to RGB; false on failure.
bool DecodeImage(const std::vector<uint8_t>& bytes, Image& out);

// An icon directory of RGBA images: sizes below 256 as 32-bit DIBs with an AND mask,
// 256 as an embedded PNG (as the shell expects for the large size).
std::vector<uint8_t> EncodeIco(const std::vector<Image>& rgbaImages);

// Box-filter downscale by an integer factor.
Image Downsample(const Image& src, int factor);

}  // namespace assetgen
