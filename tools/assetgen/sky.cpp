#include "sky.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace assetgen {

namespace {

// The six sides as the sky box draws them: first, second and third vertex of each
// square on the unit cube (the box is this times 1000), resource order 107..112.
const SkyFaceFrame kFaces[kSkyFaceCount] = {
    {{1, 1, -1}, {0, 0, 2}, {0, -2, 0}},    // 107, +x
    {{-1, 1, 1}, {0, 0, -2}, {0, -2, 0}},   // 108, -x
    {{-1, 1, 1}, {2, 0, 0}, {0, 0, -2}},    // 109, +y, the zenith
    {{1, -1, -1}, {0, 0, 2}, {-2, 0, 0}},   // 110, -y
    {{-1, 1, -1}, {2, 0, 0}, {0, -2, 0}},   // 111, drawn at -z
    {{1, 1, 1}, {-2, 0, 0}, {0, -2, 0}},    // 112, drawn at +z
};

constexpr double kTexelSpan = kSkyFaceSize - 1;  // first to last texel centre
constexpr int kSuper = 2;                        // samples per texel, each axis
constexpr int kSuperSize = kSkyFaceSize * kSuper;

Vec3 FaceNormal(int face) {
    const SkyFaceFrame& f = kFaces[face];
    return Normalize(f.corner + f.across * 0.5 + f.down * 0.5);
}

// --- the sky's parts, all in linear light ------------------------------------------

const Vec3 kZenith(0.0011, 0.0021, 0.0080);
const Vec3 kHaze(0.0125, 0.0225, 0.0330);
const Vec3 kSeaDark(0.0005, 0.0008, 0.0013);
const Vec3 kMoonColour(1.0, 0.965, 0.90);
const double kMoonRadius = 0.027;                // about 3 degrees across
const double kMoonElevation = 20.0 * kPi / 180;  // stands in view from most of the orbit
const double kMoonAzimuth = 8.0 * kPi / 180;     // from -x a little toward +z

double Elevation(const Vec3& d) { return std::asin(Clamp(d.y, -1.0, 1.0)); }

// Below the horizon everything but the elevation gradient fades out well before the
// bottom face begins (about -35 degrees), so that face is a function of elevation only:
// the cube map turns that face a quarter turn relative to the box, and a face that is
// the same under that turn shows the same in both.
double BelowHorizonWeight(double e) { return SmoothStep(-0.42, -0.02, e); }

struct Star {
    Vec3 dir;
    Vec3 colour;  // flux times tint
    double sigma; // angular radius (rad)
};

class SkyModel {
public:
    explicit SkyModel(const SkyParams& p) : seed_(p.seed) {
        moon_ = MoonDirection();
        moonU_ = Normalize(Cross(Vec3(0, 1, 0), moon_));
        moonV_ = Cross(moon_, moonU_);
        const double ga = 60.0 * kPi / 180, gt = 22.0 * kPi / 180;
        galaxyPole_ = Normalize(Vec3(std::cos(gt) * std::sin(ga), std::sin(gt), std::cos(gt) * std::cos(ga)));
        // The bright core of the band sits low over the +x horizon, opposite the moon.
        galaxyCore_ = Normalize(Cross(galaxyPole_, Vec3(0, 0, 1)));
        if (galaxyCore_.x < 0) galaxyCore_ = -galaxyCore_;
        MakeStars(p.starCount);
    }

    const std::vector<Star>& Stars() const { return stars_; }

