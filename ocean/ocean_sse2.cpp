// The sea's per-frame work with SSE2, four values at a time: the octave blends and the
// packing of the animation step, and the grid fill. Each does the scalar code's float
// operations in the same order at the same precision, so the results are the same bits.
// Where the integer arithmetic is regrouped or narrowed to 16 bits, it stays exact:
// the bounds are given where it happens.
//
// SSE2 and nothing later: the 32-bit build must run on every processor that has it.
#include "ocean/noise_math.h"
#include "ocean/ocean_surface.h"

#ifdef VELMARIS_OCEAN_SSE

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && defined(__i386__)
// A 32-bit Windows thread only promises a 4-byte aligned stack, and spilled SSE
// registers need 16: realign on the way in.
#define OCEAN_SSE2_ENTRY __attribute__((force_align_arg_pointer))
#else
#define OCEAN_SSE2_ENTRY
#endif

namespace {

inline __m128i Load(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(int32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline void Store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The low 32 bits of a × m in every lane, m the same in all four (SSE2 has no 32-bit
// multiply-low). They are those of the signed product, which is exact wherever the
// scalar code's int32 product is.
inline __m128i MultiplyBroadcast(__m128i a, __m128i m) {
    const __m128i even = _mm_mul_epu32(a, m);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), m);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

inline void Transpose(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
    const __m128i ab0 = _mm_unpacklo_epi32(a, b), ab1 = _mm_unpackhi_epi32(a, b);
    const __m128i cd0 = _mm_unpacklo_epi32(c, d), cd1 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(ab0, cd0);
    b = _mm_unpackhi_epi64(ab0, cd0);
    c = _mm_unpacklo_epi64(ab1, cd1);
    d = _mm_unpackhi_epi64(ab1, cd1);
}

// Tile row `row` (16 texels, row[16] repeating row[0]) enlarged 2^S times across,
// without the final shift: out[c × 2^S + fx] = (2^S − fx) × row[c] + fx × row[c + 1],
// computed as 2^S × row[c] + fx × (row[c + 1] − row[c]), the same integer.
template <int S>
inline void EnlargeAcross(const int32_t* row, int32_t* out) {
    constexpr int kScale = 1 << S;
    for (int c = 0; c < 16; c += 4) {
        const __m128i a = Load(row + c);
        const __m128i d = _mm_sub_epi32(Load(row + c + 1), a);
        __m128i v[kScale];  // v[fx], lane l: texel (c + l) × 2^S + fx
        v[0] = _mm_slli_epi32(a, S);
        for (int fx = 1; fx < kScale; ++fx) v[fx] = _mm_add_epi32(v[fx - 1], d);
        if (kScale == 2) {
            Store(out + 2 * c, _mm_unpacklo_epi32(v[0], v[1]));
            Store(out + 2 * c + 4, _mm_unpackhi_epi32(v[0], v[1]));
        } else {
            for (int h = 0; h < kScale; h += 4) {
                Transpose(v[h], v[h + 1], v[h + 2], v[h + 3]);
                for (int l = 0; l < 4; ++l) Store(out + (c + l) * kScale + h, v[h + l]);
            }
        }
    }
}

// One octave enlarged 2^S times, row by row down a map. The scalar AddEnlargedRow
// interpolates down the tile first and across second; across first is the same sum,
// and down the rows between two tile rows a and b, (2^S − fy) × a + fy × b grows by
// b − a from one map row to the next. No value exceeds 8 × 8 × 8,226 in size.
template <int S>
class Enlargement {
public:
    static constexpr int kScale = 1 << S;
    static constexpr int kPeriod = 16 * kScale;

    explicit Enlargement(const int32_t (*tile)[16]) {
        for (int r = 0; r < 16; ++r) {
            int32_t row[20];
            std::memcpy(row, tile[r], 16 * sizeof(int32_t));
            row[16] = row[0];
            EnlargeAcross<S>(row, across_[r]);
        }
    }
    // Map rows go from y = 0 on: StartRow(y), then Take each group of four of the
    // period (x a multiple of 4 below kPeriod) once.
    void StartRow(int y) {
        if ((y & (kScale - 1)) != 0) return;  // between the same two tile rows
        const int32_t* a = across_[(y >> S) & 15];
        const int32_t* b = across_[((y >> S) + 1) & 15];
        for (int x = 0; x < kPeriod; x += 4) {
            Store(sum_ + x, _mm_slli_epi32(Load(a + x), S));
            Store(step_ + x, _mm_sub_epi32(Load(b + x), Load(a + x)));
        }
    }
    __m128i Take(int x) {
        const __m128i sum = Load(sum_ + x);
        Store(sum_ + x, _mm_add_epi32(sum, Load(step_ + x)));
        return _mm_srai_epi32(sum, 2 * S);
    }

private:
    int32_t across_[16][kPeriod];
    int32_t sum_[kPeriod];
    int32_t step_[kPeriod];
};

// Bilinear look-up of four points in a map of quads (see mapQuads_), at 20.12
// fixed-point texel coordinates a (columns) and b (rows): the scalar Lookup's integers.
// Its sums p × (4096 − f) + q × f are 16-bit multiply-adds: the texels fit 16 bits
// (below), the weights are 1..4096 and 0..4095, and the sums stay under 2^31. The top
// and bottom values are rounded-down averages of texels and fit 16 bits again.
inline __m128i LookupFour(const int16_t* quads, __m128i a, __m128i b) {
    const __m128i column = _mm_and_si128(_mm_srai_epi32(a, 12), _mm_set1_epi32(127));
    const __m128i row = _mm_and_si128(_mm_srai_epi32(b, 12), _mm_set1_epi32(127));
    const __m128i index = _mm_or_si128(_mm_slli_epi32(row, 7), column);  // below 16,384
    const __m128i fx = _mm_and_si128(a, _mm_set1_epi32(4095));
    const __m128i fy = _mm_and_si128(b, _mm_set1_epi32(4095));
    const __m128i full = _mm_set1_epi32(4096);
    // Each lane the 16-bit pair (4096 − f, f).
    const __m128i wx = _mm_or_si128(_mm_slli_epi32(fx, 16), _mm_sub_epi32(full, fx));
    const __m128i wy = _mm_or_si128(_mm_slli_epi32(fy, 16), _mm_sub_epi32(full, fy));
    auto quad = [quads](int k) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(quads + 4 * k));
    };
    const __m128i q01 = _mm_unpacklo_epi64(quad(_mm_extract_epi16(index, 0)), quad(_mm_extract_epi16(index, 2)));
    const __m128i q23 = _mm_unpacklo_epi64(quad(_mm_extract_epi16(index, 4)), quad(_mm_extract_epi16(index, 6)));
    // (top, bottom) of points 0 and 1, then of 2 and 3.
    const __m128i tb01 = _mm_srai_epi32(_mm_madd_epi16(q01, _mm_unpacklo_epi32(wx, wx)), 12);
    const __m128i tb23 = _mm_srai_epi32(_mm_madd_epi16(q23, _mm_unpackhi_epi32(wx, wx)), 12);
    return _mm_srai_epi32(_mm_madd_epi16(_mm_packs_epi32(tb01, tb23), wy), 12);
}

// Seven registers of one value each for four vertices, written as four 28-byte vertices.
inline void StoreFourVertices(float* out, __m128 x, __m128 y, __m128 z, __m128 nx, __m128 ny,
                              __m128 nz, __m128 colour) {
    const __m128 xy0 = _mm_unpacklo_ps(x, y), xy1 = _mm_unpackhi_ps(x, y);
    const __m128 zn0 = _mm_unpacklo_ps(z, nx), zn1 = _mm_unpackhi_ps(z, nx);
    const __m128 v0 = _mm_movelh_ps(xy0, zn0);  // x0 y0 z0 nx0
    const __m128 v1 = _mm_movehl_ps(zn0, xy0);  // x1 y1 z1 nx1
    const __m128 v2 = _mm_movelh_ps(xy1, zn1);
    const __m128 v3 = _mm_movehl_ps(zn1, xy1);
    const __m128 n01 = _mm_unpacklo_ps(ny, nz);  // ny0 nz0 ny1 nz1
    const __m128 n23 = _mm_unpackhi_ps(ny, nz);
    const __m128 cx1 = _mm_shuffle_ps(colour, v1, _MM_SHUFFLE(0, 0, 0, 0));    // c c x1 x1
    const __m128 nn1 = _mm_shuffle_ps(v1, n01, _MM_SHUFFLE(2, 2, 3, 3));       // nx1 nx1 ny1 ny1
    const __m128 zc1 = _mm_shuffle_ps(n01, colour, _MM_SHUFFLE(0, 0, 3, 3));   // nz1 nz1 c c
    const __m128 cx3 = _mm_shuffle_ps(colour, v3, _MM_SHUFFLE(0, 0, 0, 0));    // c c x3 x3
    const __m128 nn3 = _mm_shuffle_ps(v3, n23, _MM_SHUFFLE(2, 2, 3, 3));       // nx3 nx3 ny3 ny3
    const __m128 zc3 = _mm_shuffle_ps(n23, colour, _MM_SHUFFLE(0, 0, 3, 3));   // nz3 nz3 c c
    _mm_storeu_ps(out + 0, v0);
    _mm_storeu_ps(out + 4, _mm_shuffle_ps(n01, cx1, _MM_SHUFFLE(2, 0, 1, 0)));   // ny0 nz0 c x1
    _mm_storeu_ps(out + 8, _mm_shuffle_ps(v1, nn1, _MM_SHUFFLE(2, 0, 2, 1)));    // y1 z1 nx1 ny1
    _mm_storeu_ps(out + 12, _mm_shuffle_ps(zc1, v2, _MM_SHUFFLE(1, 0, 2, 0)));   // nz1 c x2 y2
    _mm_storeu_ps(out + 16, _mm_shuffle_ps(v2, n23, _MM_SHUFFLE(1, 0, 3, 2)));   // z2 nx2 ny2 nz2
    _mm_storeu_ps(out + 20, _mm_shuffle_ps(cx3, v3, _MM_SHUFFLE(2, 1, 2, 0)));   // c x3 y3 z3
    _mm_storeu_ps(out + 24, _mm_shuffle_ps(nn3, zc3, _MM_SHUFFLE(2, 0, 2, 0)));  // nx3 ny3 nz3 c
}

// One row of the grid written as vertices: positions from xs, ys and zs; normals from
// the rows above (ax, ay, az at ax + stride ...) and below when `above` is not null,
// else (0, 1, 0); the border columns keep (0, 1, 0) in every row.
void EmitRow(const float* xs, const float* ys, const float* zs, const float* above, const float* below,
             int32_t stride, int32_t n, uint32_t vertexColor, float* target) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 zero = _mm_setzero_ps();
    const __m128 colour = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int32_t>(vertexColor)));
    // A group of four vertices from column j on; the last one may be cut short.
    auto store = [&](int32_t j, __m128 nx, __m128 ny, __m128 nz) {
        const __m128 x = _mm_load_ps(xs + j), y = _mm_load_ps(ys + j), z = _mm_load_ps(zs + j);
        if (j + 4 <= n) {
            StoreFourVertices(target + 7 * j, x, y, z, nx, ny, nz, colour);
        } else {
            float last[28];
            StoreFourVertices(last, x, y, z, nx, ny, nz, colour);
            std::memcpy(target + 7 * j, last, static_cast<size_t>(n - j) * 7 * sizeof(float));
        }
    };
    if (!above) {
        for (int32_t j = 0; j < n; j += 4) store(j, zero, one, zero);
        return;
    }
    const float* ax = above;
    const float* ay = above + stride;
    const float* az = above + 2 * stride;
    const float* bx = below;
    const float* by = below + stride;
    const float* bz = below + 2 * stride;
    // The x and z steps along a row are nearly constant: one difference per row.
    const __m128 dx = _mm_set1_ps(xs[2] - xs[0]);
    const __m128 dz = _mm_set1_ps(zs[2] - zs[0]);
    const __m128 invSqrtA = _mm_set1_ps(1.47f), invSqrtB = _mm_set1_ps(0.47f);
    const __m128i invSqrtMagic = _mm_set1_epi32(static_cast<int32_t>(0xBE800000u));
    for (int32_t j = 0; j < n; j += 4) {
        const __m128 ry = _mm_sub_ps(_mm_loadu_ps(ys + j + 1), _mm_loadu_ps(ys + j - 1));
        const __m128 cx = _mm_sub_ps(_mm_load_ps(bx + j), _mm_load_ps(ax + j));
        const __m128 cy = _mm_sub_ps(_mm_load_ps(by + j), _mm_load_ps(ay + j));
        const __m128 cz = _mm_sub_ps(_mm_load_ps(bz + j), _mm_load_ps(az + j));
        __m128 nx = _mm_sub_ps(_mm_mul_ps(ry, cz), _mm_mul_ps(dz, cy));
        __m128 ny = _mm_sub_ps(_mm_mul_ps(dz, cx), _mm_mul_ps(dx, cz));
        __m128 nz = _mm_sub_ps(_mm_mul_ps(dx, cy), _mm_mul_ps(ry, cx));
        const __m128 s = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, nx), _mm_mul_ps(ny, ny)), _mm_mul_ps(nz, nz));
        // FastInvSqrt, lane by lane.
        const __m128 g = _mm_castsi128_ps(_mm_srli_epi32(_mm_sub_epi32(invSqrtMagic, _mm_castps_si128(s)), 1));
        const __m128 k = _mm_mul_ps(g, _mm_sub_ps(invSqrtA, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(invSqrtB, s), g), g)));
        nx = _mm_mul_ps(nx, k);
        ny = _mm_mul_ps(ny, k);
        nz = _mm_mul_ps(nz, k);
        if (j == 0 || j + 4 >= n) {  // the first and last columns keep (0, 1, 0)
            const __m128i lane = _mm_add_epi32(_mm_set1_epi32(j), _mm_set_epi32(3, 2, 1, 0));
            const __m128 border = _mm_castsi128_ps(_mm_or_si128(_mm_cmpeq_epi32(lane, _mm_setzero_si128()),
                                                                _mm_cmpeq_epi32(lane, _mm_set1_epi32(n - 1))));
            nx = _mm_andnot_ps(border, nx);
            ny = _mm_or_ps(_mm_and_ps(border, one), _mm_andnot_ps(border, ny));
            nz = _mm_andnot_ps(border, nz);
        }
        store(j, nx, ny, nz);
    }
}

}  // namespace

