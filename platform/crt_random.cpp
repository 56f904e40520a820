/*
 * Callers draw from one shared sequence, so call order matters.
 */
#include "platform/crt_random.h"

namespace crt {
namespace {
// Unseeded, rand() first returns 41.
uint32_t state = 1;
}

void srand(uint32_t seed) { state = seed; }

int rand() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

}  // namespace crt