    // Everything but the stars; `starLight` is what the star field adds at this sample.
    Vec3 Shade(const Vec3& d, const Vec3& starLight, double pixelAngle) const {
        const double e = Elevation(d);
        const double below = BelowHorizonWeight(e);
        const double cosMoon = Clamp(Dot(d, moon_), -1.0, 1.0);
        const double theta = std::acos(cosMoon);

        Vec3 c = Gradient(e);
        const double clear = Saturate(SmoothStep(-0.01, 0.40, e));  // haze hides the far sky
        if (e > -0.02) c += Galaxy(d) * (clear * clear) + starLight * clear;

        // The moon: a limb-darkened disc with soft grey maria, in front of the stars.
        if (theta < kMoonRadius + 4 * pixelAngle) {
            const double cover = SmoothStep(kMoonRadius + pixelAngle, kMoonRadius - pixelAngle, theta);
            const double r = Saturate(theta / kMoonRadius);
            const double mu = std::sqrt(1.0 - r * r);
            const double x = Dot(d, moonU_) / kMoonRadius, y = Dot(d, moonV_) / kMoonRadius;
            const double maria = SmoothStep(-0.05, 0.45, Fbm(Vec3(x * 1.3 + 4.1, y * 1.3 - 2.7, 0.5), 4, seed_ + 71));
            const double craters = Fbm(Vec3(x * 7.0, y * 7.0, 9.1), 3, seed_ + 73);
            const double albedo = (1.0 - 0.33 * maria) * (1.0 + 0.06 * craters);
            const Vec3 disc = kMoonColour * (0.86 * (0.62 + 0.38 * mu) * albedo);
            c = Lerp(c, disc, cover);
        }

        // Halo and wide glow around the moon, and the moonlit haze at the horizon.
        const double halo = 0.080 * std::exp(-std::max(theta - kMoonRadius, 0.0) / 0.012) +
                            0.030 * std::exp(-theta / 0.070) + 0.013 * std::exp(-theta / 0.30) +
                            0.005 * std::exp(-theta / 1.0);
        c += Vec3(0.88, 0.93, 1.0) * (halo * below);

        // The glade: the far water under the moon catches its light in a vertical streak.
        if (e < 0.0) {
            const double az = std::atan2(d.z, -d.x) - kMoonAzimuth;
            const double spread = 0.05 + 0.6 * (-e);
            const double glade = std::exp(-(az * az) / (spread * spread)) * std::exp(e / 0.06);
            c += Vec3(0.85, 0.9, 1.0) * (0.030 * glade * below);
        }

        // Thin clouds low over the horizon, lit on the side that faces the moon.
        if (e > 0.015 && e < 0.55) {
            double alpha = 0;
            const Vec3 light = Cloud(d, e, theta, alpha);
            c = c * (1.0 - alpha) + light * alpha;
        }
        return c;
    }

private:
    Vec3 Gradient(double e) const {
        if (e >= 0) {
            // A soft band of haze just above the horizon, no sharp line at it.
            const double t = 0.5 * std::exp(-std::pow((e - 0.01) / 0.06, 2.0)) + 0.3 * std::exp(-e / 0.2) +
                             0.2 * std::exp(-e / 0.7);
            return kZenith + (kHaze - kZenith) * t;
        }
        const double t = 0.5 * std::exp(-std::pow((e - 0.01) / 0.045, 2.0)) + 0.5 * std::exp(e / 0.18);
        return kSeaDark + (kHaze - kSeaDark) * t;
    }

    Vec3 Galaxy(const Vec3& d) const {
        const double b = std::asin(Clamp(Dot(d, galaxyPole_), -1.0, 1.0));
        if (std::fabs(b) > 0.7) return {};
        const double core = std::exp(-std::pow(std::acos(Clamp(Dot(d, galaxyCore_), -1.0, 1.0)) / 0.9, 2.0));
        const double clumps = 0.55 + 0.45 * Fbm(d * 3.2, 5, seed_ + 11);
        const double fine = 0.8 + 0.2 * Fbm(d * 14.0, 3, seed_ + 13);
        double lum = (0.0210 * std::exp(-std::pow(b / 0.15, 2.0)) + 0.0065 * std::exp(-std::pow(b / 0.38, 2.0))) *
                     std::max(clumps, 0.0) * fine * (0.8 + 1.6 * core);
        // Dark dust lanes along the middle of the band.
        const double lanes = SmoothStep(0.05, 0.55, Fbm(d * 5.5 + Vec3(3, 1, 7), 5, seed_ + 17)) *
                             std::exp(-std::pow((b - 0.02) / 0.075, 2.0));
        lum *= 1.0 - 0.8 * lanes;
        return Lerp(Vec3(0.85, 0.90, 1.05), Vec3(1.05, 0.95, 0.80), core) * lum;
    }

    Vec3 Cloud(const Vec3& d, double e, double theta, double& alpha) const {
        const double window = std::exp(-std::pow((e - 0.20) / 0.11, 2.0));
        if (window < 0.02) {
            alpha = 0;
            return {};
        }
        // Stretched along the horizon: noise that changes slowly in azimuth, fast in height.
        const Vec3 p(d.x * 2.1 + 5.0, e * 19.0, d.z * 2.1 - 3.0);
        const double n = Fbm(p, 6, seed_ + 31, 0.55) * 0.5 + 0.5;
        const double detail = Fbm(Vec3(d.x * 11, e * 60, d.z * 11), 3, seed_ + 37);
        const double dens = SmoothStep(0.45, 0.80, n + 0.10 * detail + 0.12 * window - 0.08);
        alpha = 0.85 * dens * window;
        const double lit = 0.110 * std::exp(-theta / 0.16) + 0.030 * std::exp(-theta / 0.6);
        const double edge = 1.5 - 0.9 * dens;  // thin edges let more moonlight through
        return Vec3(0.0050, 0.0068, 0.0105) + kMoonColour * (lit * edge);
    }

