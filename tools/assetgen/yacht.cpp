#include "tools/assetgen/yacht.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <array>
#include <functional>

namespace assetgen {

namespace {

double StationT(double z) { return (z - kSternZ) / (kBowZ - kSternZ); }

double Sheer(double t) {
    const double fwd = std::max(0.0, (t - 0.45) / 0.55), aft = std::max(0.0, (0.45 - t) / 0.45);
    return 14.0 + 1.3 * fwd * fwd + 0.35 * aft * aft;
}

double HalfBeam(double t) {
    if (t < 0.42) {
        const double a = (0.42 - t) / 0.42;
        return 6.3 - 1.3 * a * a;
    }
    const double s = (t - 0.42) / 0.58;
    // Nearly linear into the stem: a fine, sharp entry rather than a round bow.
    return std::max(0.05, 6.3 * std::pow(std::cos(Saturate(s) * kPi / 2), 0.9));
}

// Height of the canoe body's centreline: the stern lifts clear of the water, the forefoot
// rises into a raked stem.
double KeelLine(double t) {
    if (t < 0.45) return 7.6 + 3.0 * std::pow((0.45 - t) / 0.45, 1.7);
    return 7.6 + (Sheer(1.0) - 7.6) * std::pow((t - 0.45) / 0.55, 3.2);
}

double UvX(const AtlasRect& r, double f) { return (r.x0 + 1.5 + f * (r.x1 - r.x0 - 3.0)) / kAtlasSize; }
double UvY(const AtlasRect& r, double f) { return (r.y0 + 1.5 + f * (r.y1 - r.y0 - 3.0)) / kAtlasSize; }

// Points a range of triangles away from a reference point chosen per triangle.
void OrientAway(Mesh& m, size_t firstTri, const std::function<Vec3(const Vec3& centroid)>& inside) {
    auto P = [&](uint32_t i) { const MeshVertex& v = m.vertices[i]; return Vec3(v.x, v.y, v.z); };
    for (size_t t = firstTri; t < m.TriangleCount(); ++t) {
        uint32_t* tri = &m.indices[t * 3];
        const Vec3 a = P(tri[0]), b = P(tri[1]), c = P(tri[2]);
        const Vec3 centroid = (a + b + c) * (1.0 / 3.0);
        if (Dot(Cross(b - a, c - a), centroid - inside(centroid)) < 0) std::swap(tri[1], tri[2]);
    }
}

Vec3 Bezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, double w) {
    const double a = 1 - w;
    return p0 * (a * a * a) + p1 * (3 * a * a * w) + p2 * (3 * a * w * w) + p3 * (w * w * w);
}

constexpr double kRailHeight = 0.28;

// Half-section of the hull at station t, keel (k = 0) to deck edge, x >= 0.
std::vector<Vec3> Section(double t, int points) {
    const double z = kSternZ + t * (kBowZ - kSternZ);
    const double B = HalfBeam(t), D = Sheer(t), K = KeelLine(t);
    // Deadrise and bilge: slack and flat aft, a deep V forward.
    const double fwd = SmoothStep(0.45, 1.0, t), aft = SmoothStep(0.45, 0.0, t);
    const double a1 = Lerp(Lerp(0.55, 0.33, fwd), 0.62, aft), b1 = Lerp(Lerp(0.12, 0.38, fwd), 0.04, aft);
    const double a2 = Lerp(Lerp(0.96, 0.80, fwd), 1.0, aft), b2 = Lerp(Lerp(0.42, 0.72, fwd), 0.22, aft);
    const Vec3 p0(0, K, z), p1(B * a1, K + (D - K) * b1, z), p2(B * a2, K + (D - K) * b2, z), p3(B, D, z);
    std::vector<Vec3> out;
    for (int k = 0; k < points; ++k) {
        // Denser toward the turn of the bilge and the sheer, where the light turns.
        const double w = 0.5 - 0.5 * std::cos(kPi * k / (points - 1));
        out.push_back(Bezier(p0, p1, p2, p3, 0.15 * (double(k) / (points - 1)) + 0.85 * w));
    }
    return out;
}

double DeckCamber(double halfWidth) { return 0.22 * Saturate(halfWidth / 6.0); }

double RailWidth(double t) { return std::min(0.18, HalfBeam(t) * 0.4); }

double DeckHeight(double t, double x) {
    const double xe = std::max(HalfBeam(t) - RailWidth(t), 0.02);
    const double f = Saturate(std::fabs(x) / xe);
    return Sheer(t) + DeckCamber(xe) * (1 - f * f);
}

// Foil section of 12 points (closed loop, trailing edge first) for keel and rudder.
std::vector<Vec3> Foil(double y, double zLead, double zTrail, double thickness) {
    std::vector<Vec3> ring;
    const int half = 6;
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < half; ++k) {
            // Starboard from the trailing edge forward, then port from the leading edge aft.
            const double c = side == 0 ? 1.0 - double(k) / half : double(k) / half;
            const double xc = 0.5 - 0.5 * std::cos(kPi * c);
            const double yt = 5 * thickness *
                              (0.2969 * std::sqrt(xc) - 0.1260 * xc - 0.3516 * xc * xc + 0.2843 * xc * xc * xc -
                               0.1036 * xc * xc * xc * xc);
            const double chord = zLead - zTrail;
            ring.push_back(Vec3((side == 0 ? 1 : -1) * yt * chord, y, zLead - xc * chord));
        }
    return ring;
}

