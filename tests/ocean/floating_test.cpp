// Floating on the water: the matrix from four height samples, and the animation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ocean/animation.h"
#include "ocean_test_util.h"

namespace {

// Checks how four water heights around a floating body become a world matrix, and how the swim
// animation feeds that calculation from a live surface. The heights are taken fore, aft, right and
// left at the half extents; they give a pitch, a roll and a lift. The first tests call the
// calculation directly with chosen heights, and the later ones compare an animation and its clone
// with it.
D3DXVECTOR3 Transform(const D3DXMATRIX& m, D3DXVECTOR3 p) {
    D3DXVECTOR3 q;
    D3DXVec3TransformCoord(&q, &p, &m);
    return q;
}

TEST(FloatingMatrix, FromHeights) {
    struct Case {
        const char* name;
        float fore, aft, right, left;
        float pitch, roll, lift;
    };
    // The angles are 0.49 times the slope between opposite samples. Fore 1 and aft -1 over 40
    // units give 0.05, so 0.0245; right and left over 20 units give 0.1, so 0.049. Pitch is
    // negative when the fore end is up. The flat row lifts to 0.7 * 2 - 10 = -8.6.
    const Case cases[] = {
        {"flat at 2", 2, 2, 2, 2, 0, 0, 0.7f * 2 - 10},
        {"fore up", 1, -1, 0, 0, -0.0245f, 0, -10},
        {"right up", 0, 0, 1, -1, 0, 0.049f, -10},
        {"sides do not lift", 0, 0, 3, 3, 0, 0, -10},
    };
    for (const Case& c : cases) {
        D3DXMATRIX m;
        FloatingMatrixFromHeights(c.fore, c.aft, c.right, c.left, 10.0f, 20.0f, m);
        D3DXMATRIX rx, rz, expected;
        D3DXMatrixRotationX(&rx, c.pitch);
        D3DXMatrixRotationZ(&rz, c.roll);
        // D3DX transforms row vectors, so the left factor acts first: roll, then pitch.
        D3DXMatrixMultiply(&expected, &rz, &rx);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(m.m[r][k], expected.m[r][k], 1e-6f) << c.name;
        EXPECT_EQ(m._41, 0.0f) << c.name;
        EXPECT_NEAR(m._42, c.lift, 1e-6f) << c.name;
        EXPECT_EQ(m._43, 0.0f) << c.name;
        EXPECT_EQ(m._44, 1.0f) << c.name;
    }
}

TEST(FloatingMatrix, HigherWaterLiftsThatEnd) {
    D3DXMATRIX m;
    FloatingMatrixFromHeights(1, -1, 0, 0, 10, 20, m);
    EXPECT_GT(Transform(m, {0, 0, 20}).y, -10.0f);  // +z end raised
    EXPECT_LT(Transform(m, {0, 0, -20}).y, -10.0f);
    FloatingMatrixFromHeights(0, 0, 1, -1, 10, 20, m);
    EXPECT_GT(Transform(m, {10, 0, 0}).y, -10.0f);  // +x side raised
    EXPECT_LT(Transform(m, {-10, 0, 0}).y, -10.0f);
    // Roll is applied first, then pitch.
    D3DXMATRIX both, rx, rz, expected;
    FloatingMatrixFromHeights(1, -1, 1, -1, 10, 20, both);
    D3DXMatrixRotationX(&rx, -0.0245f);
    D3DXMatrixRotationZ(&rz, 0.049f);
    D3DXMatrixMultiply(&expected, &rz, &rx);
    EXPECT_NEAR(both._12, expected._12, 1e-6f);
    EXPECT_NEAR(both._32, expected._32, 1e-6f);
    // This element shows the order: sin(roll) * sin(pitch) when roll comes first, but 0 the other
    // way round.
    EXPECT_NEAR(both._13, expected._13, 1e-6f);
}

TEST(SwimOnWater, FlatWaterFloatsLevel) {
    SurfaceFixture fx;
    // With no noise the height is baseHeight everywhere, so the lift is 0.7 * 3 - 10 = -7.9 and
    // both angles vanish.
    std::memset(fx.surface->packedNoise, 0, sizeof fx.surface->packedNoise);
    fx.surface->baseHeight = 3.0f;
    auto swim = CreateSwimOnWater(fx.surface.get(), 10, 20);
    D3DXMATRIX world;
    swim->ComputeTransform(world);
    D3DXMATRIX expected;
    D3DXMatrixTranslation(&expected, 0, 0.7f * 3.0f - 10.0f, 0);
    EXPECT_EQ(world, expected);
}

TEST(SwimOnWater, SamplesTheSurfaceAroundTheOriginAndClonesAlike) {
    SurfaceFixture fx;
    fx.Step(16);
    OceanSurface& s = *fx.surface;
    s.offsetZ = 12.3f;
    auto swim = CreateSwimOnWater(&s, 10, 20);
    EXPECT_EQ(swim->ocean, &s);
    D3DXMATRIX world;
    swim->ComputeTransform(world);
    D3DXMATRIX expected;
    FloatingMatrixFromHeights(s.SampleHeight(0, 20), s.SampleHeight(0, -20), s.SampleHeight(10, 0),
                              s.SampleHeight(-10, 0), 10, 20, expected);
    EXPECT_EQ(world, expected);
    EXPECT_NE(world._42, -10.0f);  // real waves

    std::unique_ptr<DS_AnimationBase> clone = swim->Clone();
    // The clone copies the extents but points at the same surface, which must outlive it.
    swim.reset();  // the clone stands on its own
    auto* copy = dynamic_cast<SwimOnWater*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ocean, &s);
    EXPECT_EQ(copy->halfExtentX, 10.0f);
    EXPECT_EQ(copy->halfExtentZ, 20.0f);
    D3DXMATRIX cloned;
    clone->OnAttached(0.0f);
    clone->ComputeTransform(cloned);
    EXPECT_EQ(cloned, world);
}

}  // namespace
