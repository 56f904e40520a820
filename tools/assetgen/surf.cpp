#include "tools/assetgen/surf.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "tools/assetgen/common.h"

namespace assetgen {

namespace {

using Complex = std::complex<double>;

// Mixed-radix DFT by recursive decimation in time on the smallest prime factor. The loop
// length (93,500 = 2^2 * 5^3 * 11 * 17) has only small factors, so this stays quick.
void Dft(const Complex* in, size_t stride, size_t n, Complex* out, double sign) {
    if (n == 1) {
        out[0] = in[0];
        return;
    }
    size_t p = 2;
    while (n % p != 0) ++p;
    const size_t m = n / p;
    std::vector<Complex> sub(n);
    for (size_t r = 0; r < p; ++r) Dft(in + r * stride, stride * p, m, &sub[r * m], sign);
    const double w0 = sign * 2.0 * kPi / double(n);
    for (size_t k = 0; k < m; ++k)
        for (size_t q = 0; q < p; ++q) {
            const size_t idx = k + m * q;
            Complex acc = 0;
            for (size_t r = 0; r < p; ++r) acc += sub[r * m + k] * std::polar(1.0, w0 * double(r * idx % n));
            out[idx] = acc;
        }
}

std::vector<Complex> Transform(const std::vector<Complex>& x, bool inverse) {
    std::vector<Complex> out(x.size());
    Dft(x.data(), 1, x.size(), out.data(), inverse ? 1.0 : -1.0);
    if (inverse)
        for (Complex& c : out) c /= double(x.size());
    return out;
}

// White noise filtered circularly by a magnitude response: a periodic signal of exactly
// the loop length, so its end runs straight into its start.
std::vector<double> PeriodicNoise(Rng& rng, size_t n, double rate, double (*gain)(double f, const double* p),
                                  const double* params) {
    std::vector<Complex> x(n);
    for (Complex& c : x) c = rng.Normal();
    std::vector<Complex> spec = Transform(x, false);
    for (size_t k = 0; k < n; ++k) {
        const size_t kk = k <= n / 2 ? k : n - k;
        spec[k] *= gain(double(kk) * rate / double(n), params);
    }
    const std::vector<Complex> y = Transform(spec, true);
    std::vector<double> out(n);
    double rms = 0;
    for (size_t i = 0; i < n; ++i) rms += y[i].real() * y[i].real();
    rms = std::sqrt(rms / double(n));
    for (size_t i = 0; i < n; ++i) out[i] = y[i].real() / rms;
    return out;
}

// Band-pass with soft skirts (params: low edge, high edge, slope exponent above 300 Hz).
double BandGain(double f, const double* p) {
    if (f <= 0) return 0;
    const double lo = p[0], hi = p[1];
    const double hp = std::pow(f / lo, 4) / (1.0 + std::pow(f / lo, 4));
    const double lp = 1.0 / (1.0 + std::pow(f / hi, 4));
    const double tilt = f > 300 ? std::pow(f / 300.0, -p[2]) : 1.0;
    // Nothing much below 60 Hz: a small speaker would only flap at it.
    const double sub = std::pow(f / 60.0, 4) / (1.0 + std::pow(f / 60.0, 4));
    return hp * lp * tilt * sub;
}

double SlowGain(double f, const double* p) { return f > 0 && f < p[0] ? 1.0 : 0.0; }

struct Wave {
    double crash;     // seconds into the loop
    double strength;  // relative loudness
    double bright;    // share of the upper bands
};

// One breaking wave's envelope in band b at time d after its crash (d may be negative).
double WaveEnvelope(const Wave& w, int band, double d) {
    const double decay[4] = {1.9, 1.7, 1.35, 0.95};  // the high bands die first
    const double weight[4] = {0.75, 0.85, 0.62 + 0.2 * w.bright, 0.40 + 0.25 * w.bright};
    double e = 0;
    // The swell's approach: a low roar building for a second before the crest falls.
    if (band <= 1 && d > -1.0 && d < 0.3) e += (band == 0 ? 0.30 : 0.18) * std::pow(Saturate((d + 1.0) / 1.0), 3.0);
    if (d >= 0) {
        // The crest curls over and crashes within a quarter of a second, then hisses away.
        const double rise = 0.26;
        const double attack = d < rise ? 0.5 - 0.5 * std::cos(kPi * d / rise) : 1.0;
        e += attack * std::exp(-std::max(d - rise, 0.0) / decay[band]);
        // The backwash: a long, quiet hiss as the water runs back down the beach.
        const double wash = std::exp(-std::pow((d - 2.0) / 0.7, 2.0));
        e += (band >= 1 ? 0.15 : 0.05) * wash;
    }
    return w.strength * weight[band] * e;
}

}  // namespace

std::vector<int16_t> SynthesizeSurf(uint32_t seed) {
    const size_t n = kSurfSamples;
    const double rate = kSurfRate, period = double(n) / rate;
    Rng rng(seed * 0x9E3779B97F4A7C15ull + 3);

    const double bands[4][3] = {{55, 190, 0.0}, {170, 650, 0.25}, {600, 1900, 0.35}, {1700, 4800, 0.45}};
    std::vector<std::vector<double>> noise;
    for (const auto& b : bands) noise.push_back(PeriodicNoise(rng, n, rate, BandGain, b));
    // Turbulence: a slow, periodic flutter of the loudness within each crash.
    const double slow[1] = {7.0};
    const std::vector<double> flutter = PeriodicNoise(rng, n, rate, SlowGain, slow);

    // Three waves a loop, each its own size; the loop starts in the quiet between two.
    const Wave waves[] = {{1.05, 1.0, 0.8}, {3.85, 0.72, 0.4}, {6.35, 0.86, 1.0}};

    // Foam: sparse crackles in the top band, denser while a wave is fresh.
    std::vector<double> foam(n, 0.0);
    const int kernel = 24;
    for (int k = 0; k < 5200; ++k) {
        const size_t at = size_t(rng.Uniform() * double(n)) % n;
        const double t = double(at) / rate;
        double density = 0;
        for (const Wave& w : waves)
            for (int m = -1; m <= 1; ++m) {
                const double d = t - w.crash + m * period;
                if (d > 0) density += w.strength * std::exp(-d / 0.9) * (d < 0.15 ? d / 0.15 : 1.0);
            }
        if (rng.Uniform() > density) continue;
        const double amp = rng.Normal() * 0.6;
        for (int j = 0; j < kernel; ++j) {
            // A tiny decaying ring near 3 kHz, wrapped around the loop.
            const double s = amp * std::exp(-j / 5.0) * std::sin(2 * kPi * 3100.0 * j / rate);
            foam[(at + size_t(j)) % n] += s;
        }
    }

    std::vector<double> mix(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        double out = 0;
        for (int b = 0; b < 4; ++b) {
            double env = 0.02;  // the sea never quite falls silent
            for (const Wave& w : waves)
                for (int m = -1; m <= 1; ++m) env += WaveEnvelope(w, b, t - w.crash + m * period);
            const double turb = 1.0 + 0.28 * flutter[i] * std::min(env, 1.0);
            out += noise[b][i] * env * turb;
        }
        mix[i] = out + foam[i] * 0.35;
    }

    double peak = 0;
    for (double v : mix) peak = std::max(peak, std::fabs(v));
    // -3 dBFS peak: loud enough, and never at full scale.
    const double scale = 0.7079 * 32767.0 / peak;
    std::vector<int16_t> pcm(n);
    for (size_t i = 0; i < n; ++i) pcm[i] = int16_t(std::lround(mix[i] * scale));
    return pcm;
}

std::vector<uint8_t> EncodeWave(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    auto tag = [&](const char* s) { out.insert(out.end(), s, s + 4); };
    auto u16 = [&](uint32_t v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);              // PCM
    u16(1);              // mono
    u32(kSurfRate);
    u32(kSurfRate * 2);  // bytes per second
    u16(2);              // block alignment
    u16(16);             // bits per sample
    tag("data");
    u32(dataBytes);
    for (int16_t s : samples) u16(uint16_t(s));
    return out;
}

}  // namespace assetgen
