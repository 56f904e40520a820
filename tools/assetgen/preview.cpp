/*
 * Builds three check pictures from finished assets: the sky faces laid flat, a perspective view of
 * the yacht at sea, and the atlas with the mesh triangles outlined. Both sky pictures turn each
 * pixel into a direction and look it up in the faces. The yacht view fills a double-size buffer
 * with sky and water first, then draws hull and sail into it against a shared depth buffer, lets
 * the nearer water cover them again, and averages down to the final size. Depth is kept as its
 * reciprocal throughout, so a larger number is nearer and 0 means nothing was drawn.
 */
#include "tools/assetgen/preview.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace assetgen {

Image UnfoldSky(const Image faces[kSkyFaceCount], int cell) {
    Image out(cell * 4, cell * 3, 3);
    // Six of the twelve cells have no face, and they keep this dark grey.
    for (uint8_t& p : out.pixels) p = 24;
    const Vec3 up(0, 1, 0);
    const Vec3 fwd[4] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    const Vec3 right[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const int cx = x / cell, cy = y / cell;
            // Pixel centres map to -1..1 across a cell. With cell = 4 the four columns give -0.75,
            // -0.25, 0.25 and 0.75, so no sample lands exactly on a cube edge.
            const double u = 2.0 * ((x % cell) + 0.5) / cell - 1.0, v = 2.0 * ((y % cell) + 0.5) / cell - 1.0;
            Vec3 d;
            // Neighbouring cells must agree on the direction at their shared edge. At v = -1 the
            // first middle cell gives fwd[0] + up, and the zenith cell gives the same at its
            // bottom edge, v = 1; the nadir cell meets the middle row in the same way.
            if (cy == 1) d = fwd[cx] + right[cx] * u - up * v;
            else if (cx == 0 && cy == 0) d = right[0] * u + up + fwd[0] * v;
            else if (cx == 0 && cy == 2) d = right[0] * u - up - fwd[0] * v;
            else continue;
            const Vec3 c = SampleSkyFaces(faces, d);
            uint8_t* p = out.At(x, y);
            p[0] = uint8_t(std::lround(LinearToSrgb(c.x) * 255));
            p[1] = uint8_t(std::lround(LinearToSrgb(c.y) * 255));
            p[2] = uint8_t(std::lround(LinearToSrgb(c.z) * 255));
        }
    return out;
}

