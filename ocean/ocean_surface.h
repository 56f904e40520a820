// The animated sea of one display unit: a height field synthesised from animated value
// noise, and the grid that is projected from the camera onto it every frame.
//
// Everything here but DrawSurface and ApplyWaterMaterial is platform-free and works on
// memory the surface owns; the buffers come from a BufferFactory (Direct3D in the
// program, plain memory in benchmarks and tests). The wave synthesis is 32-bit integer
// fixed point and gives the same bits on every platform: every named float is rounded to
// single precision at the point where it is named.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "graphics/d3dx_math.h"
#include "ocean/buffer_handles.h"

// One grid vertex, flexible vertex format D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE.
struct OceanVertex {
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    uint32_t diffuse;  // ARGB
};
static_assert(sizeof(OceanVertex) == 28, "OceanVertex is the 28-byte vertex of FVF 0x52");

constexpr uint32_t kOceanVertexFvf = 0x52;

// The system millisecond clock (timeGetTime in the program); injected so tests drive time.
using MillisecondClock = std::function<uint32_t()>;

// The smoothed noise-time step of the last animation step of any surface in the process.
extern float smoothedStep;

// The next smoothed step after `elapsedMs` milliseconds: the newest frame time enters
// with a weight of 1 %.
float SmoothNoiseStep(float previous, uint32_t elapsedMs, float animationSpeed);

struct OceanGridSize {
    int32_t columns;
    int32_t rows;
};

// columns = 32 + 16 * clamp(quality - 1, 0, 8), rows = 2 * columns.
OceanGridSize OceanGridSizeForQuality(int32_t quality);

// 1 / ((160 - wind) * 20) in single precision. A wind of 160 or more, which would make the
// divisor zero or negative, gets the scale of the strongest wind the dialog sets (101).
float HeightScaleForWind(int32_t wind);

// Which code does the per-frame work. Both give the same bits in every table and every
// float of the vertex buffer; the scalar one is the reference the tests and the
// benchmark hold the vector one to.
enum class OceanKernels : uint8_t {
    Scalar,
    Sse2,  // SSE2 only: every processor the 32-bit build runs on has it
};

// Sse2 where the build has SSE2 (both Windows builds, x86-64), Scalar elsewhere.
OceanKernels DefaultOceanKernels();

// Approximate 1/sqrt(s) for s >= 0: one refinement of a bit-level guess.
// FastInvSqrt(1) = 1, FastInvSqrt(4) = 0.5; FastInvSqrt(0) is large but finite.
float FastInvSqrt(float s);

class OceanSurface {
public:
    static constexpr int kFrames = 256;       // noise frames
    static constexpr int kTile = 16;          // frame and octave tile side
    static constexpr int kOctaveSlots = 8;    // octaves in use
    static constexpr int kMapSize = 128;      // packed map side
    static constexpr int kPackedMaps = 2;     // octaves 0-3 and 4-7

    // A grid of columns x rows vertices (at least 2 x 2, at most 65,536 vertices, which
    // 16-bit indices reach); std::invalid_argument otherwise, std::bad_alloc when memory
    // runs out. Buffers that cannot be created leave the surface without them: it then
    // still animates and answers height queries, but nothing is uploaded or drawn.
    OceanSurface(int32_t columns, int32_t rows, int32_t wind, BufferFactory& buffers,
                 MillisecondClock clock);
    OceanSurface(const OceanSurface&) = delete;
    OceanSurface& operator=(const OceanSurface&) = delete;
    ~OceanSurface();

    // --- Wave synthesis ---

    // Fills noiseFrames from the process-wide generator (crt::rand). Run by the constructor.
    void InitNoise();
    // Advances time by the clock and rebuilds the octave tiles and the packed maps.
    // Until noiseTime reaches ExactNoiseSpan each octave reads noiseTime x its rate in
    // single precision, as always; from then on each octave keeps its own time modulo
    // the 256 noise frames in double precision, so the waves never slow or freeze.
    void AnimateNoise();
    static constexpr float ExactNoiseSpan = 8192.0f;  // noise frames: 68 minutes at 2 a second
    // Height of the water at world (x, z) from the maps of the last AnimateNoise.
    float SampleHeight(float x, float z) const;

