// The canonical 44-byte RIFF wave header, as the surf resource carries it. Only
// that layout is understood: the chunk identifiers are not examined and PCM is
// assumed whatever the format tag says.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t WaveHeaderSize = 44;

// The format fields of the header, in the units the file gives them.
struct WaveLayout {
    uint16_t channels;
    uint32_t samplesPerSecond;
    uint32_t averageBytesPerSecond;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint32_t dataSize;  // sample bytes that follow the header
};

enum class WaveProblem {
    None,
    TooShort,               // fewer than 44 bytes
    NoChannels,             // channel count 0
    UnsupportedSampleSize,  // PCM in a plain format record is 8 or 16 bits
    NoSampleRate,           // 0 samples per second
    BlockAlignMismatch,     // block alignment is not channels x bytes per sample
    ByteRateMismatch,       // bytes per second is not rate x block alignment
    NoSamples,              // data size 0 (no buffer can be made for it)
    DataPastEnd,            // the announced samples reach past the given bytes
};

// Reads the header at the start of `bytes` (`size` bytes in all, samples
// included) into `layout` and says whether it describes a PCM sound that a
// sound buffer can be made from. Reads nothing beyond `size`. `layout` is
// filled as far as the header could be read, also when a problem is found.
WaveProblem ReadWaveLayout(const uint8_t* bytes, size_t size, WaveLayout* layout);

// Level mappings of the channel: hundredths of a decibel for a 0..100 level.
// Levels outside 0..100 are mapped by the same formula, not limited.
constexpr int32_t VolumeForLevel(int32_t level) { return (level - 100) * 30; }
constexpr int32_t PanForLevel(int32_t level) { return (level - 50) * 100; }