OCEAN_SSE2_ENTRY void OceanSurface::BlendOctavesSse2(int32_t o, const int32_t* f0, const int32_t* f1,
                                                     const int32_t* f2, int32_t w0, int32_t w1,
                                                     int32_t w2) {
    // Frames within ±32,768 times weights below 8,300: the products fit 32 bits.
    const __m128i m0 = _mm_set1_epi32(w0), m1 = _mm_set1_epi32(w1), m2 = _mm_set1_epi32(w2);
    int32_t* out = &octaveNoise[o][0][0];
    for (int p = 0; p < kTile * kTile; p += 4) {
        const __m128i a = _mm_srai_epi32(MultiplyBroadcast(Load(f1 + p), m1), 15);
        const __m128i b = _mm_srai_epi32(MultiplyBroadcast(Load(f2 + p), m2), 15);
        const __m128i c = _mm_srai_epi32(MultiplyBroadcast(Load(f0 + p), m0), 15);
        Store(out + p, _mm_add_epi32(_mm_add_epi32(a, b), c));
    }
}

OCEAN_SSE2_ENTRY void OceanSurface::PackMapsSse2() {
    for (int g = 0; g < octaveCount / 4; ++g) {
        const int b = 4 * g;
        Enlargement<3> coarse(octaveNoise[b]);
        Enlargement<2> middle(octaveNoise[b + 1]);
        Enlargement<1> fine(octaveNoise[b + 2]);
        for (int y = 0; y < kMapSize; ++y) {
            coarse.StartRow(y);
            middle.StartRow(y);
            fine.StartRow(y);
            const int32_t* finest = octaveNoise[b + 3][y & 15];
            int32_t* row = packedNoise[g][y];
            // Texels x, x + 32, x + 64 and x + 96 share the finest and the fine octave's
            // value, and two by two the middle one's. Integer sums: the order of adding
            // does not matter.
            for (int x = 0; x < 32; x += 4) {
                const __m128i common = _mm_add_epi32(Load(finest + (x & 15)), fine.Take(x));
                const __m128i even = _mm_add_epi32(common, middle.Take(x));
                const __m128i odd = _mm_add_epi32(common, middle.Take(x + 32));
                Store(row + x, _mm_add_epi32(even, coarse.Take(x)));
                Store(row + x + 32, _mm_add_epi32(odd, coarse.Take(x + 32)));
                Store(row + x + 64, _mm_add_epi32(even, coarse.Take(x + 64)));
                Store(row + x + 96, _mm_add_epi32(odd, coarse.Take(x + 96)));
            }
        }
    }
}