void AddFoil(Mesh& m, const std::vector<std::vector<Vec3>>& rings) {
    const size_t first = m.TriangleCount();
    std::vector<std::vector<uint32_t>> ids;
    for (const auto& ring : rings) {
        std::vector<uint32_t> r;
        for (const Vec3& p : ring) {
            double u, v;
            HullUv(p.z, p.y, u, v);
            r.push_back(m.Add(p, u, v));
        }
        ids.push_back(r);
    }
    const size_t n = rings[0].size();
    for (size_t r = 0; r + 1 < ids.size(); ++r)
        for (size_t k = 0; k < n; ++k) m.Quad(ids[r][k], ids[r][(k + 1) % n], ids[r + 1][(k + 1) % n], ids[r + 1][k]);
    // Close the tip.
    const auto& tip = ids.back();
    for (size_t k = 1; k + 1 < n; ++k) m.Tri(tip[0], tip[k], tip[k + 1]);
    const std::vector<Vec3>& root = rings.front();
    const std::vector<Vec3>& tipRing = rings.back();
    OrientAway(m, first, [&](const Vec3& c) {
        // The tip cap faces down; the sides face away from the chord line at their height.
        if (c.y < tipRing[0].y + 0.05) return Vec3(0, c.y + 1.0, c.z);
        const double f = Saturate((c.y - root[0].y) / (tipRing[0].y - root[0].y));
        const double zl = Lerp(root[n / 2].z, tipRing[n / 2].z, f), zt = Lerp(root[0].z, tipRing[0].z, f);
        return Vec3(0, c.y, Clamp(c.z, zt + 0.2, zl - 0.2));
    });
}

}  // namespace

double HullSheer(double z) { return Sheer(StationT(z)); }
double HullHalfBeam(double z) { return HalfBeam(StationT(z)); }

// Three quarters of the rows go to the topsides, where the stripes are; the bottom is one
// colour and makes do with the rest.
constexpr double kHullUvKnee = 9.6, kHullUvKneeFraction = 0.75;

