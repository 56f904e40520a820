// The projected grid: creation, the per-frame update, visible range, normals, and the
// height query the grid and the floating objects read.
#include "ocean/ocean_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "ocean/noise_math.h"

using ocean_detail::NearestInt32;

OceanGridSize OceanGridSizeForQuality(int32_t quality) {
    // Clamp before subtracting: quality - 1 overflows for INT32_MIN.
    int32_t steps = 0;
    if (quality > 9) steps = 8;
    else if (quality > 1) steps = quality - 1;
    const int32_t columns = 32 + 16 * steps;
    return OceanGridSize{columns, 2 * columns};
}

float FastInvSqrt(float s) {
    uint32_t bits;
    std::memcpy(&bits, &s, sizeof bits);
    const uint32_t guessBits = (0xBE800000u - bits) >> 1;
    float y;
    std::memcpy(&y, &guessBits, sizeof y);
    return y * (1.47f - 0.47f * s * y * y);
}

OceanSurface::OceanSurface(int32_t columns_, int32_t rows_, int32_t wind, BufferFactory& buffers,
                           MillisecondClock clock)
    : clock_(std::move(clock)) {
    if (columns_ < 2 || rows_ < 2 || int64_t{columns_} * rows_ > 65536) {
        throw std::invalid_argument("ocean grid must be 2x2 to 65,536 vertices");
    }
    columns = columns_;
    rows = rows_;
    heightScale = HeightScaleForWind(wind);
    lastTickMs = clock_ ? clock_() : 0;

    const uint32_t count = vertexCount();
    vertexBuffer.Reset(buffers.CreateVertexBuffer(count * sizeof(OceanVertex), kOceanVertexFvf, true),
                       count, sizeof(OceanVertex));

    // Positions stay zero until the first update that sees the water.
    vertices.reset(new OceanVertex[count]());
    for (uint32_t k = 0; k < count; ++k) {
        vertices[k].normal = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        vertices[k].diffuse = vertexColor;
    }
    if (uint8_t* data = vertexBuffer.Lock(0, 0, kLockDiscard)) {
        std::memcpy(data, vertices.get(), count * sizeof(OceanVertex));
        vertexBuffer.Unlock();
    } else {
        vertexBuffer.Clear();  // see UploadVertices
    }

    // The u of every column, accumulated as the grid walk does (the vector fill's last
    // group of four runs on past the last column), and one row of x and z.
    paddedColumns_ = (columns + 3) & ~3;
    uSteps_.reset(new float[paddedColumns_]);
    rowX_.reset(new float[columns]);
    rowZ_.reset(new float[columns]);
    const float du = 1.0f / static_cast<float>(columns - 1);
    float u = 0.0f;
    for (int32_t j = 0; j < paddedColumns_; ++j) {
        uSteps_[j] = u;
        u = u + du;
    }
    // Per column six edge values, then three rows of x, y and z with four floats before
    // and eight after each, and room to align the whole to 16 bytes; zero, so that the
    // padding the vector fill reads past the edges is never garbage.
    gridScratch_.reset(new float[6 * paddedColumns_ + 9 * (paddedColumns_ + 12) + 4]());

    InitNoise();
    BuildIndexBuffer(buffers);
}

OceanSurface::~OceanSurface() = default;

void OceanSurface::BuildIndexBuffer(BufferFactory& buffers) {
    const uint32_t cells = static_cast<uint32_t>(columns - 1) * static_cast<uint32_t>(rows - 1);
    indexBuffer.Reset(buffers.CreateIndexBuffer(6 * cells * sizeof(uint16_t), false), 2 * cells);
    uint8_t* data = indexBuffer.Lock(0);
    if (!data) {
        // Its contents are unknown: drawn through, they would pick vertices at random.
        indexBuffer.Clear();
        return;
    }
    uint16_t* out = reinterpret_cast<uint16_t*>(data);
    for (int32_t i = 0; i + 1 < rows; ++i) {
        for (int32_t j = 0; j + 1 < columns; ++j) {
            const uint16_t a = static_cast<uint16_t>(i * columns + j);
            const uint16_t b = static_cast<uint16_t>(a + columns);
            *out++ = a;
            *out++ = static_cast<uint16_t>(a + 1);
            *out++ = b;
            *out++ = b;
            *out++ = static_cast<uint16_t>(a + 1);
            *out++ = static_cast<uint16_t>(b + 1);
        }
    }
    indexBuffer.Unlock();
}

