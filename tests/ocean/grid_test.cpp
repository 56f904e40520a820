// The projected grid: sizes, triangulation, buffers, update and normals.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "ocean/scene_context.h"
#include "ocean_test_util.h"

namespace {

// Holds the two matrices separately because UpdateSurface and ComputeProjectorRange take them as
// separate arguments. A test that needs the combined transform multiplies them itself.
struct Camera {
    D3DXMATRIX view, projection;
};

// Right-handed matrices with a 60 degree vertical field of view, 4:3 aspect and depth from 1 to
// 2000. The vectors come in by value so that their addresses can go to D3DX. The up vector must
// not be parallel to the line of sight, or the view has no sideways axis; a camera looking
// straight up therefore has to pass its own.
Camera LookAt(D3DXVECTOR3 eye, D3DXVECTOR3 at, D3DXVECTOR3 up = {0, 1, 0}) {
    Camera c;
    D3DXMatrixLookAtRH(&c.view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovRH(&c.projection, 1.0471976f, 4.0f / 3.0f, 1.0f, 2000.0f);
    return c;
}

// The camera's start position over the yacht.
Camera Usual() { return LookAt({0, 30, 90}, {0, 20, 0}); }

// The grid is stored row by row, so with 32 columns row 2, column 5 is element 2 * 32 + 5 = 69.
// Nothing checks the range, and the reference points into the vector passed in, which must outlive
// it.
const OceanVertex& At(const std::vector<OceanVertex>& grid, const OceanSurface& s, int i, int j) {
    return grid[i * s.columns + j];
}

// Inside the range the column count is 16 * (quality + 1), so quality 4 gives 80. Below 1 the size
// stays that of 1 and above 9 that of 9; the two integer extremes show that the clamping comes
// before any arithmetic that could overflow.
TEST(GridSize, FromTheQuality) {
    struct Case {
        int32_t quality, columns, triangles;
    };
    const Case cases[] = {
        {INT_MIN, 32, 3906}, {-3, 32, 3906},  {0, 32, 3906},    {1, 32, 3906},
        {2, 48, 8930},       {3, 64, 16002},  {4, 80, 25122},   {5, 96, 36290},
        {6, 112, 49506},     {7, 128, 64770}, {8, 144, 82082},  {9, 160, 101442},
        {10, 160, 101442},   {INT_MAX, 160, 101442},
    };
    for (const Case& c : cases) {
        const OceanGridSize size = OceanGridSizeForQuality(c.quality);
        EXPECT_EQ(size.columns, c.columns) << c.quality;
        EXPECT_EQ(size.rows, 2 * c.columns) << c.quality;
        // Two triangles per cell, with one cell fewer than vertices in both directions: 32 by 64
        // vertices give 2 * 31 * 63 = 3906.
        EXPECT_EQ(2 * (size.columns - 1) * (size.rows - 1), c.triangles) << c.quality;
    }
}

// The smallest grid with two cells side by side, so the whole index list can be checked by hand.
// The first cell has corners 0, 1, 3, 4 and becomes 0 1 3 and 3 1 4; the second repeats the
// pattern one column on. The order within a triangle matters as well, since it sets the winding.
TEST(GridConstruction, TriangulatesThreeByTwo) {
    ManualClock clock;
    MemoryBufferFactory buffers;
    OceanSurface s(3, 2, 0, buffers, clock.Bind());
    ASSERT_NE(buffers.lastIndexBuffer, nullptr);
    EXPECT_FALSE(buffers.lastIndexBuffer->index32);
    // Indices are 16 bits wide, hence two bytes for one. The bytes are copied out rather than read
    // through a cast pointer.
    std::vector<uint16_t> indices(buffers.lastIndexBuffer->bytes.size() / 2);
    std::memcpy(indices.data(), buffers.lastIndexBuffer->bytes.data(), indices.size() * 2);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 3, 3, 1, 4, 1, 2, 4, 4, 2, 5}));
    EXPECT_EQ(s.indexBuffer.triangleCount(), 4u);
}