    void MakeStars(int count) {
        Rng rng(seed_ * 7919ull + 5);
        const int bandStars = count / 3;
        for (int k = 0; k < count + bandStars; ++k) {
            Vec3 dir;
            if (k < count) {
                dir = rng.UnitVector();
            } else {
                // Extra faint stars crowd the galaxy's band.
                const Vec3 u = Normalize(Cross(galaxyPole_, Vec3(0, 1, 0)));
                const Vec3 v = Cross(galaxyPole_, u);
                const double a = rng.Uniform(0, 2 * kPi), b = rng.Normal() * 0.12;
                dir = Normalize((u * std::cos(a) + v * std::sin(a)) * std::cos(b) + galaxyPole_ * std::sin(b));
            }
            // A power law: many faint stars, very few bright ones.
            const double u = 1.0 - rng.Uniform();
            double flux = 0.010 * std::pow(u, -1.0 / 1.15);
            if (k >= count) flux *= 0.6;
            flux = std::min(flux, 0.55);  // nothing outshines the moon
            const double temp = rng.Uniform();
            const double hueJitter = rng.Uniform(-1, 1);
            Vec3 tint = temp < 0.6 ? Lerp(Vec3(0.80, 0.90, 1.15), Vec3(1.0, 1.0, 1.0), temp / 0.6)
                                   : Lerp(Vec3(1.0, 1.0, 1.0), Vec3(1.18, 0.88, 0.62), (temp - 0.6) / 0.4);
            tint = tint * (1.0 + 0.05 * hueJitter);
            const double texel = (kPi / 2) / kSkyFaceSize;
            const double sigma = texel * (0.45 + 0.22 * std::log10(flux / 0.010 + 1.0));
            // Peak value from the flux: a brighter star is also a little larger.
            stars_.push_back({dir, tint * flux, sigma});
        }
    }