    // --- Scrolling ---

    // The maps repeat every 2^19 texel units of a sample coordinate: this many world units.
    static constexpr double PatternPeriod = 524288.0 / static_cast<double>(1556.48f);
    // Moves the pattern by `step` along z (the scene's 0.15 a frame). Once offsetZ passes
    // 65,536, where a float sum no longer adds 0.15 evenly, whole periods are taken off
    // it, and from then on every time it passes one period: no height changes, and the
    // sample coordinate never leaves 32 bits. scrollPeriods counts what was taken off.
    void ScrollAlongZ(float step);
    static constexpr float ExactScrollSpan = 65536.0f;
    uint64_t scrollPeriods = 0;

    // Puts the sea's clocks where a long run leaves them after `framesRun` frames of noise
    // time and `scroll` units of scrolling (exactly, where a run's float sums would have
    // rounded on the way), so that tools and tests can look at any running time without
    // running up to it. The maps follow at the next AnimateNoise.
    void StartLate(double framesRun, double scroll);

    // --- Grid ---

    // The per-frame update for a camera's view and projection: AnimateNoise, then, if the
    // camera sees any of the water, the grid positions and normals and one upload of the
    // whole vertex array.
    void UpdateSurface(const D3DXMATRIX& view, const D3DXMATRIX& projection);

    // The matrix taking grid coordinates (u, v, z, 1) onto the screen rectangle that
    // bounds the visible part of the slab baseHeight +- 3, back in world space; the
    // rectangle reaches a little past an upright side of the screen that it meets (the
    // inner side of a half of a spanned picture). False when none of the slab is visible
    // (or view x projection cannot be inverted).
    bool ComputeProjectorRange(const D3DXMATRIX& view, const D3DXMATRIX& projection,
                               D3DXMATRIX* range) const;
    // The homogeneous point where the projector ray through (u, v) meets y = 0.
    static D3DXVECTOR4 IntersectGridRay(const D3DXMATRIX& range, float u, float v);
    // Normals of the interior vertices of `vertices` from their neighbours; the border
    // keeps (0, 1, 0).
    void ComputeNormals();

    // World matrix of an object floating at the origin: height, pitch and roll from four
    // samples a along x and b along z (neither may be 0).
    void ComputeFloatingMatrix(float a, float b, D3DXMATRIX& out) const;

    // Releases the default-pool vertex buffer before the device is reset; the surface is
    // not updated or drawn afterwards (the scene makes a new one).
    void ReleaseVertexBuffer();

#ifdef _WIN32
    // Binds the buffers to currentDevice and draws the grid; true. (win_ocean_surface.cpp)
    bool DrawSurface();
    // Sets the water's material on currentDevice. (win_ocean_surface.cpp)
    void ApplyWaterMaterial();
#endif

    // Scalar or Sse2 (the default where the build has SSE2); tests and the benchmark
    // switch it to compare the two.
    OceanKernels kernels = DefaultOceanKernels();

    uint32_t vertexCount() const { return static_cast<uint32_t>(columns) * static_cast<uint32_t>(rows); }
    uint32_t triangleCount() const { return 2u * static_cast<uint32_t>(columns - 1) * static_cast<uint32_t>(rows - 1); }