namespace {

struct Camera {
    Vec3 eye, right, up, fwd;
    double focal;  // pixels
    double cx, cy;
};

// Values divided by depth vary linearly across the screen, while the plain ones do not. Midway on
// screen between depth 10 with u = 0 and depth 30 with u = 1, invW is 0.0667 and uOverW is 0.0167,
// so u comes out as 0.25, not 0.5.
struct ScreenVertex {
    double x, y, invW;  // screen position and 1/depth
    double uOverW, vOverW;
    Vec3 colourOverW;
};

Vec3 SampleTexture(const Image& tex, double u, double v) {
    // Bilinear, wrap-free (the atlas is padded), values kept in 0..1 sRGB as the device does.
    const double fx = Clamp(u * tex.width - 0.5, 0.0, tex.width - 1.001);
    // The upper limit stays just under the last texel, so the cell's first texel is at most the
    // last but one and its neighbour still exists.
    const double fy = Clamp(v * tex.height - 0.5, 0.0, tex.height - 1.001);
    const int x0 = int(fx), y0 = int(fy);
    const double tx = fx - x0, ty = fy - y0;
    Vec3 c;
    for (int k = 0; k < 4; ++k) {
        const int dx = k & 1, dy = k >> 1;
        const int xx = std::min(x0 + dx, tex.width - 1), yy = std::min(y0 + dy, tex.height - 1);
        const double w = (dx ? tx : 1 - tx) * (dy ? ty : 1 - ty);
        const uint8_t* p = tex.At(xx, yy);
        c += Vec3(p[0], p[1], p[2]) * (w / 255.0);
    }
    return c;
}

// Adds one mesh to buffers of w * h entries that the caller has already filled. Only the vertices
// are moved by the offset; the normals do not depend on it.
void DrawMesh(const Mesh& mesh, const Vec3& offset, const Image& tex, const Camera& cam, int w, int h,
              std::vector<Vec3>& colour, std::vector<double>& depth) {
    const std::vector<Vec3> normals = ComputeVertexNormals(mesh);
    // The saver's mesh shader: max(0, N . -L) * 0.4 + 0.6, with L = (0.2, -1, -1) normalised.
    const Vec3 toLight = Normalize(Vec3(-0.2, 1.0, 1.0));
    std::vector<ScreenVertex> sv(mesh.vertices.size());
    std::vector<bool> ok(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex& v = mesh.vertices[i];
        const Vec3 p = Vec3(v.x, v.y, v.z) + offset - cam.eye;
        const double z = Dot(p, cam.fwd);
        // A triangle with a vertex at depth 1 or less is dropped whole, not clipped. The floor on
        // z in the next step merely keeps the division finite for such vertices.
        ok[i] = z > 1.0;
        const double iw = 1.0 / std::max(z, 1e-3);
        const double shade = std::max(0.0, Dot(normals[i], toLight)) * 0.4 + 0.6;
        sv[i] = {cam.cx + Dot(p, cam.right) * cam.focal * iw, cam.cy - Dot(p, cam.up) * cam.focal * iw, iw,
                 v.u * iw, v.v * iw, Vec3(shade, shade, shade) * iw};
    }
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
        if (!ok[ia] || !ok[ib] || !ok[ic]) continue;
        const ScreenVertex &a = sv[ia], &b = sv[ib], &c = sv[ic];
        // Twice the signed area. Its sign follows the winding, and dividing the edge products by
        // it makes the weights positive inside the triangle either way round.
        const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::fabs(area) < 1e-12) continue;
        const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x})))),
                  x1 = std::min(w - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y})))),
                  y1 = std::min(h - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                double w0 = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
                double w1 = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
                double w2 = 1.0 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;  // no culling: both windings drawn
                const double iw = w0 * a.invW + w1 * b.invW + w2 * c.invW;
                const size_t idx = size_t(y) * w + x;
                // On a tie the earlier surface stays, so pixels on an edge shared by two triangles
                // are settled by drawing order.
                if (iw <= depth[idx]) continue;
                depth[idx] = iw;
                const double u = (w0 * a.uOverW + w1 * b.uOverW + w2 * c.uOverW) / iw;
                const double v = (w0 * a.vOverW + w1 * b.vOverW + w2 * c.vOverW) / iw;
                const Vec3 shade = (a.colourOverW * w0 + b.colourOverW * w1 + c.colourOverW * w2) * (1.0 / iw);
                colour[idx] = Mul(SampleTexture(tex, u, v), shade);
            }
    }
}

}  // namespace

