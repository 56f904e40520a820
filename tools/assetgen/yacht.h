// The yacht: a lofted sloop hull (deck, cabin, keel, rudder) and its rig (mast, boom,
// mainsail, jib), in the scene's frame: y up, bow toward +z, waterline at y = 10.
#pragma once

#include "tools/assetgen/mesh.h"

namespace assetgen {

constexpr int kAtlasSize = 512;

// Regions of the texture atlas, in texels [x0, x1) x [y0, y1).
struct AtlasRect {
    int x0, y0, x1, y1;
};
constexpr AtlasRect kAtlasHull{0, 0, 512, 96};       // topsides and bottom, by length and height
constexpr AtlasRect kAtlasDeck{0, 100, 256, 196};    // teak deck, by length and width
constexpr AtlasRect kAtlasCabin{260, 100, 384, 196}; // coachroof sides with portlights
constexpr AtlasRect kAtlasRoof{388, 100, 512, 196};  // coachroof top
constexpr AtlasRect kAtlasMain{0, 200, 256, 512};    // mainsail, luff at the left, head at the top
constexpr AtlasRect kAtlasJib{260, 200, 460, 512};   // jib, same orientation
constexpr AtlasRect kAtlasMetal{464, 200, 512, 512}; // mast and boom

constexpr double kWaterline = 10.0;
constexpr double kSternZ = -19.5, kBowZ = 20.0;

// Hull lines, shared with the atlas painter so paint follows the shapes.
double HullSheer(double z);     // deck edge height
double HullHalfBeam(double z);  // deck edge half width
// Hull texture coordinates: u follows z, v follows y (so stripes stay level).
void HullUv(double z, double y, double& u, double& v);
double HullUvZ(double u);  // inverse of the u mapping
double HullUvY(double v);  // inverse of the v mapping
constexpr double kHullUvTop = 16.2, kHullUvBottom = 2.8;

// Sail outlines in the atlas: a point (s, h) of a sail's flattened plane (s along the
// chord from the luff, h up the luff) maps into its region.
struct SailOutline {
    double luffLength;  // h of the head
    double footLength;  // s of the clew
    double clewH;       // h of the clew (0 when the foot is square to the luff)
    double roach;       // extra width of the leech at mid height
};
SailOutline MainsailOutline();
SailOutline JibOutline();
// Width of the sail from the luff at height h (to the foot below the clew, else to the
// leech, roach included); 0 outside.
double SailWidth(const SailOutline& o, double h);
// The s that maps to the right edge of the sail's atlas region.
double SailUvSpan(const SailOutline& o);
// Texel-space mapping shared by mesh and painter: fraction across / down the region.
void SailToRegion(const SailOutline& o, double s, double h, double& fx, double& fy);
void RegionToSail(const SailOutline& o, double fx, double fy, double& s, double& h);

Mesh BuildHull();
// Exactly 91 vertices and 150 triangles.
Mesh BuildRig();

}  // namespace assetgen
