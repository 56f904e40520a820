#include "scene/scene_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/crt_random.h"
#include "ocean/ocean_surface.h"
#include "scene/camera_path.h"
#include "scene/scene_node.h"
#include "support/camera_scope.h"

namespace {

TEST(SceneFrame, TwoUnitsShareOnePictureEveryOtherCountShowsItWhole) {
    struct Case {
        int units, index;
        bool reverse;
        ProjectionSide side;
    };
    const Case cases[] = {
        {1, 0, false, WholeImage}, {1, 0, true, WholeImage},
        {2, 0, false, LeftHalf},   {2, 1, false, RightHalf},
        {2, 0, true, RightHalf},   {2, 1, true, LeftHalf},
        {3, 0, false, WholeImage}, {3, 1, true, WholeImage}, {3, 2, false, WholeImage},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SideForUnit(c.units, c.index, c.reverse), c.side)
            << c.units << " units, unit " << c.index << (c.reverse ? " reversed" : "");
}

// Normalised device x of a view-space point.
float ScreenX(const D3DXMATRIX& projection, const D3DXVECTOR3& viewPoint) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &viewPoint, &projection);
    return out.x;
}

TEST(SceneFrame, WholeImageProjectionIsSixtyDegreesToTwoThousand) {
    SceneCamera camera;
    ResetCamera(camera);
    SetProjection(camera, 800, 600, WholeImage);
    EXPECT_FALSE(camera.wanderingLookAt);
    const D3DXMATRIX& p = camera.projectionMatrix;
    EXPECT_NEAR(p._22, 1.0f / std::tan(0.5235988f), 1e-5f);
    EXPECT_NEAR(p._11, p._22 * 600.0f / 800.0f, 1e-5f);
    EXPECT_NEAR(p._33, 2000.0f / (1.0f - 2000.0f), 1e-5f);
    EXPECT_EQ(p._34, -1.0f);
}

TEST(SceneFrame, HalvesCutTheWideFrustumAtItsMiddle) {
    const uint32_t w = 640, h = 480;
    const D3DXMATRIX wide = WideProjection(w, h);
    SceneCamera left, right;
    ResetCamera(left);
    ResetCamera(right);
    SetProjection(left, w, h, LeftHalf);
    SetProjection(right, w, h, RightHalf);
    EXPECT_TRUE(left.wanderingLookAt);
    EXPECT_TRUE(right.wanderingLookAt);
    EXPECT_NEAR(wide._22, 1.0f / std::tan(0.3665191f), 1e-5f);
    EXPECT_NEAR(wide._33, 10000.0f / (1.0f - 10000.0f), 1e-5f);

    // A point at wide x in [-1, 0] lands at 2x + 1 on the left unit, one in [0, 1] at
    // 2x - 1 on the right one; depth and height are those of the wide picture.
    for (float x : {-30.0f, -7.5f, 0.0f, 12.0f, 40.0f}) {
        const D3DXVECTOR3 p(x, 3.0f, -50.0f);
        const float wx = ScreenX(wide, p);
        EXPECT_NEAR(ScreenX(left.projectionMatrix, p), 2.0f * wx + 1.0f, 1e-4f);
        EXPECT_NEAR(ScreenX(right.projectionMatrix, p), 2.0f * wx - 1.0f, 1e-4f);
        D3DXVECTOR3 a, b;
        D3DXVec3TransformCoord(&a, &p, &wide);
        D3DXVec3TransformCoord(&b, &p, &left.projectionMatrix);
        EXPECT_NEAR(a.y, b.y, 1e-5f);
        EXPECT_NEAR(a.z, b.z, 1e-6f);
    }
}

// Vertices of the sea's uploaded grid that land on the unit's screen: inside [-1, 1] in
// x and y after the unit's own view and projection, in front of the eye.
int VerticesOnScreen(const MemoryBufferStorage& uploaded, const SceneCamera& camera) {
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &camera.viewMatrix, &camera.projectionMatrix);
    int inside = 0;
    for (size_t offset = 0; offset + 28 <= uploaded.bytes.size(); offset += 28) {
        D3DXVECTOR3 p;
        std::memcpy(&p, uploaded.bytes.data() + offset, sizeof p);  // the position leads the vertex
        const D3DXVECTOR4 point(p.x, p.y, p.z, 1.0f);
        D3DXVECTOR4 clip;
        D3DXVec4Transform(&clip, &point, &viewProjection);
        if (clip.w <= 0.0f) continue;
        const float x = clip.x / clip.w, y = clip.y / clip.w;
        inside += x >= -1.0f && x <= 1.0f && y >= -1.0f && y <= 1.0f;
    }
    return inside;
}