void HullUv(double z, double y, double& u, double& v) {
    u = UvX(kAtlasHull, Saturate((z - kSternZ) / (kBowZ - kSternZ)));
    const double f = y >= kHullUvKnee
                         ? (kHullUvTop - y) / (kHullUvTop - kHullUvKnee) * kHullUvKneeFraction
                         : kHullUvKneeFraction + (kHullUvKnee - y) / (kHullUvKnee - kHullUvBottom) * (1 - kHullUvKneeFraction);
    v = UvY(kAtlasHull, Saturate(f));
}
double HullUvZ(double u) {
    const AtlasRect& r = kAtlasHull;
    const double f = (u * kAtlasSize - r.x0 - 1.5) / (r.x1 - r.x0 - 3.0);
    return kSternZ + f * (kBowZ - kSternZ);
}
double HullUvY(double v) {
    const AtlasRect& r = kAtlasHull;
    const double f = (v * kAtlasSize - r.y0 - 1.5) / (r.y1 - r.y0 - 3.0);
    if (f <= kHullUvKneeFraction) return kHullUvTop - f / kHullUvKneeFraction * (kHullUvTop - kHullUvKnee);
    return kHullUvKnee - (f - kHullUvKneeFraction) / (1 - kHullUvKneeFraction) * (kHullUvKnee - kHullUvBottom);
}