namespace {

// Bilinear look-up in a packed map at 20.12 fixed-point texel coordinates; the masks wrap
// negative coordinates in two's complement.
inline int32_t Lookup(const int32_t (*map)[OceanSurface::kMapSize], int32_t a, int32_t b) {
    const int32_t x0 = (a >> 12) & 127;
    const int32_t x1 = (x0 + 1) & 127;
    const int32_t fx = a & 4095;
    const int32_t y0 = (b >> 12) & 127;
    const int32_t y1 = (y0 + 1) & 127;
    const int32_t fy = b & 4095;
    const int32_t top = (map[y0][x0] * (4096 - fx) + map[y0][x1] * fx) >> 12;
    const int32_t bottom = (map[y1][x0] * (4096 - fx) + map[y1][x1] * fx) >> 12;
    return (top * (4096 - fy) + bottom * fy) >> 12;
}

inline int32_t TimesSixteen(int32_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) << 4);
}

}  // namespace

#if defined(__GNUC__)
#define OCEAN_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define OCEAN_ALWAYS_INLINE inline
#endif

namespace {

OCEAN_ALWAYS_INLINE float Sample(const OceanSurface& s, float x, float z) {
    // 4096 * 0.38: map texels with a 12-bit fraction, 0.38 texels per world unit.
    const float sx = (x + s.offsetX) * 1556.48f;
    const float sz = (z + s.offsetZ) * 1556.48f;
    const int32_t ix = NearestInt32(sx);
    const int32_t iz = NearestInt32(sz);
    // The second map holds octaves 4-7 and is read at 16 times the coordinate.
    const int32_t sum = Lookup(s.packedNoise[0], ix, iz) +
                        Lookup(s.packedNoise[1], TimesSixteen(ix), TimesSixteen(iz));
    const float scaled = static_cast<float>(sum * 0.9);
    return scaled * s.heightScale + s.baseHeight;
}

}  // namespace

float OceanSurface::SampleHeight(float x, float z) const { return Sample(*this, x, z); }

namespace {

// How far the grid reaches past an upright side of the screen, in clip units: a few
// pixels on any monitor, far beyond the rounding of the range (a few 1e-5).
constexpr float kUprightSideMargin = 0.01f;

// Whether the side x = sign (-1 or +1) of view x projection stands upright in the world:
// its plane, w - sign * x >= 0 in clip space, has no y in its normal. A half of a
// spanned picture has its inner side so (the plane holds the vertical through the eye).
bool SideIsUpright(const D3DXMATRIX& viewProjection, float sign) {
    const D3DXMATRIX& m = viewProjection;
    const float a = m._14 - sign * m._11;
    const float b = m._24 - sign * m._21;
    const float c = m._34 - sign * m._31;
    return std::fabs(b) <= 1e-6f * std::sqrt(a * a + b * b + c * c);
}

// The slab's points reach past a side of the screen, after they are moved onto y = 0,
// only as far as that side's plane leans. An upright side gets nothing, so the grid
// would end on it to within rounding, and Direct3D puts the centres of the first
// column's pixels exactly on the left side: whether the water covers them would depend
// on the last bit. The grid reaches past such a side instead. Leaning sides (a whole
// picture's, whenever the camera looks up or down) keep what the slab gives them.
void ReachPastUprightSides(const D3DXMATRIX& viewProjection, float& xMin, float& xMax) {
    if (xMin < -1.0f + kUprightSideMargin && SideIsUpright(viewProjection, -1.0f))
        xMin = std::min(xMin, -1.0f - kUprightSideMargin);
    if (xMax > 1.0f - kUprightSideMargin && SideIsUpright(viewProjection, 1.0f))
        xMax = std::max(xMax, 1.0f + kUprightSideMargin);
}

}  // namespace

