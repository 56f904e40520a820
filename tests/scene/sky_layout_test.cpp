#include "scene/sky_layout.h"

#include <gtest/gtest.h>

namespace {

// The drawn sides are -x, +x, -y, +y, -z, +z, and each shows the cube face of the
// opposite sign pair in the order of the resources (+x first): 108, 107, 110, 109,
// 111, 112 from the first ID 107.
TEST(SkyLayout, SidesInDrawingOrderLieOnTheirPlanesWithTheirFaces) {
    const int axis[kSkyFaceCount] = {0, 0, 1, 1, 2, 2};
    const float sign[kSkyFaceCount] = {-1, 1, -1, 1, -1, 1};
    const int resource[kSkyFaceCount] = {108, 107, 110, 109, 111, 112};
    for (int side = 0; side < kSkyFaceCount; ++side) {
        EXPECT_EQ(107 + kSkyDrawOrder[side], resource[side]) << side;
        SkyVertex v[4];
        SkySideVertices(side, 2000.0f, v);
        for (int i = 0; i < 4; ++i) {
            const float p[3] = {v[i].x, v[i].y, v[i].z};
            EXPECT_EQ(p[axis[side]], sign[side] * 1000.0f) << side << "/" << i;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k] * p[k], 1000.0f * 1000.0f);
        }
        // A strip of two triangles covering the square: the corners 0 and 3 and the
        // corners 1 and 2 are opposite.
        for (int k = 0; k < 3; ++k) {
            if (k == axis[side]) continue;
            const float p0[3] = {v[0].x, v[0].y, v[0].z}, p3[3] = {v[3].x, v[3].y, v[3].z};
            const float p1[3] = {v[1].x, v[1].y, v[1].z}, p2[3] = {v[2].x, v[2].y, v[2].z};
            EXPECT_EQ(p0[k], -p3[k]) << side;
            EXPECT_EQ(p1[k], -p2[k]) << side;
        }
    }
}

// Every corner of every side with its texture coordinates, in drawing order: a side
// drawn mirrored or turned shows its picture mirrored or turned, and its edges no longer
// meet those of its neighbours.
TEST(SkyLayout, AllTwentyFourCornersWithTheirTextureCoordinates) {
    const float h = 1000.0f, a = 0.0009765625f, b = 0.9990234375f;
    struct Corner {
        float x, y, z, u, v;
    };
    const Corner expected[kSkyFaceCount][4] = {
        {{-h, h, h, a, a}, {-h, -h, h, a, b}, {-h, h, -h, b, a}, {-h, -h, -h, b, b}},  // -x, 108
        {{h, h, -h, a, a}, {h, -h, -h, a, b}, {h, h, h, b, a}, {h, -h, h, b, b}},      // +x, 107
        {{h, -h, -h, a, a}, {-h, -h, -h, a, b}, {h, -h, h, b, a}, {-h, -h, h, b, b}},  // -y, 110
        {{-h, h, h, a, a}, {-h, h, -h, a, b}, {h, h, h, b, a}, {h, h, -h, b, b}},      // +y, 109
        {{-h, h, -h, a, a}, {-h, -h, -h, a, b}, {h, h, -h, b, a}, {h, -h, -h, b, b}},  // -z, 111
        {{h, h, h, a, a}, {h, -h, h, a, b}, {-h, h, h, b, a}, {-h, -h, h, b, b}},      // +z, 112
    };
    for (int side = 0; side < kSkyFaceCount; ++side) {
        SkyVertex v[4];
        SkySideVertices(side, 2000.0f, v);
        for (int i = 0; i < 4; ++i) {
            const Corner& e = expected[side][i];
            EXPECT_EQ(v[i].x, e.x) << "side " << side << " corner " << i;
            EXPECT_EQ(v[i].y, e.y) << "side " << side << " corner " << i;
            EXPECT_EQ(v[i].z, e.z) << "side " << side << " corner " << i;
            EXPECT_EQ(v[i].u, e.u) << "side " << side << " corner " << i;
            EXPECT_EQ(v[i].v, e.v) << "side " << side << " corner " << i;
        }
    }
}

TEST(SkyLayout, TexelCentresOfTheFirstAndLastTexel) {
    SkyVertex v[4];
    SkySideVertices(3, 2000.0f, v);
    const float a = 0.0009765625f, b = 0.9990234375f;
    EXPECT_EQ(v[0].u, a); EXPECT_EQ(v[0].v, a);
    EXPECT_EQ(v[1].u, a); EXPECT_EQ(v[1].v, b);
    EXPECT_EQ(v[2].u, b); EXPECT_EQ(v[2].v, a);
    EXPECT_EQ(v[3].u, b); EXPECT_EQ(v[3].v, b);
    // The zenith side: v = a at the box's +z edge, u = a at its -x edge.
    EXPECT_EQ(v[0].x, -1000.0f);
    EXPECT_EQ(v[0].z, 1000.0f);
}

}  // namespace