Mesh BuildHull() {
    Mesh m;
    const int stations = 44, girth = 15;
    std::vector<double> ts;
    for (int s = 0; s < stations; ++s) {
        // Closer stations toward the bow, where the lines curve most.
        const double f = double(s) / (stations - 1);
        ts.push_back(std::sin(f * kPi / 2) * 0.35 + f * 0.65);
    }
    for (double& t : ts) t = Saturate(t);
    ts.back() = 0.999;

    // --- shell: both sides share the centreline; the rail's outer face continues the topsides.
    const size_t shellFirst = m.TriangleCount();
    std::vector<std::vector<uint32_t>> shell(stations);
    for (int s = 0; s < stations; ++s) {
        std::vector<Vec3> sec = Section(ts[s], girth);
        sec.push_back(Vec3(sec.back().x, sec.back().y + kRailHeight, sec.back().z));
        const int n = int(sec.size());
        std::vector<uint32_t>& row = shell[s];
        row.resize(size_t(2 * n - 1));
        for (int k = 0; k < n; ++k) {
            double u, v;
            HullUv(sec[k].z, sec[k].y, u, v);
            row[size_t(n - 1 + k)] = m.Add(sec[k], u, v);
            if (k > 0) row[size_t(n - 1 - k)] = m.Add(Vec3(-sec[k].x, sec[k].y, sec[k].z), u, v);
        }
    }
    for (int s = 0; s + 1 < stations; ++s)
        for (size_t k = 0; k + 1 < shell[s].size(); ++k) m.Quad(shell[s][k], shell[s][k + 1], shell[s + 1][k + 1], shell[s + 1][k]);
    OrientAway(m, shellFirst, [](const Vec3& c) {
        const double t = StationT(c.z);
        return Vec3(0, 0.5 * (KeelLine(t) + Sheer(t)), c.z);
    });

    // --- transom and stem: flat closing faces with their own vertices (hard edges).
    for (int end = 0; end < 2; ++end) {
        const size_t first = m.TriangleCount();
        const int s = end == 0 ? 0 : stations - 1;
        std::vector<uint32_t> loop;
        for (uint32_t id : shell[s]) {
            const MeshVertex v = m.vertices[id];
            loop.push_back(m.Add(Vec3(v.x, v.y, v.z), v.u, v.v));
        }
        const size_t n = loop.size();
        for (size_t k = 0; k + 1 < n / 2; ++k) m.Quad(loop[k], loop[k + 1], loop[n - 2 - k], loop[n - 1 - k]);
        const double zEnd = m.vertices[loop[0]].z;
        OrientAway(m, first, [&](const Vec3& c) { return Vec3(c.x, c.y, zEnd + (end == 0 ? 1.0 : -1.0)); });
    }

    // --- toe rail top and inner face, then the cambered deck.
    const int deckAcross = 11;
    std::vector<std::array<uint32_t, 4>> railL(stations), railR(stations);
    std::vector<std::vector<uint32_t>> deck(stations);
    for (int s = 0; s < stations; ++s) {
        const double t = ts[s];
        const double z = kSternZ + t * (kBowZ - kSternZ);
        const double B = HalfBeam(t), D = Sheer(t), rw = RailWidth(t);
        for (int side = 0; side < 2; ++side) {
            const double sx = side == 0 ? 1.0 : -1.0;
            const Vec3 pts[4] = {{sx * B, D + kRailHeight, z}, {sx * (B - rw), D + kRailHeight, z},
                                 {sx * (B - rw), D + kRailHeight, z}, {sx * (B - rw), D, z}};
            auto& rail = side == 0 ? railR[s] : railL[s];
            for (int k = 0; k < 4; ++k) {
                double u, v;
                HullUv(z, pts[k].y, u, v);
                rail[size_t(k)] = m.Add(pts[k], u, v);
            }
        }
        const double xe = std::max(B - rw, 0.02);
        for (int j = 0; j < deckAcross; ++j) {
            const double x = xe * (2.0 * j / (deckAcross - 1) - 1.0);
            const Vec3 p(x, DeckHeight(t, x), z);
            deck[s].push_back(m.Add(p, UvX(kAtlasDeck, t), UvY(kAtlasDeck, 0.5 + x / 13.2)));
        }
    }
    {
        const size_t first = m.TriangleCount();
        for (int s = 0; s + 1 < stations; ++s) {
            for (auto* rail : {&railR, &railL}) {
                const auto& a = (*rail)[s];
                const auto& b = (*rail)[s + 1];
                m.Quad(a[0], a[1], b[1], b[0]);
                m.Quad(a[2], a[3], b[3], b[2]);
            }
            for (int j = 0; j + 1 < deckAcross; ++j) m.Quad(deck[s][j], deck[s][j + 1], deck[s + 1][j + 1], deck[s + 1][j]);
        }
        OrientAway(m, first, [](const Vec3& c) {
            // Rail tops and deck face up; the rail's inner face looks in toward the centreline.
            const double t = StationT(c.z);
            const double inner = HalfBeam(t) - RailWidth(t);
            if (std::fabs(std::fabs(c.x) - inner) < 0.03 && c.y < Sheer(t) + kRailHeight - 0.01)
                return Vec3(c.x * 2.0, c.y, c.z);
            return Vec3(c.x, c.y - 1.0, c.z);
        });
    }

    // --- coachroof: sloped sides, a crowned top, and closed front and back.
    {
        const int cs = 8, roofAcross = 7;
        const double zb0 = -6.8, zb1 = 4.9, zt0 = -6.5, zt1 = 4.1;
        auto baseHalf = [](double z) { return 3.3 - 1.0 * std::pow(std::max(0.0, (z - 0.5) / 4.4), 2.0); };
        std::vector<std::array<uint32_t, 4>> side(cs);  // base R, top R, top L, base L (side walls)
        std::vector<std::vector<uint32_t>> roof(cs);
        std::vector<std::vector<Vec3>> outline(cs);
        for (int s = 0; s < cs; ++s) {
            const double f = double(s) / (cs - 1);
            const double zb = Lerp(zb0, zb1, f), zt = Lerp(zt0, zt1, f);
            const double wb = baseHalf(zb), wt = baseHalf(zt) - 0.38;
            const double yb = DeckHeight(StationT(zb), wb) - 0.06;
            const double yt = Sheer(StationT(zt)) + 1.55;
            const Vec3 p[4] = {{wb, yb, zb}, {wt, yt, zt}, {-wt, yt, zt}, {-wb, yb, zb}};
            const double uz = (zb - zb0) / (zb1 - zb0);
            side[s] = {m.Add(p[0], UvX(kAtlasCabin, uz), UvY(kAtlasCabin, 1.0)),
                       m.Add(p[1], UvX(kAtlasCabin, uz), UvY(kAtlasCabin, 0.0)),
                       m.Add(p[2], UvX(kAtlasCabin, uz), UvY(kAtlasCabin, 0.0)),
                       m.Add(p[3], UvX(kAtlasCabin, uz), UvY(kAtlasCabin, 1.0))};
            outline[s].push_back(p[0]);
            for (int j = 0; j < roofAcross; ++j) {
                const double x = wt * (1.0 - 2.0 * j / (roofAcross - 1));
                const double fx = x / wt;
                const Vec3 q(x, yt + 0.22 * (1 - fx * fx), zt);
                roof[s].push_back(m.Add(q, UvX(kAtlasRoof, f), UvY(kAtlasRoof, 0.5 - x / 7.0)));
                outline[s].push_back(q);
            }
            outline[s].push_back(p[3]);
        }
        const size_t first = m.TriangleCount();
        for (int s = 0; s + 1 < cs; ++s) {
            m.Quad(side[s][0], side[s][1], side[s + 1][1], side[s + 1][0]);
            m.Quad(side[s][2], side[s][3], side[s + 1][3], side[s + 1][2]);
            for (int j = 0; j + 1 < roofAcross; ++j) m.Quad(roof[s][j], roof[s][j + 1], roof[s + 1][j + 1], roof[s + 1][j]);
        }
        for (int end = 0; end < 2; ++end) {
            const auto& o = outline[end == 0 ? 0 : cs - 1];
            std::vector<uint32_t> ids;
            for (const Vec3& p : o) {
                const double hf = Saturate((o[1].y + 0.2 - p.y) / (o[1].y + 0.2 - o[0].y));
                ids.push_back(m.Add(p, UvX(kAtlasCabin, end == 0 ? 0.0 : 1.0), UvY(kAtlasCabin, hf)));
            }
            // The outline is convex: a fan from its first point.
            for (size_t k = 1; k + 1 < ids.size(); ++k) m.Tri(ids[0], ids[k], ids[k + 1]);
        }
        OrientAway(m, first, [](const Vec3&) { return Vec3(0, 14.2, -1.0); });
    }

    // --- fin keel and spade rudder, below the waterline.
    {
        std::vector<std::vector<Vec3>> keel;
        for (int r = 0; r < 5; ++r) {
            const double f = r / 4.0;
            keel.push_back(Foil(Lerp(8.3, 3.0, f), Lerp(3.4, 1.2, f), Lerp(-3.6, -3.0, f), Lerp(0.11, 0.10, f)));
        }
        AddFoil(m, keel);
        std::vector<std::vector<Vec3>> rudder;
        for (int r = 0; r < 3; ++r) {
            const double f = r / 2.0;
            rudder.push_back(Foil(Lerp(9.9, 4.6, f), Lerp(-14.0, -14.6, f), Lerp(-16.5, -16.2, f), 0.12));
        }
        AddFoil(m, rudder);
    }
    return m;
}

