// Pieces of the animation step, exposed for tests and tools. Internal to ocean/.
#pragma once

#include <cstdint>

// The cross-fade weights of one octave at fraction f in [0, 1): w0 for frame i, w1 for
// i + 1, w2 for i + 2. They sum to about amplitude * 16384.
struct OctaveWeights {
    int32_t w0, w1, w2;
};
OctaveWeights ComputeOctaveWeights(float f, float amplitude);

// Splits noise time t (>= 0) into the frame index i mod 256 and the fraction t - i.
// Values past the int32 range (decades of noise time) still give a defined
// frame; NaN or negative gives frame 0.
void SplitNoiseTime(float t, uint32_t* frame, float* fraction);