    uint32_t seed_;
    Vec3 moon_, moonU_, moonV_;
    Vec3 galaxyPole_, galaxyCore_;
    std::vector<Star> stars_;
};

// Sample position (in supersamples) of a direction on a face's plane.
bool ProjectToFace(int face, const Vec3& dir, double& sx, double& sy) {
    const SkyFaceFrame& f = kFaces[face];
    const Vec3 n = FaceNormal(face);
    const double dn = Dot(dir, n);
    if (dn < 0.35) return false;
    const Vec3 p = dir * (1.0 / dn) - f.corner;
    const double s = Dot(p, f.across) / 4.0, t = Dot(p, f.down) / 4.0;
    // Supersample X covers s = (X - 0.5) / (2 * 511), see RenderFace.
    sx = s * kTexelSpan * kSuper + 0.5;
    sy = t * kTexelSpan * kSuper + 0.5;
    return true;
}

void RenderFace(const SkyModel& model, int face, uint32_t seed, Image& out) {
    // Star field first, splatted by angle so a star on an edge lights both faces alike.
    std::vector<float> stars(size_t(kSuperSize) * kSuperSize * 3, 0.0f);
    const double sampleAngle = (kPi / 2) / kSuperSize;
    for (const Star& st : model.Stars()) {
        double cx, cy;
        if (!ProjectToFace(face, st.dir, cx, cy)) continue;
        const double radius = 4.0 * st.sigma / sampleAngle + 2.0;
        const int x0 = std::max(0, int(std::floor(cx - radius))), x1 = std::min(kSuperSize - 1, int(std::ceil(cx + radius)));
        const int y0 = std::max(0, int(std::floor(cy - radius))), y1 = std::min(kSuperSize - 1, int(std::ceil(cy + radius)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const Vec3 d = SkyTexelDirection(face, (x - 0.5) / kSuper, (y - 0.5) / kSuper);
                const double a = std::acos(Clamp(Dot(d, st.dir), -1.0, 1.0));
                const double w = std::exp(-0.5 * (a / st.sigma) * (a / st.sigma));
                if (w < 1e-4) continue;
                float* px = &stars[(size_t(y) * kSuperSize + x) * 3];
                px[0] += float(st.colour.x * w);
                px[1] += float(st.colour.y * w);
                px[2] += float(st.colour.z * w);
            }
    }

    out = Image(kSkyFaceSize, kSkyFaceSize, 3);
    Rng dither(uint64_t(seed) * 1000003ull + uint64_t(face) * 7777ull + 1);
    for (int j = 0; j < kSkyFaceSize; ++j)
        for (int i = 0; i < kSkyFaceSize; ++i) {
            Vec3 sum;
            for (int sj = 0; sj < kSuper; ++sj)
                for (int si = 0; si < kSuper; ++si) {
                    const int X = i * kSuper + si, Y = j * kSuper + sj;
                    const Vec3 d = SkyTexelDirection(face, (X - 0.5) / kSuper, (Y - 0.5) / kSuper);
                    const float* st = &stars[(size_t(Y) * kSuperSize + X) * 3];
                    sum += model.Shade(d, Vec3(st[0], st[1], st[2]), sampleAngle);
                }
            sum *= 1.0 / (kSuper * kSuper);
            uint8_t* px = out.At(i, j);
            const double c[3] = {sum.x, sum.y, sum.z};
            for (int k = 0; k < 3; ++k) {
                // Triangular dither of one level hides banding in the long dark gradients.
                const double n = (dither.Uniform() + dither.Uniform() - 1.0);
                const double v = LinearToSrgb(c[k]) * 255.0 + n;
                px[k] = uint8_t(Clamp(std::floor(v + 0.5), 0.0, 255.0));
            }
        }
}

}  // namespace

const SkyFaceFrame& SkyFace(int face) { return kFaces[face]; }

Vec3 SkyTexelDirection(int face, double i, double j) {
    const SkyFaceFrame& f = kFaces[face];
    return Normalize(f.corner + f.across * (i / kTexelSpan) + f.down * (j / kTexelSpan));
}

void SkyDirectionToTexel(const Vec3& dir, int& face, double& i, double& j) {
    const double ax = std::fabs(dir.x), ay = std::fabs(dir.y), az = std::fabs(dir.z);
    if (ax >= ay && ax >= az) face = dir.x > 0 ? 0 : 1;
    else if (ay >= az) face = dir.y > 0 ? 2 : 3;
    else face = dir.z < 0 ? 4 : 5;
    const SkyFaceFrame& f = kFaces[face];
    const double dn = Dot(dir, FaceNormal(face));
    const Vec3 p = dir * (1.0 / dn) - f.corner;
    i = Dot(p, f.across) / 4.0 * kTexelSpan;
    j = Dot(p, f.down) / 4.0 * kTexelSpan;
}

Vec3 MoonDirection() {
    return Normalize(Vec3(-std::cos(kMoonElevation) * std::cos(kMoonAzimuth), std::sin(kMoonElevation),
                          std::cos(kMoonElevation) * std::sin(kMoonAzimuth)));
}

void GenerateSky(const SkyParams& params, Image faces[kSkyFaceCount]) {
    const SkyModel model(params);
    std::vector<std::thread> workers;
    for (int f = 0; f < kSkyFaceCount; ++f)
        workers.emplace_back([&, f] { RenderFace(model, f, params.seed, faces[f]); });
    for (auto& w : workers) w.join();
}

Vec3 SampleSkyFaces(const Image faces[kSkyFaceCount], const Vec3& dir) {
    int face;
    double fi, fj;
    SkyDirectionToTexel(Normalize(dir), face, fi, fj);
    const Image& img = faces[face];
    fi = Clamp(fi, 0.0, img.width - 1.0);
    fj = Clamp(fj, 0.0, img.height - 1.0);
    const int i0 = std::min(int(fi), img.width - 2), j0 = std::min(int(fj), img.height - 2);
    const double ti = fi - i0, tj = fj - j0;
    Vec3 c;
    for (int k = 0; k < 4; ++k) {
        const int di = k & 1, dj = k >> 1;
        const double w = (di ? ti : 1 - ti) * (dj ? tj : 1 - tj);
        const uint8_t* p = img.At(i0 + di, j0 + dj);
        c += Vec3(SrgbToLinear(p[0] / 255.0), SrgbToLinear(p[1] / 255.0), SrgbToLinear(p[2] / 255.0)) * w;
    }
    return c;
}

}  // namespace assetgen
