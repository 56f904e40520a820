#include "scene/sky_layout.h"

namespace {

// Signs of (x, y, z) of the four corners of each side, in strip order.
constexpr signed char kCorners[kSkyFaceCount][4][3] = {
    {{-1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {-1, -1, -1}},  // -x
    {{1, 1, -1}, {1, -1, -1}, {1, 1, 1}, {1, -1, 1}},      // +x
    {{1, -1, -1}, {-1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},  // -y
    {{-1, 1, 1}, {-1, 1, -1}, {1, 1, 1}, {1, 1, -1}},      // +y
    {{-1, 1, -1}, {-1, -1, -1}, {1, 1, -1}, {1, -1, -1}},  // -z
    {{1, 1, 1}, {1, -1, 1}, {-1, 1, 1}, {-1, -1, 1}},      // +z
};

}  // namespace

void SkySideVertices(int side, float boxSize, SkyVertex out[4]) {
    const float h = boxSize * 0.5f;
    const float a = 1.0f / 1024.0f;
    const float b = 1023.0f / 1024.0f;
    const float uv[4][2] = {{a, a}, {a, b}, {b, a}, {b, b}};
    for (int i = 0; i < 4; ++i) {
        out[i].x = kCorners[side][i][0] * h;
        out[i].y = kCorners[side][i][1] * h;
        out[i].z = kCorners[side][i][2] * h;
        out[i].u = uv[i][0];
        out[i].v = uv[i][1];
    }
}
