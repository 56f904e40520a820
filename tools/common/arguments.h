// Number arguments of the native tools' command lines. Every reader takes the whole of
// `text` and returns false, with its output untouched, for anything else.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tools {

// The number at the start of `text` as `read` (a strtol, strtod or strtof) gives it, and
// in `rest` what follows; false for no number or one beyond the type's range.
template <typename Number, typename Reader>
bool ReadNumber(const char* text, Reader read, Number* value, const char** rest) {
    char* end = nullptr;
    errno = 0;
    const Number v = read(text, &end);
    if (errno || end == text) return false;
    *value = v;
    *rest = end;
    return true;
}

// A decimal integer in [lo, hi].
inline bool ParseLong(const char* text, long lo, long hi, long* out) {
    long v = 0;
    const char* rest = nullptr;
    auto decimal = [](const char* t, char** end) { return std::strtol(t, end, 10); };
    if (!ReadNumber(text, decimal, &v, &rest) || *rest || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// A finite float, read as a float (so no double rounding on the way).
inline bool ParseFloat(const char* text, float* out) {
    float v = 0;
    const char* rest = nullptr;
    auto single = [](const char* t, char** end) { return std::strtof(t, end); };
    if (!ReadNumber(text, single, &v, &rest) || *rest || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// A number in (0, hi].
inline bool ParsePositive(const char* text, double hi, double* out) {
    double v = 0;
    const char* rest = nullptr;
    auto real = [](const char* t, char** end) { return std::strtod(t, end); };
    if (!ReadNumber(text, real, &v, &rest) || *rest || !(v > 0) || v > hi) return false;
    *out = v;
    return true;
}

// A duration in seconds: "90s", "45m", "5h", "3d", "2w", "1y" (365 days) or plain
// seconds; not negative and at most a thousand years.
inline bool ParseDuration(const char* text, double* seconds) {
    double v = 0;
    const char* unit = nullptr;
    auto real = [](const char* t, char** end) { return std::strtod(t, end); };
    if (!ReadNumber(text, real, &v, &unit) || !std::isfinite(v) || v < 0) return false;
    double scale = 1;
    if (!std::strcmp(unit, "") || !std::strcmp(unit, "s")) scale = 1;
    else if (!std::strcmp(unit, "m")) scale = 60;
    else if (!std::strcmp(unit, "h")) scale = 3600;
    else if (!std::strcmp(unit, "d")) scale = 86400;
    else if (!std::strcmp(unit, "w")) scale = 7 * 86400.0;
    else if (!std::strcmp(unit, "y")) scale = 365 * 86400.0;
    else return false;
    const double total = v * scale;
    if (!(total <= 1000 * 365 * 86400.0)) return false;
    *seconds = total;
    return true;
}

}  // namespace tools
