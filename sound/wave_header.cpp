/*
 * Decodes little-endian header fields at fixed offsets, then checks them against each other and
 * against the byte count. The first problem met is returned. The fields are stored before these
 * checks, so a rejected header keeps its values, while null or short input leaves zeros.
 */
#include "sound/wave_header.h"

namespace {

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

WaveProblem ReadWaveLayout(const uint8_t* bytes, size_t size, WaveLayout* layout) {
    *layout = WaveLayout{};
    if (!bytes || size < WaveHeaderSize) return WaveProblem::TooShort;

    layout->channels = ReadU16(bytes + 22);
    layout->samplesPerSecond = ReadU32(bytes + 24);
    layout->averageBytesPerSecond = ReadU32(bytes + 28);
    layout->blockAlign = ReadU16(bytes + 32);
    layout->bitsPerSample = ReadU16(bytes + 34);
    layout->dataSize = ReadU32(bytes + 40);

    if (layout->channels == 0) return WaveProblem::NoChannels;
    if (layout->bitsPerSample != 8 && layout->bitsPerSample != 16) return WaveProblem::UnsupportedSampleSize;
    if (layout->samplesPerSecond == 0) return WaveProblem::NoSampleRate;
    const uint32_t frameBytes = static_cast<uint32_t>(layout->channels) * (layout->bitsPerSample / 8);
    if (layout->blockAlign != frameBytes) return WaveProblem::BlockAlignMismatch;
    // The product is taken in 64 bits so that a huge rate cannot wrap around to a matching value.
    if (static_cast<uint64_t>(layout->samplesPerSecond) * layout->blockAlign != layout->averageBytesPerSecond)
        return WaveProblem::ByteRateMismatch;
    if (layout->dataSize == 0) return WaveProblem::NoSamples;
    // size is at least 44 here, so the subtraction cannot wrap.
    if (layout->dataSize > size - WaveHeaderSize) return WaveProblem::DataPastEnd;
    return WaveProblem::None;
}