// ------------------------------------------------------------------------------------------
// The rig.

namespace {

struct P2 {
    double s, h;
};

// Bowyer-Watson Delaunay triangulation of a small point set; returns index triples.
std::vector<std::array<int, 3>> Delaunay(const std::vector<P2>& pts) {
    struct Tri {
        int a, b, c;
        double cx, cy, r2;
    };
    std::vector<P2> p = pts;
    double minS = 1e9, maxS = -1e9, minH = 1e9, maxH = -1e9;
    for (const P2& q : p) {
        minS = std::min(minS, q.s), maxS = std::max(maxS, q.s);
        minH = std::min(minH, q.h), maxH = std::max(maxH, q.h);
    }
    const double span = std::max(maxS - minS, maxH - minH) * 100.0;
    const double cs = 0.5 * (minS + maxS), ch = 0.5 * (minH + maxH);
    const int n = int(p.size());
    p.push_back({cs - span, ch - span});
    p.push_back({cs + span, ch - span});
    p.push_back({cs, ch + span});
    auto make = [&](int a, int b, int c) {
        const double ax = p[a].s, ay = p[a].h, bx = p[b].s, by = p[b].h, cx = p[c].s, cy = p[c].h;
        const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
        const double ux = ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) + (cx * cx + cy * cy) * (ay - by)) / d;
        const double uy = ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) + (cx * cx + cy * cy) * (bx - ax)) / d;
        return Tri{a, b, c, ux, uy, (ax - ux) * (ax - ux) + (ay - uy) * (ay - uy)};
    };
    std::vector<Tri> tris{make(n, n + 1, n + 2)};
    for (int i = 0; i < n; ++i) {
        std::vector<std::array<int, 2>> edges;
        std::vector<Tri> keep;
        for (const Tri& t : tris) {
            const double dx = p[i].s - t.cx, dy = p[i].h - t.cy;
            if (dx * dx + dy * dy < t.r2) {
                edges.push_back({t.a, t.b});
                edges.push_back({t.b, t.c});
                edges.push_back({t.c, t.a});
            } else {
                keep.push_back(t);
            }
        }
        for (size_t e = 0; e < edges.size(); ++e) {
            bool shared = false;
            for (size_t f = 0; f < edges.size(); ++f)
                if (e != f && edges[e][0] == edges[f][1] && edges[e][1] == edges[f][0]) shared = true;
            if (!shared) keep.push_back(make(edges[e][0], edges[e][1], i));
        }
        tris.swap(keep);
    }
    std::vector<std::array<int, 3>> out;
    for (const Tri& t : tris)
        if (t.a < n && t.b < n && t.c < n) out.push_back({t.a, t.b, t.c});
    return out;
}