void OceanSurface::UpdateSurface(const D3DXMATRIX& view, const D3DXMATRIX& projection) {
    AnimateNoise();  // even when nothing is visible: time must go on
    D3DXMATRIX range;
    if (!ComputeProjectorRange(view, projection, &range)) return;
    UploadVertices(range);
}

bool OceanSurface::ComputeProjectorRange(const D3DXMATRIX& view, const D3DXMATRIX& projection,
                                         D3DXMATRIX* range) const {
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    const D3DXVECTOR3 upperPoint(0.0f, baseHeight + 3.0f, 0.0f);
    const D3DXVECTOR3 lowerPoint(0.0f, baseHeight - 3.0f, 0.0f);
    D3DXPLANE upper, lower;
    D3DXPlaneFromPointNormal(&upper, &upperPoint, &up);
    D3DXPlaneFromPointNormal(&lower, &lowerPoint, &up);

    D3DXMATRIX viewProjection, inverse;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    if (!D3DXMatrixInverse(&inverse, nullptr, &viewProjection)) return false;

    // The view volume's corners in world space.
    D3DXVECTOR3 corner[8];
    for (int k = 0; k < 8; ++k) {
        const D3DXVECTOR3 c((k & 1) ? 1.0f : -1.0f, (k & 2) ? 1.0f : -1.0f, (k & 4) ? 1.0f : -1.0f);
        D3DXVec3TransformCoord(&corner[k], &c, &inverse);
    }

    // Where the volume's edges cross the slab's planes, and its corners inside the slab.
    static const int kEdges[12][2] = {{0, 1}, {0, 2}, {2, 3}, {1, 3}, {0, 4}, {2, 6},
                                      {3, 7}, {1, 5}, {4, 6}, {4, 5}, {5, 7}, {6, 7}};
    D3DXVECTOR3 points[12 * 2 + 8];
    int count = 0;
    for (const auto& edge : kEdges) {
        const D3DXVECTOR3& a = corner[edge[0]];
        const D3DXVECTOR3& b = corner[edge[1]];
        // A NaN ratio compares false: it adds nothing, like zero or positive ones.
        if (D3DXPlaneDotCoord(&upper, &a) / D3DXPlaneDotCoord(&upper, &b) < 0.0f) {
            if (D3DXPlaneIntersectLine(&points[count], &upper, &a, &b)) ++count;
        }
        if (D3DXPlaneDotCoord(&lower, &a) / D3DXPlaneDotCoord(&lower, &b) < 0.0f) {
            if (D3DXPlaneIntersectLine(&points[count], &lower, &a, &b)) ++count;
        }
    }
    for (const D3DXVECTOR3& c : corner) {
        if (D3DXPlaneDotCoord(&upper, &c) / D3DXPlaneDotCoord(&lower, &c) < 0.0f) points[count++] = c;
    }
    if (count == 0) return false;

    // Onto the plane y = 0 (through the origin, whatever baseHeight is), then to the screen.
    float xMin = 0.0f, xMax = 0.0f, yMin = 0.0f, yMax = 0.0f;
    for (int k = 0; k < count; ++k) {
        D3DXVECTOR3 p = points[k];
        const float along = D3DXVec3Dot(&p, &up);
        p = p - up * along;
        D3DXVec3TransformCoord(&p, &p, &view);
        D3DXVec3TransformCoord(&p, &p, &projection);
        if (k == 0) {
            xMin = xMax = p.x;
            yMin = yMax = p.y;
        } else {
            if (p.x < xMin) xMin = p.x;
            if (p.x > xMax) xMax = p.x;
            if (p.y < yMin) yMin = p.y;
            if (p.y > yMax) yMax = p.y;
        }
    }
    ReachPastUprightSides(viewProjection, xMin, xMax);

    const D3DXMATRIX rect(xMax - xMin, 0.0f, 0.0f, xMin,
                          0.0f, yMax - yMin, 0.0f, yMin,
                          0.0f, 0.0f, 1.0f, 0.0f,
                          0.0f, 0.0f, 0.0f, 1.0f);
    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &rect);
    D3DXMatrixMultiply(range, &transposed, &inverse);
    return true;
}