TEST(GridConstruction, LargestGridReachesTheLastVertex) {
    SurfaceFixture fx(9);
    const auto& bytes = fx.buffers.lastIndexBuffer->bytes;
    // Six indices of two bytes for each of the 159 * 319 cells of a grid of 160 by 320 vertices.
    ASSERT_EQ(bytes.size(), 6u * 159 * 319 * 2);
    uint16_t last;
    std::memcpy(&last, bytes.data() + bytes.size() - 2, 2);
    // The far corner is vertex 160 * 320 - 1 = 51199, which still fits a 16-bit index. A larger
    // top quality has to keep the vertex count within 65536.
    EXPECT_EQ(last, 51199);
    EXPECT_EQ(fx.surface->indexBuffer.triangleCount(), 101442u);
    EXPECT_EQ(fx.surface->vertexBuffer.vertexCount(), 51200u);
}

TEST(GridConstruction, RefusesGridsIndicesCannotReach) {
    ManualClock clock;
    MemoryBufferFactory buffers;
    // A single row or column has no cells, zero and negative sizes make no grid, and 300 * 300 =
    // 90000 vertices are more than 16-bit indices can address.
    const OceanGridSize bad[] = {{1, 5}, {5, 1}, {0, 0}, {-4, 8}, {300, 300}};
    for (const OceanGridSize& b : bad) {
        EXPECT_THROW(OceanSurface(b.columns, b.rows, 0, buffers, clock.Bind()), std::invalid_argument)
            << b.columns << "x" << b.rows;
    }
}

TEST(GridConstruction, BufferStartsWithNormalsUpAndTheWaterColour) {
    SurfaceFixture fx(1);
    const MemoryBufferStorage* vb = fx.buffers.lastVertexBuffer;
    ASSERT_NE(vb, nullptr);
    EXPECT_TRUE(vb->dynamic);
    // Position (0x02), normal (0x10) and diffuse colour (0x40) add up to 0x52. Their sizes, 12 +
    // 12 + 4, make the stride of 28 bytes used below.
    EXPECT_EQ(vb->fvf, 0x52u);
    EXPECT_EQ(vb->lastLockFlags, 0x2000u);  // D3DLOCK_DISCARD
    // Quality 1 is 32 columns by 64 rows, 2048 vertices.
    ASSERT_EQ(vb->bytes.size(), 2048u * 28);
    for (size_t k = 0; k < 2048; ++k) {
        OceanVertex v;
        std::memcpy(&v, vb->bytes.data() + k * 28, 28);
        ASSERT_EQ(v.position, D3DXVECTOR3(0, 0, 0)) << k;
        ASSERT_EQ(v.normal, D3DXVECTOR3(0, 1, 0)) << k;
        ASSERT_EQ(v.diffuse, 0xE0C0FFAAu) << k;
    }
}

