// The sky box's geometry and the order of its faces, platform-free.
//
// The six face pictures are consecutive resources (+x, -x, +y, -y, +z, -z from the
// first ID, the order of D3DCUBEMAP_FACES); the box draws them as the sides -x, +x,
// -y, +y, -z, +z.
#pragma once

#include <cstdint>

constexpr int kSkyFaceCount = 6;

// Cube face (offset from the first resource) of each drawn side, in drawing order.
constexpr int kSkyDrawOrder[kSkyFaceCount] = {1, 0, 3, 2, 4, 5};

// One sky vertex: D3DFVF_XYZ | D3DFVF_TEX1, 20 bytes.
struct SkyVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(SkyVertex) == 20, "SkyVertex is the 20-byte vertex of FVF 0x102");
constexpr uint32_t kSkyVertexFvf = 0x102;

// The four triangle-strip vertices of drawn side `side` (0..5) of a box of edge
// `boxSize` centred on the eye. The texture coordinates run from the centre of the
// first to the centre of the last texel of a 512-texel picture, so neighbouring sides
// meet without a seam of filtered border texels.
void SkySideVertices(int side, float boxSize, SkyVertex out[4]);
