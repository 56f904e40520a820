// The surf: waves breaking on a shore at night, as a loop that is periodic by construction.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

constexpr int kSurfRate = 11025;
constexpr int kSurfSamples = 93500;  // 187,000 data bytes of 16-bit mono

// The loop's samples.
std::vector<int16_t> SynthesizeSurf(uint32_t seed);
// A canonical 44-byte-header PCM wave file around them (mono, 16 bit, kSurfRate).
std::vector<uint8_t> EncodeWave(const std::vector<int16_t>& samples);

}  // namespace assetgen