// Runs once with the scalar kernels and once with the default ones, so both must meet the same
// exact heights. The buffer is filled with 0xFF bytes before the update, which makes stale
// contents differ from anything a correct write leaves there.
TEST(GridUpdate, HeightsAreSampledAndTheWholeBufferIsWrittenUnderOneLock) {
    for (OceanKernels kernels : {OceanKernels::Scalar, DefaultOceanKernels()}) {
        SurfaceFixture fx(2);
        OceanSurface& s = *fx.surface;
        s.kernels = kernels;
        const Camera cam = Usual();
        const int locksBefore = fx.buffers.lastVertexBuffer->lockCount;
        // A discarded buffer may come back holding anything.
        std::memset(fx.buffers.lastVertexBuffer->bytes.data(), 0xFF, fx.buffers.lastVertexBuffer->bytes.size());
        fx.clock.now += 16;
        s.UpdateSurface(cam.view, cam.projection);
        EXPECT_EQ(fx.buffers.lastVertexBuffer->lockCount, locksBefore + 1);
        // D3DLOCK_DISCARD (0x2000) rather than a plain lock: every frame rewrites the
        // whole dynamic buffer, and under Wine a plain lock of it every frame grew the
        // process without end.
        EXPECT_EQ(fx.buffers.lastVertexBuffer->lastLockFlags, 0x2000u);
        ASSERT_EQ(fx.buffers.lastVertexBuffer->bytes.size(), s.vertexCount() * 28u);
        const std::vector<OceanVertex> grid = GridOf(s);
        for (uint32_t k = 0; k < s.vertexCount(); ++k) {
            const D3DXVECTOR3& p = grid[k].position;
            // Compared for exact equality: the update must give the very float SampleHeight
            // returns for the vertex's final x and z, not merely one close to it.
            ASSERT_EQ(p.y, s.SampleHeight(p.x, p.z)) << k;
            ASSERT_EQ(grid[k].diffuse, 0xE0C0FFAAu) << k;
            // Turns the running index back into row and column. With 48 columns, k = 49 is row 1,
            // column 1 and so interior, while k = 95 is row 1, column 47 and lies on the border.
            const uint32_t i = k / s.columns, j = k % s.columns;
            if (i == 0 || j == 0 || i + 1 == uint32_t(s.rows) || j + 1 == uint32_t(s.columns)) {
                ASSERT_EQ(grid[k].normal, D3DXVECTOR3(0, 1, 0)) << k;
            } else {
                ASSERT_NEAR(D3DXVec3Length(&grid[k].normal), 1.0f, 0.01f) << k;
            }
        }
    }
}

TEST(GridUpdate, GridCoversTheWaterInFrontOfTheCamera) {
    SurfaceFixture fx(1);
    OceanSurface& s = *fx.surface;
    const Camera cam = Usual();
    s.UpdateSurface(cam.view, cam.projection);
    // Corners meet the plane y = 0.
    for (const D3DXVECTOR4& c : s.gridCorners) EXPECT_NEAR(c.y / c.w, 0.0f, 1e-3f);
    // Row 0 is the near edge, column 0 the left one (the camera looks along -z).
    const std::vector<OceanVertex> grid = GridOf(s);
    // The corners are enough to pin the orientation. Were rows or columns laid out the other way
    // round, the fixed index order would turn the triangles over.
    const D3DXVECTOR3 nearLeft = At(grid, s, 0, 0).position;
    const D3DXVECTOR3 nearRight = At(grid, s, 0, s.columns - 1).position;
    const D3DXVECTOR3 farLeft = At(grid, s, s.rows - 1, 0).position;
    EXPECT_LT(nearLeft.x, nearRight.x);
    EXPECT_GT(nearLeft.z, farLeft.z);
    // The point the camera looks at through the screen centre lies inside the grid.
    D3DXMATRIX vp, inv;
    // D3DX multiplies row vectors, so view comes before projection. The inverse takes points of
    // projection space back into the world.
    D3DXMatrixMultiply(&vp, &cam.view, &cam.projection);
    ASSERT_TRUE(D3DXMatrixInverse(&inv, nullptr, &vp));
    // Depth 0 and depth 1 at the screen centre are the ends of the central line of sight on the
    // near and far planes. From (0, 30, 90) towards (0, 20, 0) that line drops 10 for every 90 it
    // travels, so it meets the water at z = 90 - 270 = -180.
    D3DXVECTOR3 a(0, 0, 0), b(0, 0, 1), pa, pb, hit;
    D3DXVec3TransformCoord(&pa, &a, &inv);
    D3DXVec3TransformCoord(&pb, &b, &inv);
    const D3DXPLANE water(0, 1, 0, 0);
    ASSERT_TRUE(D3DXPlaneIntersectLine(&hit, &water, &pa, &pb));
    float zMin = 1e30f, zMax = -1e30f;
    for (uint32_t k = 0; k < s.vertexCount(); ++k) {
        zMin = std::fmin(zMin, grid[k].position.z);
        zMax = std::fmax(zMax, grid[k].position.z);
    }
    EXPECT_GT(hit.z, zMin);
    EXPECT_LT(hit.z, zMax);
}