// The packed maps in 16 bits. They fit: a noise frame lies within ±32,768, the weights
// of an octave sum to its amplitude × 16,384 plus at most the rounding of three
// weights, so octave o lies within ±(8,224 / 2^o + 2); the enlargements are rounded-down
// averages and keep that bound, and a map adds four octaves: within ±15,430 for map 0
// and ±980 for map 1, well inside ±32,767.
OCEAN_SSE2_ENTRY void OceanSurface::RepackMapsSse2() {
    for (int g = 0; g < kPackedMaps; ++g) {
        for (int y = 0; y < kMapSize; ++y) {
            const int32_t* source = packedNoise[g][y];
            int16_t* row = mapRows16_[y];
            for (int x = 0; x < kMapSize; x += 8) Store(row + x, _mm_packs_epi32(Load(source + x), Load(source + x + 4)));
            row[kMapSize] = row[0];
        }
        int16_t* quads = mapQuads_[g];
        for (int y = 0; y < kMapSize; ++y) {
            const int16_t* top = mapRows16_[y];
            const int16_t* bottom = mapRows16_[(y + 1) & (kMapSize - 1)];
            for (int x = 0; x < kMapSize; x += 8, quads += 32) {
                const __m128i tops = _mm_unpacklo_epi16(Load(top + x), Load(top + x + 1));
                const __m128i tops2 = _mm_unpackhi_epi16(Load(top + x), Load(top + x + 1));
                const __m128i bottoms = _mm_unpacklo_epi16(Load(bottom + x), Load(bottom + x + 1));
                const __m128i bottoms2 = _mm_unpackhi_epi16(Load(bottom + x), Load(bottom + x + 1));
                Store(quads, _mm_unpacklo_epi32(tops, bottoms));
                Store(quads + 8, _mm_unpackhi_epi32(tops, bottoms));
                Store(quads + 16, _mm_unpacklo_epi32(tops2, bottoms2));
                Store(quads + 24, _mm_unpackhi_epi32(tops2, bottoms2));
            }
        }
    }
}

