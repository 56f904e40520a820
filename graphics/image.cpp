/*
 * Decodes JPEG data into 32-bit images, resizes them, builds mip chains and converts pixels to and
 * from Direct3D surface formats. An image holds one 0xAARRGGBB value per pixel, row after row
 * without padding. DecodeJpeg walks the marker structure before it lets the stb wrappers see the
 * data. MipChain produces its levels through ResampleImage, which filters each axis separately
 * with weight lists from AxisTaps. WritePixels and ReadPixels share BytesPerPixel, where 0 means
 * an unsupported format. Failures are reported by returning false.
 */
#include "graphics/image.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "graphics/stb_jpeg.h"

namespace gfx {
namespace {

// One source pixel's share in a destination pixel. The index is already folded into the source
// range, so the resampling loops use it unchecked.
struct Tap {
    uint32_t index;
    float weight;
};

// Folds any position, including negative ones, into 0..n-1; n must not be zero. With n = 4,
// wrapping sends -1 to 3 and 4 to 0, while mirroring sends -1 to 0 and 4 to 3. The remainder is
// taken twice because in C++ it keeps the sign of a negative dividend.
uint32_t Address(int64_t i, uint32_t n, bool mirror) {
    int64_t m = static_cast<int64_t>(n);
    if (mirror) {
        int64_t period = 2 * m;
        int64_t r = ((i % period) + period) % period;
        return static_cast<uint32_t>(r < m ? r : period - 1 - r);
    }
    return static_cast<uint32_t>(((i % m) + m) % m);
}

// For each destination position along one axis, the source taps and their weights.
bool AxisTaps(uint32_t src, uint32_t dst, uint32_t kind, bool mirror, std::vector<std::vector<Tap>>* taps) {
    taps->assign(dst, {});
    const double ratio = double(src) / double(dst);
    for (uint32_t d = 0; d < dst; ++d) {
        std::vector<Tap>& t = (*taps)[d];
        // Going from 4 pixels to 2 the ratio is 2, so the centres fall at 1.0 and 3.0.
        const double center = (d + 0.5) * ratio;  // in source pixel units
        switch (kind) {
            case D3DX_FILTER_NONE:
                // Copies one to one without scaling. Positions beyond the source get no taps and
                // end up as 0, transparent black.
                if (d < src) t.push_back({d, 1.0f});
                break;
            case D3DX_FILTER_POINT:
                // Truncation picks the pixel containing the centre, and the minimum keeps rounding
                // from stepping past the last one.
                t.push_back({std::min<uint32_t>(src - 1, static_cast<uint32_t>(center)), 1.0f});
                break;
            case D3DX_FILTER_LINEAR:
            linear: {
                // Pixel centres lie at half units, hence the shift. Enlarging 2 to 4, the first
                // centre is 0.25, so c = -0.25 and f = -1: pixel -1 weighs 0.25 and pixel 0 weighs
                // 0.75. Address then decides which pixel -1 is.
                double c = center - 0.5;
                double f = std::floor(c);
                float w = static_cast<float>(c - f);
                t.push_back({Address(static_cast<int64_t>(f), src, mirror), 1.0f - w});
                if (w > 0.0f) t.push_back({Address(static_cast<int64_t>(f) + 1, src, mirror), w});
                break;
            }
            case D3DX_FILTER_TRIANGLE: {
                // When not shrinking, the triangle would be narrower than the pixel spacing, so
                // linear interpolation takes over; at equal size that is a plain copy.
                if (ratio <= 1.0) goto linear;
                int64_t first = static_cast<int64_t>(std::floor(center - ratio));
                int64_t last = static_cast<int64_t>(std::ceil(center + ratio));
                for (int64_t s = first; s <= last; ++s) {
                    // The weight falls from 1 at the centre to 0 at a distance of ratio. For 4 to
                    // 2 and d = 0, pixels -1 to 2 get 0.25, 0.75, 0.75 and 0.25, which normalise
                    // to 0.125, 0.375, 0.375 and 0.125.
                    double w = 1.0 - std::fabs(s + 0.5 - center) / ratio;
                    if (w > 0.0) t.push_back({Address(s, src, mirror), static_cast<float>(w)});
                }
                break;
            }
            case D3DX_FILTER_BOX: {
                // The average over the destination pixel's footprint.
                double lo = d * ratio, hi = (d + 1) * ratio;
                for (int64_t s = static_cast<int64_t>(std::floor(lo)); s < hi; ++s) {
                    // The overlap of source pixel s with the footprint. For 3 to 2 the first
                    // footprint is 0 to 1.5, so pixels 0 and 1 weigh 1 and 0.5. The threshold
                    // below drops slivers left by rounding.
                    double w = std::min<double>(hi, s + 1) - std::max<double>(lo, s);
                    if (w > 1e-9) t.push_back({Address(s, src, mirror), static_cast<float>(w)});
                }
                break;
            }
            default:
                return false;
        }
        // Scales the weights to sum to 1 so that brightness is kept; an empty list stays empty.
        float sum = 0.0f;
        for (const Tap& x : t) sum += x.weight;
        if (sum > 0.0f) {
            for (Tap& x : t) x.weight /= sum;
        }
    }
    return true;
}

uint8_t ToByte(float v) {
    if (v <= 0.0f) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<uint8_t>(v + 0.5f);
}

// The value must already fit in the given bits, and at least 4 bits are needed to fill the byte.
// Five-bit 16 becomes 128 | 4 = 132.
uint32_t Expand(uint32_t value, int bits) {
    // Replicates the high bits into the low ones, so the largest value becomes 255.
    uint32_t v = value << (8 - bits);
    return v | (v >> bits);
}

// Rounds to the nearest level instead of dropping low bits: 128 in five bits is (3968 + 127) / 255
// = 16.
uint32_t Quantize(uint32_t byte, int bits) {
    uint32_t max = (1u << bits) - 1;
    return (byte * max + 127) / 255;
}

// Walks the marker segments the way the decoder will and refuses what stb_image 2.27
// (the system's) mishandles: a DHT table of more than 256 codes (it writes past its
// tables) and scans that use a Huffman table no DHT segment defined before them (it
// decodes with tables from uninitialised memory). Stricter than the decoder in one more
// way: nothing but fill bytes may stand between segments, so both see the same segments.
bool JpegStructureSound(const uint8_t* p, size_t n, std::string* why) {
    // Tables defined so far, by id. They are not reset between scans, since a later scan may reuse
    // an earlier table.
    bool dc[4] = {false, false, false, false}, ac[4] = {false, false, false, false};
    int frame = -1;  // 0 baseline/extended, 2 progressive
    // Relies on the caller having checked the first bytes with LooksLikeJpeg.
    size_t i = 2;    // after SOI
    for (;;) {
        if (i >= n) return true;  // a file cut short: the decoder fills in grey
        if (p[i] != 0xFF) {
            *why = "bytes between segments";
            return false;
        }
        while (i < n && p[i] == 0xFF) ++i;
        if (i >= n) return true;
        const uint8_t marker = p[i++];
        if (marker == 0xD9) return true;                                      // EOI
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (n - i < 2) return true;
        // Big-endian, and it counts its own two bytes: 00 43 means 67, leaving 65 bytes of
        // payload. A value below 2 would make segLength wrap around.
        const size_t length = size_t(p[i]) << 8 | p[i + 1];
        if (length < 2 || length > n - i) {
            *why = "segment runs past the end";
            return false;
        }
        const uint8_t* seg = p + i + 2;
        const size_t segLength = length - 2;
        // Moves on before the payload is examined through seg; after a scan header, i therefore
        // stands at the coded data.
        i += length;
        if (marker == 0xC4) {  // DHT: one or more tables
            size_t k = 0;
            while (k < segLength) {
                // Each table starts with one class and id byte and 16 code counts, one per code
                // length.
                if (segLength - k < 17) {
                    *why = "short DHT";
                    return false;
                }
                const int tc = seg[k] >> 4, th = seg[k] & 15;
                size_t count = 0;
                for (int b = 1; b <= 16; ++b) count += seg[k + size_t(b)];
                // The class must be 0 (DC) or 1 (AC) and the id at most 3, which keeps the array
                // index below in range. At least 17 bytes are known to remain, so the subtraction
                // cannot wrap.
                if (tc > 1 || th > 3 || count > 256 || segLength - k - 17 < count) {
                    *why = "bad DHT";
                    return false;
                }
                (tc == 0 ? dc : ac)[th] = true;
                k += 17 + count;
            }
        } else if (marker == 0xC0 || marker == 0xC1) {
            frame = 0;
        } else if (marker == 0xC2) {
            frame = 2;
        } else if (marker == 0xDA) {  // SOS: check its tables, then skip the coded data
            // One count byte, two bytes per component and three closing bytes: 10 for three
            // components. The first test ensures that the count byte exists before it is read.
            if (segLength < 1 || segLength < 1 + size_t(seg[0]) * 2 + 3) {
                *why = "short SOS";
                return false;
            }
            const size_t components = seg[0];
            const uint8_t ss = seg[1 + components * 2], ah = seg[3 + components * 2] >> 4;
            for (size_t c = 0; c < components; ++c) {
                const int td = seg[2 + c * 2] >> 4, ta = seg[2 + c * 2] & 15;
                // A baseline scan uses both kinds of table. A progressive scan needs DC tables
                // only in the first DC pass, as refinement passes read plain bits, and AC tables
                // only when it starts above coefficient 0. A scan before any frame header is
                // judged by the progressive rules.
                const bool needDc = frame == 0 || (ss == 0 && ah == 0);
                const bool needAc = frame == 0 || ss != 0;
                if ((needDc && (td > 3 || !dc[td])) || (needAc && (ta > 3 || !ac[ta]))) {
                    *why = "scan uses an undefined Huffman table";
                    return false;
                }
            }
            while (i < n) {
                // Coded data ends at an FF followed by a real marker. FF 00 is a data byte, FF D0
                // to FF D7 are restart markers and FF FF is fill, so these are passed over.
                // Stopping on the FF itself satisfies the check at the top of the outer loop.
                if (p[i] == 0xFF && i + 1 < n && p[i + 1] != 0x00 && p[i + 1] != 0xFF &&
                    !(p[i + 1] >= 0xD0 && p[i + 1] <= 0xD7)) {
                    break;
                }
                ++i;
            }
        }
    }
}

}  // namespace

bool LooksLikeJpeg(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return data != nullptr && size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF;
}

// Resets the image first, so a failure leaves it empty; the error text is written only on failure.
bool DecodeJpeg(const void* data, size_t size, Image* image, std::string* error) {
    *image = Image();
    if (!LooksLikeJpeg(data, size)) {
        *error = "not a JPEG image";
        return false;
    }
    // The stb wrappers are given the size as an int.
    if (size > static_cast<size_t>(INT_MAX)) {
        *error = "image data too large";
        return false;
    }
    int w = 0, h = 0, comp = 0;
    std::string why;
    // Before any stb call: its header reader builds the Huffman tables too.
    if (!JpegStructureSound(static_cast<const uint8_t*>(data), size, &why)) {
        *error = "malformed JPEG: " + why;
        return false;
    }
    if (!StbJpegInfo(static_cast<const uint8_t*>(data), static_cast<int>(size), &w, &h, &comp, &why)) {
        *error = "unreadable JPEG header: " + why;
        return false;
    }
    // Checked on the header's dimensions, so an oversized picture is refused before its pixels are
    // decoded.
    if (w <= 0 || h <= 0 || uint32_t(w) > kMaxImageSide || uint32_t(h) > kMaxImageSide) {
        *error = "JPEG image too large";
        return false;
    }
    if (!StbJpegDecodeArgb(static_cast<const uint8_t*>(data), static_cast<int>(size), &w, &h, &image->pixels, &why)) {
        image->pixels.clear();
        *error = "undecodable JPEG: " + why;
        return false;
    }
    image->width = static_cast<uint32_t>(w);
    image->height = static_cast<uint32_t>(h);
    return true;
}

// On failure the result is left untouched. It is assigned only at the end, so it may be the source
// itself.
bool ResampleImage(const Image& source, uint32_t width, uint32_t height, uint32_t filter, Image* result) {
    if (width == 0 || height == 0 || source.width == 0 || source.height == 0 ||
        source.pixels.size() != size_t(source.width) * source.height) {
        return false;
    }
    // Must come before the masking: the default has all bits set and would otherwise fail the
    // check for unknown flags.
    if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
    uint32_t kind = filter & 0xFF;
    const uint32_t known = 0xFF | D3DX_FILTER_MIRROR | D3DX_FILTER_DITHER;
    if ((filter & ~known) != 0) return false;
    std::vector<std::vector<Tap>> tx, ty;
    if (!AxisTaps(source.width, width, kind, (filter & D3DX_FILTER_MIRROR_U) != 0, &tx) ||
        !AxisTaps(source.height, height, kind, (filter & D3DX_FILTER_MIRROR_V) != 0, &ty)) {
        return false;
    }
    // Horizontal pass into floats, then vertical.
    std::vector<float> rows(size_t(width) * source.height * 4, 0.0f);
    for (uint32_t y = 0; y < source.height; ++y) {
        const uint32_t* src = &source.pixels[size_t(y) * source.width];
        for (uint32_t x = 0; x < width; ++x) {
            float* out = &rows[(size_t(y) * width + x) * 4];
            for (const Tap& t : tx[x]) {
                uint32_t c = src[t.index];
                out[0] += t.weight * float(c >> 24);
                out[1] += t.weight * float((c >> 16) & 0xFF);
                out[2] += t.weight * float((c >> 8) & 0xFF);
                out[3] += t.weight * float(c & 0xFF);
            }
        }
    }
    Image out;
    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * height, 0u);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (const Tap& t : ty[y]) {
                // For the vertical pass the tap index selects a row of the intermediate buffer.
                const float* in = &rows[(size_t(t.index) * width + x) * 4];
                for (int k = 0; k < 4; ++k) acc[k] += t.weight * in[k];
            }
            out.pixels[size_t(y) * width + x] = uint32_t(ToByte(acc[0])) << 24 | uint32_t(ToByte(acc[1])) << 16 |
                                                uint32_t(ToByte(acc[2])) << 8 | ToByte(acc[3]);
        }
    }
    *result = std::move(out);
    return true;
}