// A first update with the usual camera puts real data in place, so that leaving it alone can be
// told from never having written it. The skyward update must then neither lock the buffer nor
// alter the surface's own vertices, although the clock moves the noise on.
TEST(GridUpdate, CameraSeeingNoWaterChangesNothing) {
    SurfaceFixture fx(1);
    OceanSurface& s = *fx.surface;
    const Camera usual = Usual();
    s.UpdateSurface(usual.view, usual.projection);
    const std::vector<uint8_t> bufferBefore = fx.buffers.lastVertexBuffer->bytes;
    std::vector<OceanVertex> before(s.vertices.get(), s.vertices.get() + s.vertexCount());
    const int locks = fx.buffers.lastVertexBuffer->lockCount;
    const float timeBefore = s.noiseTime;

    // The view runs along +y, so the default up vector would be parallel to it; +z is given
    // instead.
    const Camera skyward = LookAt({0, 1000, 0}, {0, 2000, 0}, {0, 0, 1});
    fx.clock.now += 16;
    s.UpdateSurface(skyward.view, skyward.projection);

    EXPECT_GT(s.noiseTime, timeBefore);  // the noise still advanced
    EXPECT_EQ(fx.buffers.lastVertexBuffer->lockCount, locks);
    EXPECT_EQ(fx.buffers.lastVertexBuffer->bytes, bufferBefore);
    EXPECT_EQ(std::memcmp(before.data(), s.vertices.get(), before.size() * 28), 0);
}

// Two seas given a scene camera's matrices and the same matrices held apart upload the
// same grid; then, for a camera that sees no water, only the noise moves.
TEST(GridUpdate, TheSameMatricesGiveTheSameGrid) {
    // Two separate surfaces of the same quality, neither clock advanced before the first update,
    // so the matrices' storage is the only difference between the two calls.
    SurfaceFixture a(1), b(1);
    const Camera cam = Usual();
    SceneCamera camera;
    camera.viewMatrix = cam.view;
    camera.projectionMatrix = cam.projection;
    a.surface->UpdateSurface(camera.viewMatrix, camera.projectionMatrix);
    b.surface->UpdateSurface(cam.view, cam.projection);
    EXPECT_EQ(a.buffers.lastVertexBuffer->lockCount, b.buffers.lastVertexBuffer->lockCount);
    EXPECT_EQ(a.buffers.lastVertexBuffer->bytes, b.buffers.lastVertexBuffer->bytes);

    const Camera skyward = LookAt({0, 1000, 0}, {0, 2000, 0}, {0, 0, 1});
    const int locks = a.buffers.lastVertexBuffer->lockCount;
    a.clock.now += 16;
    const float t = a.surface->noiseTime;
    a.surface->UpdateSurface(skyward.view, skyward.projection);
    EXPECT_GT(a.surface->noiseTime, t);
    EXPECT_EQ(a.buffers.lastVertexBuffer->lockCount, locks);
}

TEST(GridUpdate, SlabFollowsTheBaseHeight) {
    // Looking up from y = 100 there is no water within +-3 of 0 in view...
    SurfaceFixture fx(1);
    // The view is tilted 45 degrees up and spans 60 degrees vertically, so its lowest central ray
    // still climbs at 15 degrees. Nothing below y = 100 can be in view, while a surface at 300 is
    // crossed well before the far plane.
    const Camera level = LookAt({0, 100, 0}, {0, 200, -100});
    D3DXMATRIX range;
    EXPECT_FALSE(fx.surface->ComputeProjectorRange(level.view, level.projection, &range));
    // ...but a sea lifted to 300 is right in front of it.
    fx.surface->baseHeight = 300.0f;
    EXPECT_TRUE(fx.surface->ComputeProjectorRange(level.view, level.projection, &range));
}