Image RenderYacht(const Mesh& hull, const Mesh& sail, const Image& atlas, const Image faces[kSkyFaceCount],
                  const PreviewView& view) {
    const int ss = 2, w = view.width * ss, h = view.height_px * ss;
    Camera cam;
    const Vec3 target(0, 20, 0);
    // Bearing 0 puts the eye on the +z side. The distance must not be 0: the view would then be
    // vertical and its cross product with the y axis would vanish.
    cam.eye = Vec3(std::sin(view.bearing) * view.distance, view.height, std::cos(view.bearing) * view.distance);
    cam.fwd = Normalize(target - cam.eye);
    cam.right = Normalize(Cross(cam.fwd, Vec3(0, 1, 0)));
    cam.up = Cross(cam.right, cam.fwd);
    // Half the picture height spans 30 degrees, so the vertical field of view is 60. For height_px
    // = 600, h is 1200 and focal is about 1039.
    cam.focal = (h * 0.5) / std::tan(30.0 * kPi / 180);
    cam.cx = w * 0.5;
    cam.cy = h * 0.5;

    // Sky and a rippled, dark sea that mirrors it (the yacht's waterline sits at y = 0 here,
    // as the floating matrix places it on calm water).
    std::vector<Vec3> colour(size_t(w) * h);
    std::vector<double> depth(size_t(w) * h, 0.0);
    // The sea is drawn after the yacht in the saver, so it hides what lies below the waterline.
    std::vector<double> waterDepth(size_t(w) * h, 0.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The inverse of the projection in DrawMesh, so water and yacht line up pixel for
            // pixel.
            const Vec3 d = Normalize(cam.fwd * cam.focal + cam.right * (x + 0.5 - cam.cx) - cam.up * (y + 0.5 - cam.cy));
            Vec3 c;
            if (d.y >= 0) {
                c = SampleSkyFaces(faces, d);
            } else {
                // Distance along the ray to the plane y = 0, which needs an eye above the water:
                // from height 30 with d.y = -0.5 it is 60.
                const double t = -cam.eye.y / d.y;
                const Vec3 hit = cam.eye + d * t;
                const double nx = 0.09 * GradientNoise(Vec3(hit.x * 0.35, 0.5, hit.z * 0.12), 5) +
                                  0.05 * GradientNoise(Vec3(hit.x * 1.3, 1.5, hit.z * 0.5), 6);
                const double nz = 0.12 * GradientNoise(Vec3(hit.x * 0.2, 2.5, hit.z * 0.4), 7) +
                                  0.06 * GradientNoise(Vec3(hit.x * 0.8, 3.5, hit.z * 1.3), 8);
                const Vec3 n = Normalize(Vec3(nx, 1.0, nz));
                Vec3 r = d - n * (2.0 * Dot(d, n));
                // A ripple can tip the mirrored ray below the horizon; this keeps it in the sky.
                if (r.y < 0.002) r.y = 0.002;
                // Reflection grows from 0.04 looking straight down on the surface to 1 at a
                // grazing angle.
                const double fresnel = 0.04 + 0.96 * std::pow(1.0 - std::max(0.0, -Dot(d, n)), 5.0);
                c = Vec3(0.0, 0.006, 0.008) * (1.0 - fresnel) + SampleSkyFaces(faces, r) * (0.25 + 0.75 * fresnel);
                // Ray length is turned into depth along the view axis, the measure DrawMesh uses,
                // so the two can be compared. Sky pixels keep 0 and hide nothing.
                waterDepth[size_t(y) * w + x] = 1.0 / (t * Dot(d, cam.fwd));
            }
            // Stored as sRGB because DrawMesh writes its texture colours in that form, and the
            // final averaging mixes both.
            colour[size_t(y) * w + x] = Vec3(LinearToSrgb(c.x), LinearToSrgb(c.y), LinearToSrgb(c.z));
        }
    const Vec3 place(0, -10, 0);
    // This copy has to be taken before the yacht is drawn, as it supplies the water that covers
    // the submerged part.
    std::vector<Vec3> background = colour;
    DrawMesh(hull, place, atlas, cam, w, h, colour, depth);
    DrawMesh(sail, place, atlas, cam, w, h, colour, depth);
    for (size_t i = 0; i < colour.size(); ++i)
        if (waterDepth[i] > depth[i]) colour[i] = background[i];

    Image out(view.width, view.height_px, 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            Vec3 sum;
            for (int k = 0; k < ss * ss; ++k) sum += colour[size_t(y * ss + k / ss) * w + (x * ss + k % ss)];
            sum *= 1.0 / (ss * ss);
            uint8_t* p = out.At(x, y);
            p[0] = uint8_t(Clamp(std::lround(sum.x * 255), 0, 255));
            p[1] = uint8_t(Clamp(std::lround(sum.y * 255), 0, 255));
            p[2] = uint8_t(Clamp(std::lround(sum.z * 255), 0, 255));
        }
    return out;
}

Image DrawUvLayout(const Image& atlas, const Mesh& hull, const Mesh& sail, int scale) {
    Image out(atlas.width * scale, atlas.height * scale, 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* s = atlas.At(x / scale, y / scale);
            uint8_t* d = out.At(x, y);
            for (int c = 0; c < 3; ++c) d[c] = uint8_t(s[c] * 3 / 5);
        }
    auto line = [&](const MeshVertex& a, const MeshVertex& b, const uint8_t colour[3]) {
        const double ax = a.u * out.width, ay = a.v * out.height, bx = b.u * out.width, by = b.v * out.height;
        // At least one step, so an edge of no length does not divide by zero, and no step moves
        // more than a pixel along either axis, so the line has no gaps.
        const int steps = int(std::max(std::fabs(bx - ax), std::fabs(by - ay))) + 1;
        for (int k = 0; k <= steps; ++k) {
            const int x = int(ax + (bx - ax) * k / steps), y = int(ay + (by - ay) * k / steps);
            // A coordinate of exactly 1 lands one past the last pixel and is skipped too.
            if (x < 0 || y < 0 || x >= out.width || y >= out.height) continue;
            uint8_t* d = out.At(x, y);
            for (int c = 0; c < 3; ++c) d[c] = colour[c];
        }
    };
    const uint8_t hullColour[3] = {255, 200, 60}, sailColour[3] = {80, 220, 255};
    // The sail comes second, so its lines cover the hull's where they cross.
    for (const Mesh* m : {&hull, &sail})
        for (size_t t = 0; t + 2 < m->indices.size(); t += 3)
            for (int e = 0; e < 3; ++e)
                line(m->vertices[m->indices[t + e]], m->vertices[m->indices[t + (e + 1) % 3]],
                     m == &hull ? hullColour : sailColour);
    return out;
}

}  // namespace assetgen