bool MipChain(const Image& source, uint32_t width, uint32_t height, uint32_t topFilter, uint32_t mipFilter,
              std::vector<Image>* levels) {
    levels->clear();
    Image level;
    // A surface of the picture's own size takes it as it is, unfiltered.
    if (width == source.width && height == source.height && width != 0 && height != 0) {
        level = source;
    } else if (!ResampleImage(source, width, height, topFilter, &level)) {
        return false;
    }
    for (;;) {
        // Read before the level is moved into the list.
        const uint32_t w = level.width, h = level.height;
        levels->push_back(std::move(level));
        if (w == 1 && h == 1) return true;
        // Each level is filtered from the one before it, halving and rounding down but never below
        // 1: 8x2 gives 4x1, 2x1 and 1x1, four levels in all, as FullMipCount also reports.
        if (!ResampleImage(levels->back(), std::max<uint32_t>(1, w / 2), std::max<uint32_t>(1, h / 2), mipFilter,
                           &level)) {
            levels->clear();
            return false;
        }
    }
}

// A key of 0 turns keying off. The comparison includes alpha, so 0xFF000000 matches opaque black
// only; matches become transparent black.
void ApplyColorKey(Image* image, D3DCOLOR colorKey) {
    if (colorKey == 0) return;
    for (uint32_t& p : image->pixels) {
        if (p == colorKey) p = 0;
    }
}

