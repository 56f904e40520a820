// Surf resources of any bytes: the header reader must stay inside them, and a sound
// it accepts must describe whole sample frames that lie inside the bytes.
#include <cstdint>
#include <cstdlib>

#include "sound/wave_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WaveLayout layout;
    if (ReadWaveLayout(data, size, &layout) != WaveProblem::None) return 0;
    if (size < WaveHeaderSize || layout.dataSize == 0 || layout.dataSize > size - WaveHeaderSize) std::abort();
    if (layout.channels == 0 || layout.samplesPerSecond == 0) std::abort();
    if (layout.bitsPerSample != 8 && layout.bitsPerSample != 16) std::abort();
    if (layout.blockAlign != layout.channels * (layout.bitsPerSample / 8)) std::abort();
    // Touch every announced sample byte as the buffer copy would, so that a reach past
    // the input is seen by AddressSanitizer.
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < layout.dataSize; ++i) sum = uint8_t(sum + data[WaveHeaderSize + i]);
    (void)sum;
    return 0;
}
