#include "tools/assetgen/atlas.h"

#include <cmath>

#include "tools/assetgen/yacht.h"

namespace assetgen {

namespace {

// All paint is mixed in linear light and stored as sRGB, as the sky is.
struct Canvas {
    std::vector<Vec3> px = std::vector<Vec3>(size_t(kAtlasSize) * kAtlasSize);
    Vec3& At(int x, int y) { return px[size_t(y) * kAtlasSize + x]; }
};

// Visits every texel of a region and a 2-texel margin around it, with the texel centre's
// position as fractions of the region's inner mapping (the same as the meshes' UvX/UvY).
template <typename F>
void PaintRegion(Canvas& c, const AtlasRect& r, F paint) {
    for (int y = std::max(0, r.y0 - 2); y < std::min(kAtlasSize, r.y1 + 2); ++y)
        for (int x = std::max(0, r.x0 - 2); x < std::min(kAtlasSize, r.x1 + 2); ++x) {
            // 3 x 3 samples a texel: stripes and seams are finer than a texel and must not alias.
            Vec3 sum;
            for (int k = 0; k < 9; ++k) {
                const double sx = x + (k % 3 + 0.5) / 3.0, sy = y + (k / 3 + 0.5) / 3.0;
                const double fx = Saturate((sx - r.x0 - 1.5) / (r.x1 - r.x0 - 3.0));
                const double fy = Saturate((sy - r.y0 - 1.5) / (r.y1 - r.y0 - 3.0));
                sum += paint(fx, fy, x, y);
            }
            c.At(x, y) = sum * (1.0 / 9.0);
        }
}

// A soft line: 1 at distance 0, falling to 0 at `width` (in the same units as d).
double Line(double d, double width) { return Saturate(1.0 - std::fabs(d) / width); }

const Vec3 kTeak(0.115, 0.068, 0.036);
const Vec3 kHullPaint(0.50, 0.49, 0.45);
const Vec3 kNavy(0.010, 0.016, 0.050);
const Vec3 kAntifouling(0.15, 0.022, 0.018);
const Vec3 kCloth(0.54, 0.53, 0.49);

Vec3 HullTexel(double fx, double fy, uint32_t seed) {
    const double u = (kAtlasHull.x0 + 1.5 + fx * (kAtlasHull.x1 - kAtlasHull.x0 - 3.0)) / kAtlasSize;
    const double v = (kAtlasHull.y0 + 1.5 + fy * (kAtlasHull.y1 - kAtlasHull.y0 - 3.0)) / kAtlasSize;
    const double z = HullUvZ(u), y = HullUvY(v);
    const double sheer = HullSheer(z);
    const double grain = Fbm2(z * 3.0, y * 40.0, 3, seed + 1);
    if (y > sheer) {  // varnished teak toe rail
        return kTeak * (1.25 + 0.25 * grain);
    }
    const double streak = 1.0 + 0.03 * Fbm2(z * 0.8, y * 6.0, 4, seed + 2);
    if (y < 10.02) {
        const double mottle = 1.0 + 0.12 * Fbm2(z * 0.7, y * 1.5, 4, seed + 3);
        return kAntifouling * mottle;
    }
    if (y < 10.48) return kNavy * streak;
    // Topsides: cream paint, a navy sheer stripe under the rail and a thin gold cove line,
    // a touch darker toward the water where it sees less of the sky.
    Vec3 c = kHullPaint * (streak * (0.82 + 0.18 * SmoothStep(10.4, 12.8, y)));
    const double stripe = SmoothStep(sheer - 0.62, sheer - 0.56, y) * (1 - SmoothStep(sheer - 0.30, sheer - 0.24, y));
    c = Lerp(c, kNavy, stripe);
    const double cove = Line(y - (sheer - 0.82), 0.05);
    c = Lerp(c, Vec3(0.30, 0.20, 0.06), cove * SmoothStep(-14, -10, z) * (1 - SmoothStep(15, 17.5, z)));
    return c;
}

Vec3 DeckTexel(double fx, double fy, uint32_t seed) {
    const double z = kSternZ + fx * (kBowZ - kSternZ);
    const double x = (fy - 0.5) * 13.2;
    const double plankW = 0.42;
    const double p = x / plankW + 0.5;
    const double plank = std::floor(p);
    const double inPlank = p - plank;
    // Planks have butt joints every few units, staggered from plank to plank.
    const double buttLen = 7.0, stagger = std::fmod(std::fabs(plank) * 2.7, buttLen);
    const double along = std::fmod(z + 40.0 + stagger, buttLen);
    const double tone = 0.85 + 0.3 * (Hash32(uint32_t(int(plank) + 1000) * 31u + uint32_t((z + 40.0 + stagger) / buttLen)) % 1000) / 1000.0;
    const double grain = 1.0 + 0.18 * Fbm2(z * 1.5, x * 25.0, 4, seed + 5);
    Vec3 c = kTeak * (tone * grain);
    const double seam = std::max(Line(inPlank, 0.09), Line(inPlank - 1.0, 0.09));
    const double butt = std::max(Line(along, 0.05), Line(along - buttLen, 0.05));
    c = c * (1.0 - 0.85 * std::max(seam, butt));
    // The cockpit well aft: darker, with a sole grating pattern.
    const double cx = std::fabs(x), inCockpit = (1 - SmoothStep(2.3, 2.45, cx)) * SmoothStep(-16.6, -16.4, z) *
                                              (1 - SmoothStep(-9.4, -9.2, z));
    if (inCockpit > 0) {
        const double grid = std::max(Line(std::fmod(z + 40.0, 0.5) - 0.25, 0.05), Line(std::fmod(x + 40.0, 0.5) - 0.25, 0.05));
        Vec3 well = kTeak * (0.55 * (1.0 - 0.5 * grid));
        // Benches along both sides.
        const double bench = SmoothStep(1.35, 1.45, cx);
        well = Lerp(well, kTeak * 0.95 * grain, bench);
        c = Lerp(c, well, inCockpit);
        c = c * (1.0 - 0.6 * Line(cx - 2.35, 0.08));  // coaming shadow line
    }
    return c;
}

Vec3 CabinSideTexel(double fx, double fy, uint32_t seed) {
    const double z = -6.8 + fx * (4.9 - -6.8);
    Vec3 c = kHullPaint * (0.95 + 0.03 * Fbm2(z * 2.0, fy * 8.0, 3, seed + 7));
    // A long tinted portlight and two small round ones forward.
    auto roundedBox = [](double px, double py, double cx, double cy, double hx, double hy, double r) {
        const double qx = std::max(std::fabs(px - cx) - hx + r, 0.0), qy = std::max(std::fabs(py - cy) - hy + r, 0.0);
        return std::sqrt(qx * qx + qy * qy) - r;
    };
    const double hy = fy * 1.6;  // the side is about 1.6 units tall
    double d = roundedBox(z, hy, -1.8, 0.72, 2.6, 0.26, 0.22);
    d = std::min(d, std::sqrt((z - 2.2) * (z - 2.2) + (hy - 0.72) * (hy - 0.72)) - 0.22);
    d = std::min(d, std::sqrt((z - 3.3) * (z - 3.3) + (hy - 0.72) * (hy - 0.72)) - 0.20);
    const double glass = 1 - SmoothStep(-0.02, 0.02, d);
    const double frame = Line(d - 0.035, 0.04);
    const Vec3 glassColour = Lerp(Vec3(0.006, 0.008, 0.014), Vec3(0.03, 0.04, 0.06), Saturate(1.0 - (hy - 0.46) / 0.52));
    c = Lerp(c, glassColour, glass);
    c = Lerp(c, Vec3(0.25, 0.25, 0.26), frame);
    c = Lerp(c, kTeak * 1.2, SmoothStep(0.10, 0.06, fy));  // teak trim at the top edge
    return c;
}

Vec3 RoofTexel(double fx, double fy, uint32_t seed) {
    const double z = -6.5 + fx * (4.1 - -6.5), x = (0.5 - fy) * 7.0;
    const double nonSkid = Fbm2(z * 22.0, x * 22.0, 2, seed + 9);
    Vec3 c = kHullPaint * (0.90 + 0.05 * nonSkid);
    // Forward hatch with a teak frame, and a smoky acrylic top.
    const double hx = std::fabs(x), hz = z - 1.6;
    const double inHatch = (1 - SmoothStep(0.95, 1.0, hx)) * (1 - SmoothStep(0.95, 1.0, std::fabs(hz)));
    const double inLens = (1 - SmoothStep(0.78, 0.82, hx)) * (1 - SmoothStep(0.78, 0.82, std::fabs(hz)));
    c = Lerp(c, kTeak * 1.1, inHatch);
    c = Lerp(c, Vec3(0.02, 0.025, 0.035), inLens);
    // Companionway slide aft.
    const double slide = (1 - SmoothStep(0.75, 0.8, hx)) * (1 - SmoothStep(-4.2, -4.0, z));
    c = Lerp(c, kTeak * 0.9, slide);
    return c;
}

Vec3 SailTexel(const SailOutline& o, bool battens, double fx, double fy, uint32_t seed) {
    double s, h;
    RegionToSail(o, fx, fy, s, h);
    const double width = SailWidth(o, Clamp(h, 0.0, o.luffLength));
    const double weave = Fbm2(s * 30.0, h * 30.0, 2, seed + 11);
    Vec3 c = kCloth * (0.97 + 0.03 * weave + 0.02 * Fbm2(s * 0.5, h * 0.3, 3, seed + 12));
    // Cross-cut panels: seams square to the leech.
    const double lx = -o.footLength, ly = o.luffLength - o.clewH;
    const double ll = std::sqrt(lx * lx + ly * ly);
    const double along = (s * lx + h * ly) / ll;  // distance along the leech direction
    const double panel = 2.6;
    const double q = along / panel - std::floor(along / panel);
    const double seam = std::max(Line(q - 0.04, 0.018), Line(q - 0.085, 0.012));
    c = c * (1.0 - 0.22 * seam);
    // Tabling along the leech and foot, and a darker bolt rope along the luff.
    const double toLeech = width - s;
    double toFoot = h;
    if (o.clewH > 0) {
        const double fl = std::sqrt(o.footLength * o.footLength + o.clewH * o.clewH);
        toFoot = (h * o.footLength - s * o.clewH) / fl;
    }
    c = c * (1.0 - 0.10 * SmoothStep(0.45, 0.25, toLeech) - 0.08 * SmoothStep(0.40, 0.2, toFoot));
    c = c * (1.0 - 0.30 * SmoothStep(0.25, 0.05, s));
    // Corner patches: layered reinforcement, darker with each layer.
    auto patch = [&](double cs, double ch, double radius) {
        const double d = std::sqrt((s - cs) * (s - cs) + (h - ch) * (h - ch));
        return 0.05 * (1 - SmoothStep(radius - 0.05, radius, d)) + 0.05 * (1 - SmoothStep(radius * 0.6 - 0.05, radius * 0.6, d));
    };
    const double patches = patch(0, 0, 2.2) + patch(o.footLength, o.clewH, 2.4) + patch(0, o.luffLength, 2.0);
    c = c * (1.0 - patches);
    if (battens) {
        for (int b = 1; b <= 4; ++b) {
            const double bh = o.luffLength * (0.18 * b + 0.04);
            const double bw = SailWidth(o, bh);
            const double len = b == 4 ? 0.92 * bw : 3.2 + 0.4 * b;
            const double onLine = Line(h - bh - (s - bw) * 0.08, 0.13);
            const double inLen = SmoothStep(bw - len - 0.1, bw - len + 0.1, s);
            c = c * (1.0 - 0.18 * onLine * inLen);
        }
        // A crescent moon on the upper mainsail.
        const double mcx = o.footLength * 0.28, mcy = o.luffLength * 0.80, r = 1.35;
        const double d1 = std::sqrt((s - mcx) * (s - mcx) + (h - mcy) * (h - mcy));
        const double d2 = std::sqrt((s - mcx - 0.55) * (s - mcx - 0.55) + (h - mcy - 0.25) * (h - mcy - 0.25));
        const double crescent = (1 - SmoothStep(r - 0.06, r + 0.06, d1)) * SmoothStep(r * 0.86 - 0.06, r * 0.86 + 0.06, d2);
        c = Lerp(c, kNavy * 2.5, crescent);
        // Headboard.
        c = Lerp(c, Vec3(0.22, 0.22, 0.23), (1 - SmoothStep(0.55, 0.6, s)) * SmoothStep(o.luffLength - 0.9, o.luffLength - 0.85, h));
    }
    return c;
}

Vec3 MetalTexel(double fx, double fy, uint32_t seed) {
    // Across the strip is around the spar (mirrored): a soft sheen in the middle makes the
    // thin spars read as round.
    const double sheen = std::exp(-std::pow((fx - 0.55) / 0.25, 2.0));
    const double streak = 1.0 + 0.06 * Fbm2(fx * 6.0, fy * 120.0, 3, seed + 13);
    Vec3 c = Vec3(0.30, 0.31, 0.33) * (streak * (0.85 + 0.35 * sheen));
    // Fittings: dark bands for spreaders and tangs on the mast part.
    if (fy < 0.72) {
        const double mastH = 1.0 - fy / 0.72;
        for (double band : {0.55, 0.82, 0.985})
            c = c * (1.0 - 0.6 * Line(mastH - band, 0.008));
    }
    return c;
}

}  // namespace

Image PaintAtlas(uint32_t seed) {
    Canvas c;
    for (Vec3& p : c.px) p = Vec3(0.05, 0.05, 0.05);
    PaintRegion(c, kAtlasHull, [&](double fx, double fy, int, int) { return HullTexel(fx, fy, seed); });
    PaintRegion(c, kAtlasDeck, [&](double fx, double fy, int, int) { return DeckTexel(fx, fy, seed); });
    PaintRegion(c, kAtlasCabin, [&](double fx, double fy, int, int) { return CabinSideTexel(fx, fy, seed); });
    PaintRegion(c, kAtlasRoof, [&](double fx, double fy, int, int) { return RoofTexel(fx, fy, seed); });
    const SailOutline main = MainsailOutline(), jib = JibOutline();
    PaintRegion(c, kAtlasMain, [&](double fx, double fy, int, int) { return SailTexel(main, true, fx, fy, seed); });
    PaintRegion(c, kAtlasJib, [&](double fx, double fy, int, int) { return SailTexel(jib, false, fx, fy, seed + 100); });
    PaintRegion(c, kAtlasMetal, [&](double fx, double fy, int, int) { return MetalTexel(fx, fy, seed); });

    Image img(kAtlasSize, kAtlasSize, 3);
    Rng dither(seed * 31ull + 7);
    for (int y = 0; y < kAtlasSize; ++y)
        for (int x = 0; x < kAtlasSize; ++x) {
            const Vec3 v = c.At(x, y);
            const double ch[3] = {v.x, v.y, v.z};
            for (int k = 0; k < 3; ++k) {
                const double n = dither.Uniform() + dither.Uniform() - 1.0;
                img.At(x, y)[k] = uint8_t(Clamp(std::floor(LinearToSrgb(ch[k]) * 255.0 + 0.5 * n + 0.5), 0.0, 255.0));
            }
        }
    return img;
}

}  // namespace assetgen
