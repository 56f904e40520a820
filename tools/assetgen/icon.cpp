/*
 * Paints the program icon by evaluating a procedural picture at sample points. The drawing loop
 * takes an 8 x 8 grid of samples in each pixel, and the shading function returns linear colour and
 * in-or-out coverage for one point. Shapes are painted back to front, so a later one replaces what
 * lies beneath. The averaged colour becomes sRGB only when the bytes are stored.
 */
#include "tools/assetgen/icon.h"

#include <cmath>
#include <vector>

#include "tools/assetgen/common.h"

namespace assetgen {

namespace {

struct Pt {
    double x, y;
};

// Even-odd rule: a ray toward larger x flips the state at each edge it crosses, so either winding
// works. The first test skips horizontal edges, which also keeps the divisor from being zero.
bool InPolygon(const std::vector<Pt>& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    }
    return in;
}

// Colour (linear) and coverage of the picture at a point of the unit square (y down).
void Shade(double x, double y, int size, Vec3& colour, double& alpha) {
    // Rounded tile; smaller icons get relatively tighter corners and bolder shapes.
    const double radius = size <= 16 ? 0.10 : 0.17;
    // Distance past an inner square, zero inside it, so only the corners are rounded: with radius
    // 0.17, point (0.01, 0.01) gives 0.16 on both axes, a length of 0.226, and falls outside.
    const double qx = std::max(std::fabs(x - 0.5) - 0.5 + radius, 0.0), qy = std::max(std::fabs(y - 0.5) - 0.5 + radius, 0.0);
    alpha = std::sqrt(qx * qx + qy * qy) <= radius ? 1.0 : 0.0;
    if (alpha == 0) {
        colour = Vec3();
        return;
    }
    const double horizon = 0.70;
    const Pt moon{0.29, 0.27};
    const double moonR = size <= 16 ? 0.14 : 0.12;
    const double dm = std::sqrt((x - moon.x) * (x - moon.x) + (y - moon.y) * (y - moon.y));
    if (y < horizon) {
        const double t = y / horizon;
        colour = Lerp(Vec3(0.006, 0.010, 0.035), Vec3(0.05, 0.09, 0.15), t * t);
        colour += Vec3(0.55, 0.58, 0.62) * (0.35 * std::exp(-(dm - moonR) / 0.06) * (dm > moonR));
        if (dm < moonR) colour = Vec3(0.95, 0.92, 0.82) * (0.85 + 0.15 * std::sqrt(1 - (dm / moonR) * (dm / moonR)));
        // A few stars on the larger sizes.
        if (size >= 48) {
            const Pt stars[] = {{0.12, 0.10}, {0.55, 0.08}, {0.48, 0.30}, {0.86, 0.12}, {0.18, 0.52}, {0.42, 0.48}};
            for (const Pt& s : stars) {
                const double d = std::hypot(x - s.x, y - s.y);
                colour += Vec3(0.7, 0.75, 0.85) * std::exp(-std::pow(d / 0.006, 2.0));
            }
        }
    } else {
        colour = Lerp(Vec3(0.02, 0.04, 0.07), Vec3(0.004, 0.010, 0.020), (y - horizon) / (1 - horizon));
        // The moon's glade: broken bright ripples under it.
        const double spread = 0.05 + 0.25 * (y - horizon);
        // The width grows from 0.05 at the horizon to 0.125 at the bottom edge, so the glade fans
        // out toward the viewer.
        const double glade = std::exp(-std::pow((x - moon.x) / spread, 2.0));
        const double ripple = 0.5 + 0.5 * std::cos((y - horizon) * (size <= 16 ? 60.0 : 110.0));
        colour += Vec3(0.60, 0.62, 0.65) * (glade * ripple * 0.5);
    }
    // The yacht, sailing toward the left; sails white with moonlight.
    const double mastX = 0.655;
    const std::vector<Pt> main{{mastX + 0.012, 0.15}, {mastX + 0.012, 0.635}, {0.895, 0.635}, {0.80, 0.40}};
    const std::vector<Pt> jib{{mastX - 0.012, 0.24}, {0.445, 0.645}, {mastX - 0.012, 0.64}};
    const std::vector<Pt> hull{{0.40, 0.655}, {0.93, 0.655}, {0.90, 0.70}, {0.86, 0.735}, {0.50, 0.735}};
    if (InPolygon(main, x, y)) colour = Lerp(Vec3(0.78, 0.76, 0.70), Vec3(0.55, 0.56, 0.58), (x - mastX) / 0.25);
    if (InPolygon(jib, x, y)) colour = Lerp(Vec3(0.80, 0.78, 0.72), Vec3(0.62, 0.62, 0.62), (mastX - x) / 0.2);
    // The mast spans 0.016 of the width, about half a pixel at size 32, so smaller icons leave it
    // out.
    if (size >= 32 && std::fabs(x - mastX) < 0.008 && y > 0.13 && y < 0.66) colour = Vec3(0.25, 0.26, 0.28);
    if (InPolygon(hull, x, y)) colour = y < 0.67 ? Vec3(0.30, 0.30, 0.28) : Vec3(0.012, 0.016, 0.035);
}

}  // namespace

Image DrawIcon(int size) {
    Image img(size, size, 4);
    const int ss = 8;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            Vec3 sum;
            double cover = 0;
            for (int k = 0; k < ss * ss; ++k) {
                const double x = (px + (k % ss + 0.5) / ss) / size, y = (py + (k / ss + 0.5) / ss) / size;
                Vec3 c;
                double a;
                Shade(x, y, size, c, a);
                // Weighting by alpha keeps the black of samples outside the tile out of the sum.
                sum += c * a;
                cover += a;
            }
            uint8_t* p = img.At(px, py);
            const double a = cover / (ss * ss);
            // Dividing by coverage rather than by 64 undoes that weighting: an edge pixel with 16
            // samples inside keeps its full colour and gets alpha 64, without a dark fringe.
            const Vec3 c = cover > 0 ? sum * (1.0 / cover) : Vec3();
            p[0] = uint8_t(std::lround(LinearToSrgb(c.x) * 255));
            p[1] = uint8_t(std::lround(LinearToSrgb(c.y) * 255));
            p[2] = uint8_t(std::lround(LinearToSrgb(c.z) * 255));
            p[3] = uint8_t(std::lround(a * 255));
        }
    return img;
}

}  // namespace assetgen
