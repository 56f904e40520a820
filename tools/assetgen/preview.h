// Pictures for the eye: the sky unfolded, and the yacht drawn by a small software
// rasterizer with the saver's own lighting formula.
#pragma once

#include "tools/assetgen/image_io.h"
#include "tools/assetgen/mesh.h"
#include "tools/assetgen/sky.h"

namespace assetgen {

// The six faces as a cross (a 4 x 3 grid of cells): the middle row looks toward
// -z, +x, +z, -x; the zenith above the first, the nadir below it. Every pixel is looked
// up by its direction, so a seam in the faces shows as a seam here.
Image UnfoldSky(const Image faces[kSkyFaceCount], int cell);

struct PreviewView {
    double bearing;   // radians, around the yacht
    double distance;  // from the vertical axis through the look target
    double height;    // eye height
    int width, height_px;
};

// The yacht on a calm, mirror-dark sea under the sky: both meshes with the atlas,
// coloured as the saver's mesh shader colours them.
Image RenderYacht(const Mesh& hull, const Mesh& sail, const Image& atlas, const Image faces[kSkyFaceCount],
                  const PreviewView& view);

// The atlas with every triangle of the meshes drawn over it where its texture
// coordinates put it (a check that nothing samples outside its region).
Image DrawUvLayout(const Image& atlas, const Mesh& hull, const Mesh& sail, int scale);

}  // namespace assetgen
