// Number arguments of the native tools' command lines.
#pragma once

#include <cerrno>
#include <cstdlib>

namespace tools {

// The whole of `text` as a decimal integer in [lo, hi]; false (and `out` untouched) for
// anything else, an overflow included.
inline bool ParseLong(const char* text, long lo, long hi, long* out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

}  // namespace tools
