/*
 * Checks the reading of a 44-byte wave header and the mapping of percentage-like levels to volume
 * and pan. The header tests start from one consistent in-memory wave, overwrite chosen fields at
 * their byte offsets or cut the buffer short, and compare the reader's verdict. Because the
 * starting wave is accepted as it stands, a refusal comes from the change made to it.
 */
#include "sound/wave_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Stores the low byte first, as wave files do: 11025 (0x2B11) becomes 11 2B. It overwrites in
// place, so the buffer must already reach past `at + 1`.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A canonical header for mono 16-bit 11025 Hz followed by `samples` data bytes.
std::vector<uint8_t> MonoWave(uint32_t samples) {
    std::vector<uint8_t> b(44 + samples, 0);
    memcpy(&b[0], "RIFF", 4);
    Put32(b, 4, 36 + samples);
    memcpy(&b[8], "WAVEfmt ", 8);
    Put32(b, 16, 16);
    Put16(b, 20, 1);
    Put16(b, 22, 1);
    Put32(b, 24, 11025);
    // The derived fields must agree: block alignment is 1 channel * 16 bits / 8 = 2, and the byte
    // rate is 11025 * 2 = 22050.
    Put32(b, 28, 22050);
    Put16(b, 32, 2);
    Put16(b, 34, 16);
    memcpy(&b[36], "data", 4);
    Put32(b, 40, samples);
    return b;
}

TEST(WaveHeader, ReadsTheFormatOfAPlausibleHeader) {
    const std::vector<uint8_t> wave = MonoWave(8);
    WaveLayout layout;
    ASSERT_EQ(ReadWaveLayout(wave.data(), wave.size(), &layout), WaveProblem::None);
    EXPECT_EQ(layout.channels, 1);
    EXPECT_EQ(layout.samplesPerSecond, 11025u);
    EXPECT_EQ(layout.averageBytesPerSecond, 22050u);
    EXPECT_EQ(layout.blockAlign, 2);
    EXPECT_EQ(layout.bitsPerSample, 16);
    EXPECT_EQ(layout.dataSize, 8u);
}

TEST(WaveHeader, IgnoresChunkIdentifiersAndFormatTag) {
    std::vector<uint8_t> wave = MonoWave(4);
    // Twenty bytes cover both identifiers, the RIFF size and the format chunk's length, so none of
    // these may influence the result.
    memset(&wave[0], 'x', 20);
    Put16(wave, 20, 0x55);  // would be MP3; only PCM is ever played
    memset(&wave[36], 'y', 4);
    WaveLayout layout;
    EXPECT_EQ(ReadWaveLayout(wave.data(), wave.size(), &layout), WaveProblem::None);
}

TEST(WaveHeader, RefusesImplausibleHeaders) {
    struct Case {
        const char* what;
        size_t at;
        int width;
        uint32_t value;
        WaveProblem expected;
    };
    // One field is changed per row, which also fixes the order of checks: 24-bit samples no longer
    // fit the alignment of 2, yet the sample size must be reported. Likewise a zero rate comes
    // before the byte rate it contradicts. In the last row 44 + 0xFFFFFFD4 is 0 in 32 bits, so a
    // wrapped sum would pass as fitting.
    const Case cases[] = {
        {"no channels", 22, 2, 0, WaveProblem::NoChannels},
        {"block alignment of stereo on mono", 32, 2, 4, WaveProblem::BlockAlignMismatch},
        {"block alignment 0", 32, 2, 0, WaveProblem::BlockAlignMismatch},
        {"24-bit samples", 34, 2, 24, WaveProblem::UnsupportedSampleSize},
        {"0-bit samples", 34, 2, 0, WaveProblem::UnsupportedSampleSize},
        {"no sample rate", 24, 4, 0, WaveProblem::NoSampleRate},
        {"byte rate of another rate", 28, 4, 44100, WaveProblem::ByteRateMismatch},
        {"no samples", 40, 4, 0, WaveProblem::NoSamples},
        {"one byte more than there is", 40, 4, 9, WaveProblem::DataPastEnd},
        {"size that wraps around", 40, 4, 0xFFFFFFFF, WaveProblem::DataPastEnd},
        {"size of 2^32 - 44", 40, 4, 0xFFFFFFD4, WaveProblem::DataPastEnd},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> wave = MonoWave(8);
        if (c.width == 2) {
            Put16(wave, c.at, static_cast<uint16_t>(c.value));
        } else {
            Put32(wave, c.at, c.value);
        }
        WaveLayout layout;
        EXPECT_EQ(ReadWaveLayout(wave.data(), wave.size(), &layout), c.expected) << c.what;
    }
}

TEST(WaveHeader, StereoAndEightBitLayoutsAreAccepted) {
    std::vector<uint8_t> wave = MonoWave(8);
    Put16(wave, 22, 2);
    Put16(wave, 32, 4);
    // Two channels of 16 bits make 4-byte blocks, hence 11025 * 4 = 44100.
    Put32(wave, 28, 44100);
    WaveLayout layout;
    EXPECT_EQ(ReadWaveLayout(wave.data(), wave.size(), &layout), WaveProblem::None);
    wave = MonoWave(8);
    Put16(wave, 34, 8);
    Put16(wave, 32, 1);
    Put32(wave, 28, 11025);
    EXPECT_EQ(ReadWaveLayout(wave.data(), wave.size(), &layout), WaveProblem::None);
}

TEST(WaveHeader, EveryTruncationIsRefusedWithoutReadingPastIt) {
    const std::vector<uint8_t> wave = MonoWave(8);
    for (size_t length = 0; length < wave.size(); ++length) {
        // A buffer of exactly `length` bytes, so the sanitizer sees any overread.
        std::vector<uint8_t> cut(wave.begin(), wave.begin() + length);
        WaveLayout layout;
        const WaveProblem problem = ReadWaveLayout(cut.empty() ? nullptr : cut.data(), cut.size(), &layout);
        // From 44 to 51 bytes the header is whole but still announces 8 data bytes, more than
        // remain.
        EXPECT_EQ(problem, length < 44 ? WaveProblem::TooShort : WaveProblem::DataPastEnd) << length;
    }
}

TEST(WaveHeader, LevelsMapToHundredthsOfADecibel) {
    // The expected values fit 30 per level step for volume and 100 per step either side of 50 for
    // pan.
    const int levels[] = {0, 50, 100};
    const int volumes[] = {-3000, -1500, 0};
    const int pans[] = {-5000, 0, 5000};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(VolumeForLevel(levels[i]), volumes[i]);
        EXPECT_EQ(PanForLevel(levels[i]), pans[i]);
    }
}

}  // namespace