uint32_t BytesPerPixel(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: return 4;
        case D3DFMT_R8G8B8: return 3;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4: return 2;
        case D3DFMT_A8:
        case D3DFMT_L8: return 1;
        default: return 0;
    }
}

bool FormatHasAlpha(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_A4R4G4B4 ||
           format == D3DFMT_A8;
}

// The pitch is in bytes and may exceed the row's pixel data; the padding is not written. rows must
// have room for image.height rows.
bool WritePixels(const Image& image, D3DFORMAT format, void* rows, size_t pitch) {
    uint32_t bpp = BytesPerPixel(format);
    if (bpp == 0 || pitch < size_t(image.width) * bpp) return false;
    for (uint32_t y = 0; y < image.height; ++y) {
        uint8_t* row = static_cast<uint8_t*>(rows) + size_t(y) * pitch;
        for (uint32_t x = 0; x < image.width; ++x) {
            uint32_t c = image.pixels[size_t(y) * image.width + x];
            uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            uint32_t v = 0;
            switch (format) {
                case D3DFMT_A8R8G8B8: v = c; break;
                case D3DFMT_X8R8G8B8: v = c | 0xFF000000u; break;
                case D3DFMT_R8G8B8: v = c & 0xFFFFFFu; break;
                // 0xFFFF8000 gives red 31, green 32 and blue 0, stored as 0xFC00.
                case D3DFMT_R5G6B5: v = Quantize(r, 5) << 11 | Quantize(g, 6) << 5 | Quantize(b, 5); break;
                case D3DFMT_X1R5G5B5: v = 0x8000u | Quantize(r, 5) << 10 | Quantize(g, 5) << 5 | Quantize(b, 5); break;
                case D3DFMT_A1R5G5B5:
                    // One-bit alpha is set from 128 upwards.
                    v = (a >= 128 ? 0x8000u : 0u) | Quantize(r, 5) << 10 | Quantize(g, 5) << 5 | Quantize(b, 5);
                    break;
                case D3DFMT_A4R4G4B4:
                    v = Quantize(a, 4) << 12 | Quantize(r, 4) << 8 | Quantize(g, 4) << 4 | Quantize(b, 4);
                    break;
                case D3DFMT_X4R4G4B4:
                    v = 0xF000u | Quantize(r, 4) << 8 | Quantize(g, 4) << 4 | Quantize(b, 4);
                    break;
                case D3DFMT_A8: v = a; break;
                // The weights add up to 1000 and the 500 rounds to nearest, so white stays 255.
                case D3DFMT_L8: v = (r * 299 + g * 587 + b * 114 + 500) / 1000; break;
                default: return false;
            }
            // Writes the lowest byte first, so a 24-bit pixel lies in memory as blue, green, red.
            for (uint32_t k = 0; k < bpp; ++k) row[x * bpp + k] = static_cast<uint8_t>(v >> (8 * k));
        }
    }
    return true;
}