TEST(Normals, BorderStaysUpInteriorIsUnitLength) {
    SurfaceFixture fx(1);
    OceanSurface& s = *fx.surface;
    const Camera cam = LookAt({10, 12, 40}, {0, 0, 0});
    for (int frame = 0; frame < 3; ++frame) {
        fx.clock.now += 16;
        s.UpdateSurface(cam.view, cam.projection);
    }
    // Counts interior normals that lean, because a pass that left them all straight up would
    // satisfy the checks on length and direction too.
    int tilted = 0;
    const std::vector<OceanVertex> grid = GridOf(s);
    for (int i = 0; i < s.rows; ++i) {
        for (int j = 0; j < s.columns; ++j) {
            const D3DXVECTOR3 n = At(grid, s, i, j).normal;
            if (i == 0 || j == 0 || i == s.rows - 1 || j == s.columns - 1) {
                ASSERT_EQ(n, D3DXVECTOR3(0, 1, 0)) << i << "," << j;
            } else {
                ASSERT_NEAR(D3DXVec3Length(&n), 1.0f, 0.01f) << i << "," << j;
                ASSERT_GT(n.y, 0.0f) << i << "," << j;
                if (n.y < 0.999f) ++tilted;
            }
        }
    }
    EXPECT_GT(tilted, 100);  // the waves do tilt them
}

// Guards the normals made during an update against depending on neighbours that are not yet final:
// they must match, byte for byte, what ComputeNormals makes once all positions are known.
TEST(Normals, UpdateGivesTheNormalsOfAPassOverTheFinishedGrid) {
    SurfaceFixture fx(2);
    OceanSurface& s = *fx.surface;
    const Camera cam = Usual();
    fx.clock.now += 16;
    s.UpdateSurface(cam.view, cam.projection);
    const std::vector<OceanVertex> updated = GridOf(s);
    std::memcpy(s.vertices.get(), updated.data(), updated.size() * sizeof(OceanVertex));
    // Puts back the upward normals a new surface starts with. ComputeNormals leaves the border as
    // it finds it, so this both gives the border its expected value and wipes the interior results
    // that are to be recomputed.
    for (uint32_t k = 0; k < s.vertexCount(); ++k) s.vertices[k].normal = D3DXVECTOR3(0, 1, 0);
    s.ComputeNormals();
    EXPECT_EQ(std::memcmp(updated.data(), s.vertices.get(), updated.size() * 28), 0);
}

TEST(Normals, FlatWaterPointsUp) {
    SurfaceFixture fx(3);
    OceanSurface& s = *fx.surface;
    // Cleared after construction, which fills these frames, and before the update that samples
    // them. With no waves left, the height is exactly the base height.
    std::memset(s.noiseFrames, 0, sizeof s.noiseFrames);  // no waves at all
    s.baseHeight = 2.0f;
    const Camera cam = LookAt({5, 40, 60}, {0, 0, -20});
    s.UpdateSurface(cam.view, cam.projection);
    const std::vector<OceanVertex> grid = GridOf(s);
    for (int i = 1; i + 1 < s.rows; ++i) {
        for (int j = 1; j + 1 < s.columns; ++j) {
            const D3DXVECTOR3 n = At(grid, s, i, j).normal;
            ASSERT_NEAR(n.y, 1.0f, 0.01f) << i << "," << j;
            ASSERT_NEAR(n.x, 0.0f, 1e-3f);
            ASSERT_NEAR(n.z, 0.0f, 1e-3f);
            ASSERT_EQ(At(grid, s, i, j).position.y, 2.0f);
        }
    }
}