// Each half of a spanned picture lays the sea's grid out for its own projection, so
// nearly all of every unit's grid lies on that unit's monitor, as with a whole image
// (about 46,800 of the largest grid's 51,200 vertices at 1024 x 768, t = 4; the rest
// is the slab's margin). A grid laid out for the double-wide frustum leaves more than
// half of it on the other monitor (about 23,400 on screen).
TEST(SceneFrame, EachHalfGetsItsWholeSeaGrid) {
    for (ProjectionSide side : {LeftHalf, RightHalf, WholeImage}) {
        for (float t : {0.0f, 4.0f, 11.0f}) {
            MemoryBufferFactory buffers;
            crt::srand(0);
            std::unique_ptr<OceanSurface> ocean = CreateOceanSurface(9, 50, buffers, [] { return 5000u; });
            SceneCamera camera;
            CurrentCameraScope scope(&camera);
            ResetCamera(camera);
            SetProjection(camera, 1024, 768, side);
            SceneNode root;
            AdvanceScene(camera, ocean.get(), root, t, CameraPath{0, 0, 0});
            ASSERT_NE(buffers.lastVertexBuffer, nullptr);
            ASSERT_EQ(buffers.lastVertexBuffer->bytes.size(), 51200u * 28);
            const int inside = VerticesOnScreen(*buffers.lastVertexBuffer, camera);
            EXPECT_GT(inside, 51200 * 8 / 10) << "side " << side << " at t = " << t;
        }
    }
}

TEST(SceneFrame, SpeedSetsTheCameraPaceAndThePreviewFreezesIt) {
    EXPECT_EQ(SceneTimeFactor(false, 50), 1.0f);
    EXPECT_FLOAT_EQ(SceneTimeFactor(false, 51), 1.01f);
    EXPECT_FLOAT_EQ(SceneTimeFactor(false, 1), 0.51f);
    EXPECT_FLOAT_EQ(SceneTimeFactor(false, 101), 1.51f);
    EXPECT_EQ(SceneTimeFactor(true, 80), 0.0f);
    EXPECT_EQ(RestoreWaterQuality(true, 9), 1);
    EXPECT_EQ(RestoreWaterQuality(false, 9), 9);
}

TEST(SceneFrame, MeshLightConstants) {
    const D3DXVECTOR4 c20 = MeshLightDirection();
    const float n = std::sqrt(0.04f + 1.0f + 1.0f);
    EXPECT_NEAR(c20.x, 0.2f / n, 1e-7f);
    EXPECT_NEAR(c20.y, -1.0f / n, 1e-7f);
    EXPECT_NEAR(c20.z, -1.0f / n, 1e-7f);
    EXPECT_EQ(c20.w, 0.0f);
    const D3DXVECTOR4 c22 = MeshLightWeights();
    uint32_t bits;
    std::memcpy(&bits, &c22.x, 4);
    EXPECT_EQ(bits, 0x3ECCCCCCu);
    EXPECT_EQ(c22.y, 0.6f);
    EXPECT_EQ(c22.w, 0.0f);
}

// One unit's scene without a device: the sea on plain memory, a millisecond clock the
// test moves.
class AdvanceSceneTest : public testing::Test {
protected:
    AdvanceSceneTest()
        : ocean(CreateOceanSurface(1, 50, buffers, [this] { return clockMs; })), scope(&camera) {
        ResetCamera(camera);
        SetProjection(camera, 640, 480, WholeImage);
        hull.SetAnimation(CreateSwimOnWater(ocean.get(), 10.0f, 20.0f), 0.0f);
        hull.AddChild(&sail);
        root.AddChild(&hull);
    }
    uint32_t clockMs = 1000;
    MemoryBufferFactory buffers;
    std::unique_ptr<OceanSurface> ocean;
    SceneCamera camera;
    CurrentCameraScope scope;
    SceneNode root, hull, sail;
};

TEST_F(AdvanceSceneTest, FrozenTimeKeepsTheCameraWhileTheWaterMoves) {
    AdvanceScene(camera, ocean.get(), root, 0.0f);
    const D3DXMATRIX view = camera.viewMatrix;
    const std::vector<uint8_t> firstUpload = buffers.lastVertexBuffer->bytes;
    for (int frame = 0; frame < 3; ++frame) {
        clockMs += 40;
        AdvanceScene(camera, ocean.get(), root, 0.0f);
    }
    EXPECT_EQ(camera.viewMatrix, view);
    EXPECT_NE(buffers.lastVertexBuffer->bytes, firstUpload);
    EXPECT_FLOAT_EQ(ocean->offsetZ, 0.6f);  // 0.15 per frame, four frames
}

TEST_F(AdvanceSceneTest, TheYachtRidesTheSurfaceOfThisFrame) {
    clockMs += 500;
    AdvanceScene(camera, ocean.get(), root, 3.0f);
    D3DXMATRIX floating;
    ocean->ComputeFloatingMatrix(10.0f, 20.0f, floating);
    EXPECT_EQ(hull.world, floating);
    EXPECT_EQ(sail.world, floating);
    EXPECT_EQ(camera.eyePosition, EyePosition(camera.lookTarget, 3.0f));
    EXPECT_EQ(sail.worldView, sail.world * camera.viewMatrix);
}

}  // namespace