D3DXVECTOR4 OceanSurface::IntersectGridRay(const D3DXMATRIX& range, float u, float v) {
    const D3DXVECTOR4 nearPoint(u, v, -1.0f, 1.0f);
    const D3DXVECTOR4 farPoint(u, v, 1.0f, 1.0f);
    D3DXVECTOR4 o, e;
    D3DXVec4Transform(&o, &nearPoint, &range);
    D3DXVec4Transform(&e, &farPoint, &range);
    const D3DXVECTOR4 d = e - o;
    const float t = -o.y / d.y;
    return D3DXVECTOR4(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z, o.w + t * d.w);
}

OceanKernels DefaultOceanKernels() {
#ifdef VELMARIS_OCEAN_SSE
    return OceanKernels::Sse2;
#else
    return OceanKernels::Scalar;
#endif
}

void OceanSurface::FillGrid(const D3DXMATRIX& range, OceanVertex* out) {
    const D3DXVECTOR4 c00 = IntersectGridRay(range, 0.0f, 0.0f);
    const D3DXVECTOR4 c10 = IntersectGridRay(range, 1.0f, 0.0f);
    const D3DXVECTOR4 c01 = IntersectGridRay(range, 0.0f, gridExtentV);
    const D3DXVECTOR4 c11 = IntersectGridRay(range, 1.0f, gridExtentV);
    gridCorners[0] = c00;
    gridCorners[1] = c10;
    gridCorners[2] = c01;
    gridCorners[3] = c11;
    const GridEdges edges = {c00.x, c00.z, c00.w, c10.x - c00.x, c10.z - c00.z, c10.w - c00.w,
                             c01.x, c01.z, c01.w, c11.x - c01.x, c11.z - c01.z, c11.w - c01.w};
#ifdef VELMARIS_OCEAN_SSE
    if (kernels == OceanKernels::Sse2) {
        FillGridSse2(edges, out);
        return;
    }
#endif
    FillGridScalar(edges, out);
}

void OceanSurface::FillGridScalar(const GridEdges& e, OceanVertex* out) {
    const float dv = 1.0f / static_cast<float>(rows - 1);
    const float* u = uSteps_.get();
    float* xs = rowX_.get();
    float* zs = rowZ_.get();
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);

    float v = 0.0f;
    for (int32_t i = 0; i < rows; ++i) {
        // Positions first (a loop the compiler vectorises), then the heights, whose
        // look-ups do not depend on each other and overlap.
        const float nearWeight = 1.0f - v;
        for (int32_t j = 0; j < columns; ++j) {
            const float X = (e.farSlopeX * u[j] + e.farX) * v + (e.nearSlopeX * u[j] + e.nearX) * nearWeight;
            const float Z = (e.farSlopeZ * u[j] + e.farZ) * v + (e.nearSlopeZ * u[j] + e.nearZ) * nearWeight;
            const float W = (e.farSlopeW * u[j] + e.farW) * v + (e.nearSlopeW * u[j] + e.nearW) * nearWeight;
            const float reciprocal = 1.0f / W;
            xs[j] = X * reciprocal;
            zs[j] = Z * reciprocal;
        }
        // The whole vertex: what `out` held before is not kept (a discarded buffer).
        OceanVertex* row = out + i * columns;
        for (int32_t j = 0; j < columns; ++j) {
            row[j].position = D3DXVECTOR3(xs[j], Sample(*this, xs[j], zs[j]), zs[j]);
            row[j].normal = up;
            row[j].diffuse = vertexColor;
        }
        // The row above now has both neighbours: its normals, while the three rows are
        // still in the cache. The values are those of a pass over the finished grid.
        if (i >= 2) ComputeRowNormals(out, columns, i - 1);
        v = v + dv;
    }
}

void OceanSurface::ComputeNormals() {
    for (int32_t i = 1; i + 1 < rows; ++i) ComputeRowNormals(vertices.get(), columns, i);
}