// A plane y = 0.5 x - 0.25 z, laid out as the projector lays the grid (columns along +x,
// rows running away along -z) with unequal spacings, has the upward normal
// (-0.5, 1, 0.25) / sqrt(1.3125) = (-0.43644, 0.87287, 0.21822) at every interior vertex.
TEST(Normals, SlopeOfKnownGradient) {
    ManualClock clock;
    MemoryBufferFactory buffers;
    // Positions are written straight into the vertices and UpdateSurface is never called, so no
    // projector or noise has a part in the result. Row 1, column 1 lies at x = 2, z = -3 and gets
    // y = 1 + 0.75 = 1.75.
    OceanSurface s(5, 4, 0, buffers, clock.Bind());
    for (int i = 0; i < s.rows; ++i) {
        for (int j = 0; j < s.columns; ++j) {
            const float x = 2.0f * j, z = -3.0f * i;
            s.vertices[i * s.columns + j].position = D3DXVECTOR3(x, 0.5f * x - 0.25f * z, z);
        }
    }
    s.ComputeNormals();
    for (int i = 1; i + 1 < s.rows; ++i) {
        for (int j = 1; j + 1 < s.columns; ++j) {
            const D3DXVECTOR3 n = s.vertices[i * s.columns + j].normal;
            const float length = D3DXVec3Length(&n);
            EXPECT_NEAR(length, 1.0f, 0.01f) << i << "," << j;  // FastInvSqrt's error
            // Dividing by the measured length takes out the scale error of the fast root, so the
            // direction can be held to a much tighter tolerance than the length.
            EXPECT_NEAR(n.x / length, -0.43644f, 1e-4f) << i << "," << j;
            EXPECT_NEAR(n.y / length, 0.87287f, 1e-4f) << i << "," << j;
            EXPECT_NEAR(n.z / length, 0.21822f, 1e-4f) << i << "," << j;
        }
    }
    // One vertex of the first row and one of the last column: the slope must not reach the border.
    EXPECT_EQ(s.vertices[0 * s.columns + 2].normal, D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(s.vertices[2 * s.columns + 4].normal, D3DXVECTOR3(0, 1, 0));
}

// In a 3 by 3 grid vertex 4 is the only interior one. With all positions equal its edges have no
// length and the normal's sum is zero, which must stay zero instead of turning into NaN. Vertex 3
// is on the border and keeps its upward normal.
TEST(Normals, DegenerateCellGetsZero) {
    ManualClock clock;
    MemoryBufferFactory buffers;
    OceanSurface s(3, 3, 0, buffers, clock.Bind());  // all positions still zero
    s.ComputeNormals();
    EXPECT_EQ(s.vertices[4].normal, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(s.vertices[3].normal, D3DXVECTOR3(0, 1, 0));
}

TEST(FastInvSqrt, ExactPointsAndAccuracy) {
    EXPECT_EQ(FastInvSqrt(1.0f), 1.0f);
    EXPECT_EQ(FastInvSqrt(4.0f), 0.5f);
    // Zero must give a large finite number: multiplied by a zero vector it leaves zero, where
    // infinity would give NaN. The degenerate cell above relies on this.
    const float atZero = FastInvSqrt(0.0f);
    EXPECT_TRUE(std::isfinite(atZero));
    EXPECT_GT(atZero, 1e18f);
    for (float s : {1e-6f, 0.01f, 0.3f, 2.0f, 3.0f, 10.0f, 12345.6f, 1e9f}) {
        // The product of the result and the true root is 1 when exact, so one bound of 1 percent
        // serves inputs from a millionth to a billion.
        EXPECT_NEAR(FastInvSqrt(s) * std::sqrt(s), 1.0f, 0.01f) << s;
    }
}

TEST(Buffers, SurfaceWithoutBuffersStillWorks) {
    struct Case {
        bool failVertex, failIndex, failLocks;
    };
    const Case cases[] = {{true, false, false}, {false, true, false}, {true, true, false},
                          {false, false, true}};
    const Camera cam = Usual();
    for (const Case& c : cases) {
        // Reseeds the generator so that the cases start from the same random state, whatever ran
        // before them.
        crt::srand(0);
        ManualClock clock;
        MemoryBufferFactory buffers;
        buffers.failVertexBuffers = c.failVertex;
        buffers.failIndexBuffers = c.failIndex;
        OceanSurface s(32, 64, 50, buffers, clock.Bind());
        // Set only after construction, so the constructor's own locks succeed and the refusal
        // first shows in the update.
        if (c.failLocks) buffers.lastVertexBuffer->failLocks = true;
        // Checked before the update, since a refused lock makes the surface give up its vertex
        // buffer and the last case would then no longer match.
        EXPECT_EQ(s.vertexBuffer.empty(), c.failVertex);
        EXPECT_EQ(s.indexBuffer.empty(), c.failIndex);
        clock.now += 16;
        s.UpdateSurface(cam.view, cam.projection);
        // With 32 columns this is row 3, column 4, an interior vertex. Its height must be right
        // even when there is no buffer to upload to.
        const OceanVertex v = GridOf(s)[100];
        EXPECT_EQ(v.position.y, s.SampleHeight(v.position.x, v.position.z));
        EXPECT_EQ(s.vertexBuffer.data(), nullptr);  // never left locked
    }
}

// A buffer that refuses its lock is given up at the first refusal: the sea does not
// ask again every frame, and an index buffer it could not fill is never drawn from.
TEST(Buffers, ABufferThatRefusesItsLockIsGivenUpAtOnce) {
    struct Case {
        const char* name;
        bool fromTheStart;  // every lock refused, the first ones in the constructor too
        bool vertexEmpty, indexEmpty;
        int refusedLocks;  // by the end: one per buffer that was given up
    };
    // From the start, the constructor is refused once for each of the two buffers and the five
    // frames add nothing. After the start, the first frame is refused once and the other four do
    // not ask; the index buffer was filled in the constructor and stays.
    const Case cases[] = {{"from the start", true, true, true, 2}, {"after the start", false, true, false, 1}};
    const Camera cam = Usual();
    for (const Case& c : cases) {
        crt::srand(0);
        ManualClock clock;
        MemoryBufferFactory buffers;
        buffers.failLocks = c.fromTheStart;
        OceanSurface s(32, 64, 50, buffers, clock.Bind());
        if (!c.fromTheStart) buffers.lastVertexBuffer->failLocks = true;
        for (int frame = 0; frame < 5; ++frame) {
            clock.now += 16;
            s.UpdateSurface(cam.view, cam.projection);
        }
        EXPECT_EQ(s.vertexBuffer.empty(), c.vertexEmpty) << c.name;
        EXPECT_EQ(s.indexBuffer.empty(), c.indexEmpty) << c.name;
        // The count is what shows that no retry happens: asking again in the second case would
        // give 5 refusals instead of 1.
        EXPECT_EQ(buffers.failedLocks, c.refusedLocks) << c.name;
    }
}

TEST(Buffers, ReleasedVertexBufferIsNotTouchedAgain) {
    SurfaceFixture fx(1);
    fx.surface->ReleaseVertexBuffer();
    EXPECT_TRUE(fx.surface->vertexBuffer.empty());
    EXPECT_FALSE(fx.surface->indexBuffer.empty());  // managed: survives the reset
    const Camera cam = Usual();
    fx.surface->UpdateSurface(cam.view, cam.projection);  // must not reach the freed storage
    // The update must not make a new buffer by itself either; the handle stays empty after the
    // release.
    EXPECT_TRUE(fx.surface->vertexBuffer.empty());
}

TEST(Buffers, HandleLockChecksTheRange) {
    VertexBufferHandle h;
    EXPECT_EQ(h.Lock(0, 0, 0), nullptr);  // nothing behind it
    // The handle takes ownership of the storage, here 10 vertices of 28 bytes. Lock counts its
    // offset and length in vertices, and a length of 0 at offset 0 is accepted too.
    h.Reset(std::make_unique<MemoryBufferStorage>(10 * 28), 10, 28);
    EXPECT_NE(h.Lock(0, 0, 0), nullptr);
    h.Unlock();
    // The last vertex alone is the boundary: 9 + 1 = 10 just fits, while 9 + 2 = 11 runs past the
    // end and is refused.
    EXPECT_NE(h.Lock(9, 1, 0), nullptr);
    h.Unlock();
    EXPECT_EQ(h.Lock(9, 2, 0), nullptr);
    EXPECT_EQ(h.Lock(0xFFFFFFFFu, 0xFFFFFFFFu, 0), nullptr);  // no 32-bit wrap
}

}  // namespace