OCEAN_SSE2_ENTRY void OceanSurface::FillGridSse2(const GridEdges& e, OceanVertex* out) {
    RepackMapsSse2();

    const int32_t n = columns;
    const int32_t padded = paddedColumns_;
    const int32_t stride = padded + 12;
    float* scratch = gridScratch_.get();
    scratch += (16 - reinterpret_cast<uintptr_t>(scratch) % 16) % 16 / sizeof(float);
    float* farX = scratch;
    float* nearX = farX + padded;
    float* farZ = nearX + padded;
    float* nearZ = farZ + padded;
    float* farW = nearZ + padded;
    float* nearW = farW + padded;
    float* rowsBase = nearW + padded + 4;
    // Component k (x, y, z) of the row in rolling slot `slot`.
    auto rowOf = [rowsBase, stride](int32_t slot, int k) { return rowsBase + (slot * 3 + k) * stride; };

    // The edges' start + slope × u per column, hoisted out of the rows: the same operations.
    const float* u = uSteps_.get();
    for (int32_t j = 0; j < padded; j += 4) {
        const __m128 uj = _mm_loadu_ps(u + j);
        _mm_store_ps(farX + j, _mm_add_ps(_mm_mul_ps(_mm_set1_ps(e.farSlopeX), uj), _mm_set1_ps(e.farX)));
        _mm_store_ps(nearX + j, _mm_add_ps(_mm_mul_ps(_mm_set1_ps(e.nearSlopeX), uj), _mm_set1_ps(e.nearX)));
        _mm_store_ps(farZ + j, _mm_add_ps(_mm_mul_ps(_mm_set1_ps(e.farSlopeZ), uj), _mm_set1_ps(e.farZ)));
        _mm_store_ps(nearZ + j, _mm_add_ps(_mm_mul_ps(_mm_set1_ps(e.nearSlopeZ), uj), _mm_set1_ps(e.nearZ)));
        _mm_store_ps(farW + j, _mm_add_ps(_mm_mul_ps(_mm_set1_ps(e.farSlopeW), uj), _mm_set1_ps(e.farW)));
        _mm_store_ps(nearW + j, _mm_add_ps(_mm_mul_ps(_mm_set1_ps(e.nearSlopeW), uj), _mm_set1_ps(e.nearW)));
    }

    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 offsetXs = _mm_set1_ps(offsetX), offsetZs = _mm_set1_ps(offsetZ);
    const __m128 texelsPerUnit = _mm_set1_ps(1556.48f);
    const __m128 scale = _mm_set1_ps(heightScale), base = _mm_set1_ps(baseHeight);
    const __m128d nineTenths = _mm_set1_pd(0.9);
    const int16_t* coarseQuads = mapQuads_[0];
    const int16_t* fineQuads = mapQuads_[1];

    // Writes row r of the grid from its slot, with the rows above and below for the
    // normals of an interior row.
    auto emitRow = [&](int32_t r, bool interior) {
        EmitRow(rowOf(r % 3, 0), rowOf(r % 3, 1), rowOf(r % 3, 2), interior ? rowOf((r + 2) % 3, 0) : nullptr,
                rowOf((r + 1) % 3, 0), stride, n, vertexColor, reinterpret_cast<float*>(out + r * n));
    };

    const float dv = 1.0f / static_cast<float>(rows - 1);
    float v = 0.0f;
    for (int32_t i = 0; i < rows; ++i) {
        const float nearWeight = 1.0f - v;
        const __m128 vs = _mm_set1_ps(v), ws = _mm_set1_ps(nearWeight);
        float* xs = rowOf(i % 3, 0);
        float* ys = rowOf(i % 3, 1);
        float* zs = rowOf(i % 3, 2);
        for (int32_t j = 0; j < padded; j += 4) {
            const __m128 X = _mm_add_ps(_mm_mul_ps(_mm_load_ps(farX + j), vs), _mm_mul_ps(_mm_load_ps(nearX + j), ws));
            const __m128 Z = _mm_add_ps(_mm_mul_ps(_mm_load_ps(farZ + j), vs), _mm_mul_ps(_mm_load_ps(nearZ + j), ws));
            const __m128 W = _mm_add_ps(_mm_mul_ps(_mm_load_ps(farW + j), vs), _mm_mul_ps(_mm_load_ps(nearW + j), ws));
            const __m128 reciprocal = _mm_div_ps(one, W);
            const __m128 x = _mm_mul_ps(X, reciprocal);
            const __m128 z = _mm_mul_ps(Z, reciprocal);
            _mm_store_ps(xs + j, x);
            _mm_store_ps(zs + j, z);

            // The height query: cvtps2dq rounds to nearest even like cvtss2si and gives
            // the same 0x80000000 out of range.
            const __m128i ix = _mm_cvtps_epi32(_mm_mul_ps(_mm_add_ps(x, offsetXs), texelsPerUnit));
            const __m128i iz = _mm_cvtps_epi32(_mm_mul_ps(_mm_add_ps(z, offsetZs), texelsPerUnit));
            const __m128i sum = _mm_add_epi32(LookupFour(coarseQuads, ix, iz),
                                              LookupFour(fineQuads, _mm_slli_epi32(ix, 4), _mm_slli_epi32(iz, 4)));
            // sum × 0.9 in double, then to single, as the scalar code's double constant does.
            const __m128 scaledLow = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtepi32_pd(sum), nineTenths));
            const __m128 scaledHigh = _mm_cvtpd_ps(
                _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(sum, _MM_SHUFFLE(3, 2, 3, 2))), nineTenths));
            const __m128 scaled = _mm_movelh_ps(scaledLow, scaledHigh);
            _mm_store_ps(ys + j, _mm_add_ps(_mm_mul_ps(scaled, scale), base));
        }
        if (i >= 1) emitRow(i - 1, i - 1 >= 1);
        v = v + dv;
    }
    emitRow(rows - 1, false);
}

#endif  // VELMARIS_OCEAN_SSE