    // The scene moves the pattern through offsetZ.
    float offsetX = 0.0f;
    float offsetZ = 0.0f;
    float baseHeight = 0.0f;
    float gridExtentV = 1.0f;
    uint32_t vertexColor = 0xE0C0FFAAu;
    float animationSpeed = 2.0f;
    // The grid when there is no buffer to take it (none was made, or its lock failed),
    // and the creation contents. With a buffer, each update writes the grid once,
    // straight into the locked buffer, and leaves this array as it was.
    std::unique_ptr<OceanVertex[]> vertices;
    int32_t columns = 0;
    int32_t rows = 0;
    float noiseTime = 0.0f;  // noise frames so far; past ExactNoiseSpan only a rounded record
    uint32_t lastTickMs = 0;
    int32_t octaveCount = 0;
    int32_t noiseFrames[kFrames][kTile][kTile];
    int32_t octaveNoise[kOctaveSlots][kTile][kTile] = {};
    // Zero until the first AnimateNoise: flat water at baseHeight, never garbage.
    int32_t packedNoise[kPackedMaps][kMapSize][kMapSize] = {};
    float octaveAmplitude[kOctaveSlots] = {};
    D3DXVECTOR4 gridCorners[4] = {};
    VertexBufferHandle vertexBuffer;
    IndexBufferHandle indexBuffer;
    float heightScale = 0.0f;

private:
    // The grid's two edges in X, Z and W as start + u * slope (Y is not needed).
    struct GridEdges {
        float nearX, nearZ, nearW, nearSlopeX, nearSlopeZ, nearSlopeW;
        float farX, farZ, farW, farSlopeX, farSlopeZ, farSlopeW;
    };

    void BlendOctaves(int32_t octave, const int32_t* f0, const int32_t* f1, const int32_t* f2,
                      int32_t w0, int32_t w1, int32_t w2);
    void PackMaps();
    void FillGrid(const D3DXMATRIX& range, OceanVertex* out);
    void FillGridScalar(const GridEdges& edges, OceanVertex* out);
    static void ComputeRowNormals(OceanVertex* grid, int32_t columns, int32_t row);
    void UploadVertices(const D3DXMATRIX& range);
    void BuildIndexBuffer(BufferFactory& buffers);
    // The SSE2 kernels (ocean_sse2.cpp); called only when the build has SSE2.
    void BlendOctavesSse2(int32_t octave, const int32_t* f0, const int32_t* f1,
                          const int32_t* f2, int32_t w0, int32_t w1, int32_t w2);
    void PackMapsSse2();
    void FillGridSse2(const GridEdges& edges, OceanVertex* out);
    void RepackMapsSse2();

    MillisecondClock clock_;
    // Past ExactNoiseSpan: each octave's time in noise frames, modulo 256.
    bool octaveClocks_ = false;
    double octaveTime_[kOctaveSlots] = {};
    double noiseTotal_ = 0.0;
    std::unique_ptr<float[]> uSteps_;  // u of each column, and on past the last one
    std::unique_ptr<float[]> rowX_;    // scratch of the scalar fill: one row of x and z
    std::unique_ptr<float[]> rowZ_;
    int32_t paddedColumns_ = 0;        // columns rounded up to a multiple of 4
    // Scratch of the vector grid fill: the edges' values per column and three rolling
    // rows of x, y and z.
    std::unique_ptr<float[]> gridScratch_;
    // The packed maps as 16-bit quads for the vector grid fill, rebuilt from packedNoise
    // by every fill: entry (y, x) holds texels (y, x), (y, x + 1), (y + 1, x) and
    // (y + 1, x + 1), wrapped, so one 8-byte load gives a whole bilinear look-up.
    int16_t mapQuads_[kPackedMaps][kMapSize * kMapSize * 4];
    int16_t mapRows16_[kMapSize][kMapSize + 8];  // one map in 16 bits, column 0 repeated at 128
};

// The floating matrix from the four raw heights fore (0, b), aft (0, -b), right (a, 0)
// and left (-a, 0): roll, then pitch, then lifted to 0.7 x the fore-aft mean less 10.
void FloatingMatrixFromHeights(float fore, float aft, float right, float left, float a, float b,
                               D3DXMATRIX& out);

// A new surface for the water quality and wind of the settings, on the given buffers.
std::unique_ptr<OceanSurface> CreateOceanSurface(int32_t quality, int32_t wind,
                                                 BufferFactory& buffers, MillisecondClock clock);

