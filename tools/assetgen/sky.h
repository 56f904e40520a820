// The night sky: one function of the viewing direction, baked into the six faces of the
// saver's sky box exactly as the box shows them.
#pragma once

#include "common.h"
#include "image_io.h"

namespace assetgen {

constexpr int kSkyFaceSize = 512;
constexpr int kSkyFaceCount = 6;  // resources 107..112: +x, -x, +y, -y, +z, -z

// Where the box draws face `face` (0 = resource 107 ...): the direction seen at texel
// centre (i, j) is Normalize(corner + s * across + t * down) with s = i / 511, t = j / 511,
// because the box's texture coordinates run from the first to the last texel centre.
struct SkyFaceFrame {
    Vec3 corner;  // first vertex of the drawn square, on the unit cube
    Vec3 across;  // third vertex minus first (texture u from first to last texel)
    Vec3 down;    // second vertex minus first (texture v)
};
const SkyFaceFrame& SkyFace(int face);

// Direction shown at a (possibly fractional) texel position of a face.
Vec3 SkyTexelDirection(int face, double i, double j);
// The face that shows `dir` and the fractional texel position there.
void SkyDirectionToTexel(const Vec3& dir, int& face, double& i, double& j);

// The moon's direction (toward -x, where the scene's light comes from).
Vec3 MoonDirection();

struct SkyParams {
    uint32_t seed = 1;
    int starCount = 7000;
};

// Six sRGB faces in resource order.
void GenerateSky(const SkyParams& params, Image faces[kSkyFaceCount]);

// Samples decoded faces bilinearly by direction (for previews).
Vec3 SampleSkyFaces(const Image faces[kSkyFaceCount], const Vec3& dir);

}  // namespace assetgen
