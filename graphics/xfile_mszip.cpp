// The MSZIP inflater of the compressed encodings ("tzip", "bzip"), on zlib's raw inflate.
#include <cstring>

#include <zlib.h>

#include "graphics/xfile_internal.h"

namespace gfx {
namespace xfile_detail {

// Walks the chunks from offset 20, each a 4-byte pair of sizes followed by the CK signature and
// deflate data. On failure the error is set and out may hold a partial result, so callers must go
// by the return value.
bool InflateMszip(const uint8_t* p, size_t n, std::vector<uint8_t>* out, std::string* error) {
    auto fail = [&](size_t at, const std::string& m) {
        *error = "offset " + std::to_string(at) + " of the compressed file: " + m;
        return false;
    };
    if (n < 20) return fail(16, "truncated: no inflated size");
    const uint32_t declared = ReadU32(p + 16);
    if (declared < 16) return fail(16, "inflated size smaller than the header");
    if (declared > kXMaxInflatedBytes) {
        return fail(16, "inflated size " + std::to_string(declared) + " beyond the limit of " +
                            std::to_string(kXMaxInflatedBytes));
    }
    // The declared size counts the 16-byte plain header, which the chunks do not contain: 116
    // declared means 100 bytes to inflate. The check against 16 above keeps this from wrapping.
    const size_t body = declared - 16;
    out->clear();
    size_t i = 20;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    // Negative window bits select raw deflate, without a zlib header or checksum, with a 32 KB
    // window.
    if (inflateInit2(&z, -15) != Z_OK) return fail(i, "inflater unavailable");
    bool ok = true;
    while (ok && out->size() < body) {
        const size_t at = i;
        if (n - i < 4) {
            ok = fail(at, "truncated chunk header (" + std::to_string(body - out->size()) + " bytes still to come)");
            break;
        }
        const uint32_t rawSize = ReadU16(p + i), packedSize = ReadU16(p + i + 2);
        i += 4;
        if (rawSize == 0 || rawSize > 32768u) {
            ok = fail(at, "chunk inflated size " + std::to_string(rawSize) + " outside 1..32768");
            break;
        }
        if (rawSize > body - out->size()) {
            ok = fail(at, "chunk inflates past the declared size");
            break;
        }
        // The stored size includes the two signature bytes, so 3 leaves one byte of deflate data.
        // Passing this check also keeps the signature read below inside the buffer.
        if (packedSize < 3 || packedSize > n - i) {
            ok = fail(at, "chunk stored size " + std::to_string(packedSize) + " does not fit the file");
            break;
        }
        if (p[i] != 'C' || p[i + 1] != 'K') {
            ok = fail(i, "chunk without its CK signature");
            break;
        }
        const size_t had = out->size();
        out->resize(had + rawSize);
        if (inflateReset(&z) != Z_OK) {
            ok = fail(at, "inflater reset failed");
            break;
        }
        // The reset forgets earlier output, yet a chunk may refer back into it, so up to 32768
        // bytes are handed over again. With 40000 bytes done, the dictionary starts at byte 7232.
        if (had > 0) {
            const size_t window = had < 32768 ? had : 32768;
            if (inflateSetDictionary(&z, out->data() + had - window, static_cast<uInt>(window)) != Z_OK) {
                ok = fail(at, "inflater refused the dictionary");
                break;
            }
        }
        z.next_in = const_cast<Bytef*>(p + i + 2);
        z.avail_in = packedSize - 2;
        z.next_out = out->data() + had;
        z.avail_out = rawSize;
        int r = inflate(&z, Z_FINISH);
        // A chunk must give exactly its declared size: it may end there or merely run out
        // of input there, but neither stop early nor hold more.
        bool exact = z.avail_out == 0 && (r == Z_STREAM_END || (r == Z_BUF_ERROR && z.avail_in == 0));
        if (!exact) {
            ok = fail(at, r == Z_DATA_ERROR ? "corrupt deflate data"
                          : z.avail_out != 0 ? "chunk inflates to less than its declared size"
                                             : "chunk inflates to more than its declared size");
            break;
        }
        i += packedSize;
    }
    // The loop leaves by break instead of returning, so that its failures also release the zlib
    // state here.
    inflateEnd(&z);
    if (!ok) return false;
    if (i != n) return fail(i, std::to_string(n - i) + " bytes after the last chunk");
    return true;
}

}  // namespace xfile_detail
}  // namespace gfx