struct SailSpec {
    Vec3 tack;
    Vec3 luffDir;    // unit, tack to head
    Vec3 chordDir;   // unit, perpendicular to the luff, toward the clew
    double leeward;  // +1: the belly bulges toward +x
    double twist;    // radians, at the head
    double depth;    // camber as a fraction of the chord
    SailOutline outline;
    int luffPoints, footPoints, leechPoints, interiorPoints;
    AtlasRect region;
};

double OutlineWidth(const SailSpec& sp, double h) { return SailWidth(sp.outline, h); }

void AddSail(Mesh& m, const SailSpec& sp) {
    const SailOutline& o = sp.outline;
    const double L = o.luffLength, F = o.footLength;
    // Boundary: corners, then points along luff, foot and leech, nudged out a little so the
    // outline is strictly convex and every boundary point stays on the hull.
    std::vector<P2> pts{{0, 0}, {F, o.clewH}, {0, L}};
    for (int k = 1; k <= sp.luffPoints; ++k) pts.push_back({-0.12, L * k / (sp.luffPoints + 1)});
    for (int k = 1; k <= sp.footPoints; ++k) {
        const double f = double(k) / (sp.footPoints + 1);
        const double nx = -o.clewH, ny = F;  // outward normal of the foot line (downward)
        const double len = std::sqrt(nx * nx + ny * ny);
        pts.push_back({F * f + 0.12 * nx / len, o.clewH * f - 0.12 * ny / len});
    }
    for (int k = 1; k <= sp.leechPoints; ++k) {
        const double h = o.clewH + (L - o.clewH) * k / (sp.leechPoints + 1);
        pts.push_back({OutlineWidth(sp, h) + 0.06, h});
    }
    const size_t boundary = pts.size();
    // Interior: a staggered lattice, shrunk until it holds just enough points.
    auto inside = [&](double spacing, std::vector<P2>& out) {
        out.clear();
        const double rowH = spacing * 0.866;
        int row = 0;
        for (double h = rowH * 0.7; h < L - rowH * 0.5; h += rowH, ++row) {
            const double width = OutlineWidth(sp, h);
            for (double s = (row % 2 ? 0.5 : 1.0) * spacing * 0.75; s < width - spacing * 0.35; s += spacing) {
                if (o.clewH > 0 && h < o.clewH * s / F + spacing * 0.35) continue;
                out.push_back({s, h});
            }
        }
    };
    std::vector<P2> interior;
    double lo = 0.3, hi = 20.0;
    for (int it = 0; it < 60; ++it) {
        const double mid = 0.5 * (lo + hi);
        inside(mid, interior);
        if (int(interior.size()) >= sp.interiorPoints) lo = mid; else hi = mid;
    }
    inside(lo, interior);
    // Drop the extra points closest to the leech (they crowd the finest part).
    while (int(interior.size()) > sp.interiorPoints) {
        size_t worst = 0;
        double best = 1e9;
        for (size_t i = 0; i < interior.size(); ++i) {
            const double gap = OutlineWidth(sp, interior[i].h) - interior[i].s;
            if (gap < best) best = gap, worst = i;
        }
        interior.erase(interior.begin() + long(worst));
    }
    pts.insert(pts.end(), interior.begin(), interior.end());
    const auto tris = Delaunay(pts);
    const size_t expected = 2 * pts.size() - boundary - 2;
    // A boundary point off the hull would lose triangles; the rig's counts are checked
    // before anything is written, so saying so here is enough.
    if (tris.size() != expected)
        std::fprintf(stderr, "assetgen: sail triangulation gave %zu triangles, expected %zu\n", tris.size(), expected);

    const uint32_t base = uint32_t(m.vertices.size());
    for (const P2& q : pts) {
        const double h = Clamp(q.h, 0.0, L), fh = h / L;
        const double width = std::max(OutlineWidth(sp, h), 1e-6);
        const double u = Saturate(q.s / width);
        // Twist: the chord turns to leeward with height around the luff.
        const double tw = sp.twist * fh * sp.leeward;
        const Vec3 a = sp.luffDir, c0 = sp.chordDir;
        const Vec3 side = Cross(a, c0);
        const Vec3 chord = c0 * std::cos(tw) + side * std::sin(tw);
        Vec3 normal = Cross(a, chord);
        if (normal.x * sp.leeward < 0) normal = -normal;
        const double belly = 27.0 / 4.0 * u * (1 - u) * (1 - u);
        const Vec3 p = sp.tack + a * q.h + chord * q.s + normal * (sp.depth * width * belly);
        double fx, fy;
        SailToRegion(o, q.s, q.h, fx, fy);
        m.Add(p, UvX(sp.region, fx), UvY(sp.region, fy));
    }
    const size_t first = m.TriangleCount();
    for (const auto& t : tris) m.Tri(base + uint32_t(t[0]), base + uint32_t(t[1]), base + uint32_t(t[2]));
    // The front of each sail is its leeward, convex side.
    const double lee = sp.leeward;
    OrientAway(m, first, [lee](const Vec3& c) { return c - Vec3(lee, 0, 0); });
}