// Undoes WritePixels as far as the format's precision allows, and replaces the image only on
// success. Formats without alpha come back opaque.
bool ReadPixels(const void* rows, size_t pitch, uint32_t width, uint32_t height, D3DFORMAT format, Image* image) {
    uint32_t bpp = BytesPerPixel(format);
    if (bpp == 0 || pitch < size_t(width) * bpp) return false;
    Image out;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(rows) + size_t(y) * pitch;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t v = 0;
            for (uint32_t k = 0; k < bpp; ++k) v |= uint32_t(row[x * bpp + k]) << (8 * k);
            uint32_t c = 0;
            switch (format) {
                case D3DFMT_A8R8G8B8: c = v; break;
                case D3DFMT_X8R8G8B8:
                case D3DFMT_R8G8B8: c = 0xFF000000u | (v & 0xFFFFFFu); break;
                case D3DFMT_R5G6B5:
                    // 0xFC00 reads back as 0xFFFF8200: green 32 expands to 130, not the 128 it may
                    // have started from.
                    c = 0xFF000000u | Expand(v >> 11, 5) << 16 | Expand((v >> 5) & 0x3F, 6) << 8 | Expand(v & 0x1F, 5);
                    break;
                case D3DFMT_X1R5G5B5:
                case D3DFMT_A1R5G5B5: {
                    uint32_t a = (format == D3DFMT_X1R5G5B5 || (v & 0x8000u)) ? 0xFFu : 0u;
                    c = a << 24 | Expand((v >> 10) & 0x1F, 5) << 16 | Expand((v >> 5) & 0x1F, 5) << 8 |
                        Expand(v & 0x1F, 5);
                    break;
                }
                case D3DFMT_A4R4G4B4:
                case D3DFMT_X4R4G4B4: {
                    uint32_t a = format == D3DFMT_X4R4G4B4 ? 0xFFu : Expand(v >> 12, 4);
                    c = a << 24 | Expand((v >> 8) & 0xF, 4) << 16 | Expand((v >> 4) & 0xF, 4) << 8 | Expand(v & 0xF, 4);
                    break;
                }
                // Only alpha is stored, so the colour comes back black.
                case D3DFMT_A8: c = v << 24; break;
                case D3DFMT_L8: c = 0xFF000000u | v << 16 | v << 8 | v; break;
                default: return false;
            }
            out.pixels[size_t(y) * width + x] = c;
        }
    }
    *image = std::move(out);
    return true;
}

// Counts halvings of the longer side down to 1, plus the top level: 5, 2, 1 makes 3. A zero size
// gives 1.
uint32_t FullMipCount(uint32_t width, uint32_t height) {
    uint32_t side = std::max(width, height);
    uint32_t levels = 1;
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

}  // namespace gfx
