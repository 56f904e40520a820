/*
 * Turns lattice coordinates and a seed into repeatable noise, and reads and writes whole files. A
 * hash gives each lattice point a pseudo-random gradient or value, a smooth fade blends
 * neighbouring points, and the fractal sums layer that noise with a different seed for each
 * octave. No state survives a call, so a noise value depends on its arguments alone.
 */
#include "common.h"

#include <cstdio>

namespace assetgen {

uint32_t Hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

namespace {

uint32_t HashLattice(int32_t x, int32_t y, int32_t z, uint32_t seed) {
    uint32_t h = Hash32(seed ^ 0x9E3779B9u);
    h = Hash32(h ^ static_cast<uint32_t>(x));
    h = Hash32(h ^ static_cast<uint32_t>(y) * 0x85EBCA6Bu);
    h = Hash32(h ^ static_cast<uint32_t>(z) * 0xC2B2AE35u);
    return h;
}

// Twelve edge directions of a cube, the classic gradient set.
double Grad(uint32_t h, double x, double y, double z) {
    switch (h % 12u) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x + z;
        case 5: return -x + z;
        case 6: return x - z;
        case 7: return -x - z;
        case 8: return y + z;
        case 9: return -y + z;
        case 10: return y - z;
        default: return -y - z;
    }
}

// Zero slope and curvature at t = 0 and t = 1 let neighbouring cells join without creases.
double Fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

}  // namespace

double GradientNoise(const Vec3& p, uint32_t seed) {
    const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy), iz = static_cast<int32_t>(fz);
    const double x = p.x - fx, y = p.y - fy, z = p.z - fz;
    const double u = Fade(x), v = Fade(y), w = Fade(z);
    double c[8];
    for (int i = 0; i < 8; ++i) {
        const int dx = i & 1, dy = (i >> 1) & 1, dz = (i >> 2) & 1;
        // Bits 0, 1 and 2 of i select the x, y and z side, so i = 5 is corner (1, 0, 1); the
        // blends below depend on this order.
        c[i] = Grad(HashLattice(ix + dx, iy + dy, iz + dz, seed), x - dx, y - dy, z - dz);
    }
    const double x00 = Lerp(c[0], c[1], u), x10 = Lerp(c[2], c[3], u);
    const double x01 = Lerp(c[4], c[5], u), x11 = Lerp(c[6], c[7], u);
    return Lerp(Lerp(x00, x10, v), Lerp(x01, x11, v), w);
}

double Fbm(const Vec3& p, int octaves, uint32_t seed, double gain) {
    double sum = 0, amp = 1, norm = 0;
    Vec3 q = p;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * GradientNoise(q, seed + static_cast<uint32_t>(i) * 1013u);
        norm += amp;
        amp *= gain;
        // A rotation-free offset per octave keeps the lattices from lining up.
        q = Vec3(q.x * 2.03 + 17.1, q.y * 2.03 - 9.7, q.z * 2.03 + 4.3);
    }
    // Dividing by the summed amplitudes keeps the scale independent of the octave count, which
    // must be at least 1 or this is 0 / 0.
    return sum / norm * 1.6;
}

double ValueNoise2(double x, double y, uint32_t seed, int period) {
    const double fx = std::floor(x), fy = std::floor(y);
    int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    const double tx = Fade(x - fx), ty = Fade(y - fy);
    auto at = [&](int32_t cx, int32_t cy) {
        // The second modulo handles negative cells: with period 8, cell -1 gives -1, then 7, so
        // the pattern wraps without a seam.
        if (period > 0) cx = ((cx % period) + period) % period;
        return (HashLattice(cx, cy, 0, seed) & 0xFFFFFF) / 16777215.0 * 2.0 - 1.0;
    };
    const double a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return Lerp(Lerp(a, b, tx), Lerp(c, d, tx), ty);
}

double Fbm2(double x, double y, int octaves, uint32_t seed, int period) {
    double sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * ValueNoise2(x, y, seed + static_cast<uint32_t>(i) * 7919u, period);
        norm += amp;
        amp *= 0.5;
        x *= 2.0;
        y *= 2.0;
        // The coordinates have doubled, so the period in cells doubles too and the wrap stays at
        // the same place in the caller's x.
        if (period > 0) period *= 2;
    }
    return sum / norm;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first so that it happens even after a short write, and its result counts
    // because buffered bytes may fail only on flushing.
    return std::fclose(f) == 0 && ok;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

}  // namespace assetgen