// A closed prism around the segment a-b with `sides` corners, elliptical radii r (across,
// in `across`) and q (the other way), scaled by taper at b.
void AddSpar(Mesh& m, const Vec3& a, const Vec3& b, const Vec3& across, int sides, double r, double q, double taper,
             double v0, double v1) {
    const Vec3 axis = Normalize(b - a);
    const Vec3 x = Normalize(across - axis * Dot(across, axis));
    const Vec3 y = Cross(axis, x);
    const size_t first = m.TriangleCount();
    uint32_t ring[2][16];
    for (int e = 0; e < 2; ++e)
        for (int k = 0; k < sides; ++k) {
            const double ang = 2 * kPi * (k + 0.5) / sides;
            const double sc = e == 0 ? 1.0 : taper;
            const Vec3 p = (e == 0 ? a : b) + x * (std::cos(ang) * r * sc) + y * (std::sin(ang) * q * sc);
            // Mirrored around so the wrap needs no seam.
            const double fu = 1.0 - std::fabs(1.0 - 2.0 * (k + 0.5) / sides);
            ring[e][k] = m.Add(p, UvX(kAtlasMetal, fu), UvY(kAtlasMetal, e == 0 ? v1 : v0));
        }
    for (int k = 0; k < sides; ++k) m.Quad(ring[0][k], ring[0][(k + 1) % sides], ring[1][(k + 1) % sides], ring[1][k]);
    for (int e = 0; e < 2; ++e)
        for (int k = 1; k + 1 < sides; ++k) m.Tri(ring[e][0], ring[e][k], ring[e][k + 1]);
    OrientAway(m, first, [&](const Vec3& c) {
        // Caps look along the axis, sides away from it.
        return a + axis * Clamp(Dot(c - a, axis), 0.05, Length(b - a) - 0.05);
    });
}