void OceanSurface::ComputeRowNormals(OceanVertex* grid, int32_t n, int32_t i) {
    if (n < 3) return;  // no interior column
    OceanVertex* row = grid + i * n;
    const OceanVertex* above = row - n;
    const OceanVertex* below = row + n;
    // The x and z steps along a row are nearly constant: one difference per row.
    const float dx = row[2].position.x - row[0].position.x;
    const float dz = row[2].position.z - row[0].position.z;
    for (int32_t j = 1; j + 1 < n; ++j) {
        const float ry = row[j + 1].position.y - row[j - 1].position.y;
        const float cx = below[j].position.x - above[j].position.x;
        const float cy = below[j].position.y - above[j].position.y;
        const float cz = below[j].position.z - above[j].position.z;
        const float nx = ry * cz - dz * cy;
        const float ny = dz * cx - dx * cz;
        const float nz = dx * cy - ry * cx;
        const float scale = FastInvSqrt(nx * nx + ny * ny + nz * nz);
        row[j].normal = D3DXVECTOR3(nx * scale, ny * scale, nz * scale);
    }
}

void OceanSurface::UploadVertices(const D3DXMATRIX& range) {
    // Every frame rewrites the whole dynamic buffer, so its old contents are given up;
    // under Wine a plain lock of it every frame made the process grow without end.
    // The grid is written once, in its final layout, straight into the locked buffer;
    // without a buffer it goes to `vertices`.
    uint8_t* data = vertexBuffer.Lock(0, 0, kLockDiscard);
    if (!data && !vertexBuffer.empty()) {
        // A buffer that refuses its lock is given up: the water is absent until the
        // next restore makes a new one, and no failing lock is repeated every frame.
        vertexBuffer.Clear();
    }
    FillGrid(range, data ? reinterpret_cast<OceanVertex*>(data) : vertices.get());
    if (data) vertexBuffer.Unlock();
}

void FloatingMatrixFromHeights(float fore, float aft, float right, float left, float a, float b,
                               D3DXMATRIX& out) {
    const float hF = 0.7f * fore;
    const float hB = 0.7f * aft;
    const float hR = 0.7f * right;
    const float hL = 0.7f * left;
    const float centre = (hB + hF) * 0.5f;
    const float pitch = -0.7f * (hF - centre) / b;
    D3DXMatrixRotationX(&out, pitch);
    const float roll = 0.7f * ((hR - hL) * 0.5f / a);
    D3DXMATRIX rz;
    D3DXMatrixRotationZ(&rz, roll);
    D3DXMatrixMultiply(&out, &rz, &out);  // roll first, then pitch
    out._41 = 0.0f;
    out._42 = centre - 10.0f;
}

void OceanSurface::ComputeFloatingMatrix(float a, float b, D3DXMATRIX& out) const {
    // Sampled in this order: fore, aft, right, left.
    const float fore = SampleHeight(0.0f, b);
    const float aft = SampleHeight(0.0f, -b);
    const float right = SampleHeight(a, 0.0f);
    const float left = SampleHeight(-a, 0.0f);
    FloatingMatrixFromHeights(fore, aft, right, left, a, b, out);
}

void OceanSurface::ReleaseVertexBuffer() { vertexBuffer.Clear(); }

void OceanSurface::ScrollAlongZ(float step) {
    offsetZ = offsetZ + step;
    const float limit = scrollPeriods > 0 ? static_cast<float>(PatternPeriod) : ExactScrollSpan;
    if (!(offsetZ >= limit)) return;
    const double whole = std::floor(static_cast<double>(offsetZ) / PatternPeriod);
    offsetZ = static_cast<float>(static_cast<double>(offsetZ) - whole * PatternPeriod);
    scrollPeriods += static_cast<uint64_t>(whole);
}

std::unique_ptr<OceanSurface> CreateOceanSurface(int32_t quality, int32_t wind,
                                                 BufferFactory& buffers, MillisecondClock clock) {
    const OceanGridSize size = OceanGridSizeForQuality(quality);
    return std::make_unique<OceanSurface>(size.columns, size.rows, wind, buffers, std::move(clock));
}
