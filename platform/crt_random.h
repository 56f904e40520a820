// The process-wide pseudo-random generator.
//
// The program carries its own instead of the C library's: every C runtime has a
// different rand(), and the sea's noise must be the same on every platform and run.
// Each rand() multiplies the state by 214013, adds 2531011 (mod 2^32) and returns
// bits 16..30 of the new state, 0..32767.
#pragma once

#include <cstdint>

namespace crt {

void srand(uint32_t seed);
int rand();

}  // namespace crt