constexpr double kMastZ = 4.0;
constexpr double kMastBase = 15.0, kMastTop = 64.0;
constexpr double kBoomY = 18.7;
constexpr double kBoomAngle = 13.0 * kPi / 180;  // eased out to starboard

}  // namespace

constexpr double kMainTackY = kBoomY + 0.45, kMainHeadY = 62.6;
const Vec3 kJibTack(0, 15.9, 19.3);
const Vec3 kForestayTop(0, 56.0, kMastZ + 0.4);
const Vec3 kJibClew(2.9, 18.0, 6.4);
constexpr double kJibLuff = 36.0;

SailOutline MainsailOutline() { return {kMainHeadY - kMainTackY, 14.6, 0.0, 2.4}; }

SailOutline JibOutline() {
    const Vec3 luff = Normalize(kForestayTop - kJibTack);
    const Vec3 toClew = kJibClew - kJibTack;
    const double clewH = Dot(toClew, luff);
    return {kJibLuff, Length(toClew - luff * clewH), clewH, 0.5};
}

double SailWidth(const SailOutline& o, double h) {
    if (h < 0 || h > o.luffLength) return 0;
    if (h < o.clewH) return o.footLength * h / o.clewH;
    const double f = (h - o.clewH) / (o.luffLength - o.clewH);
    return o.footLength * (1 - f) + o.roach * 4 * f * (1 - f);
}

double SailUvSpan(const SailOutline& o) {
    double w = 0;
    for (int k = 0; k <= 100; ++k) w = std::max(w, SailWidth(o, o.luffLength * k / 100.0));
    return w + 0.3;
}

void SailToRegion(const SailOutline& o, double s, double h, double& fx, double& fy) {
    fx = Saturate(s / SailUvSpan(o));
    fy = Saturate(1.0 - h / o.luffLength);
}

void RegionToSail(const SailOutline& o, double fx, double fy, double& s, double& h) {
    s = fx * SailUvSpan(o);
    h = (1.0 - fy) * o.luffLength;
}

Mesh BuildRig() {
    Mesh m;
    // Mast: an elliptical, tapering section, deck-stepped on the coachroof.
    AddSpar(m, Vec3(0, kMastBase, kMastZ), Vec3(0, kMastTop, kMastZ), Vec3(1, 0, 0), 6, 0.30, 0.42, 0.6, 0.0, 0.72);
    // Boom: a box section from the mast's aft face to the clew.
    const Vec3 boomDir(std::sin(kBoomAngle), 0, -std::cos(kBoomAngle));
    const Vec3 gooseneck(0, kBoomY, kMastZ - 0.45);
    AddSpar(m, gooseneck, gooseneck + boomDir * 15.6, Vec3(0, 1, 0), 4, 0.34, 0.20, 0.85, 0.76, 1.0);

    SailSpec main;
    main.tack = Vec3(0, kMainTackY, kMastZ - 0.48);
    main.luffDir = Vec3(0, 1, 0);
    main.chordDir = boomDir;
    main.leeward = 1.0;
    main.twist = 0.20;
    main.depth = 0.075;
    main.outline = MainsailOutline();
    main.luffPoints = 1;
    main.footPoints = 1;
    main.leechPoints = 7;
    main.interiorPoints = 34;
    main.region = kAtlasMain;
    AddSail(m, main);

    // Jib: hanked on the forestay from the stemhead, sheeted to starboard, not overlapping
    // the mast by much.
    SailSpec jib;
    jib.tack = kJibTack;
    jib.luffDir = Normalize(kForestayTop - kJibTack);
    jib.outline = JibOutline();
    const Vec3 toClew = kJibClew - kJibTack;
    jib.chordDir = Normalize(toClew - jib.luffDir * jib.outline.clewH);
    jib.leeward = 1.0;
    jib.twist = 0.16;
    jib.depth = 0.085;
    jib.luffPoints = 1;
    jib.footPoints = 0;
    jib.leechPoints = 4;
    jib.interiorPoints = 17;
    jib.region = kAtlasJib;
    AddSail(m, jib);
    return m;
}

}  // namespace assetgen
