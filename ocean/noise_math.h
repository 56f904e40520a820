// Arithmetic of the wave synthesis that must give the same bits on every platform.
// Internal to ocean/.
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define VELMARIS_OCEAN_SSE 1
#endif

namespace ocean_detail {

// Nearest integer, ties to even. A value outside the int32 range (or NaN) gives
// INT32_MIN: only such coordinates are out of range, and they are never on screen.
inline int32_t NearestInt32(float v) {
#ifdef VELMARIS_OCEAN_SSE
    // cvtss2si: the default rounding mode is nearest-even on every SSE target, and the
    // out-of-range answer is defined (0x80000000), unlike a C++ cast.
    return _mm_cvtss_si32(_mm_set_ss(v));
#else
    const float r = std::nearbyint(v);
    if (!(r >= -2147483648.0f && r < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(r);
#endif
}

// sin(x) to single precision for x in [0, pi], from a fixed sequence of double
// operations: C libraries disagree in the last bits, and the octave weights are rounded
// to integers, so they must not.
inline float SineSingle(float angle) {
    constexpr double kPi = 3.14159265358979323846;
    double x = angle;
    if (x > kPi / 2) x = kPi - x;  // sin(pi - x) = sin x; keeps the series short
    const double x2 = x * x;
    // Taylor series to x^23; the first omitted term is below 1e-20 at pi/2.
    double p = -1.0 / 25852016738884976640000.0;  // -1/23!
    p = p * x2 + 1.0 / 51090942171709440000.0;     // 1/21!
    p = p * x2 - 1.0 / 121645100408832000.0;       // 1/19!
    p = p * x2 + 1.0 / 355687428096000.0;          // 1/17!
    p = p * x2 - 1.0 / 1307674368000.0;            // 1/15!
    p = p * x2 + 1.0 / 6227020800.0;               // 1/13!
    p = p * x2 - 1.0 / 39916800.0;                 // 1/11!
    p = p * x2 + 1.0 / 362880.0;                   // 1/9!
    p = p * x2 - 1.0 / 5040.0;                     // 1/7!
    p = p * x2 + 1.0 / 120.0;                      // 1/5!
    p = p * x2 - 1.0 / 6.0;                        // 1/3!
    p = p * x2 + 1.0;
    return static_cast<float>(x * p);
}

}  // namespace ocean_detail
