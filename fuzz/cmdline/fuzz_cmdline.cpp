// Command lines of any bytes: the reader must stay inside the string and give one
// of the five modes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/run_mode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);  // stops at the first zero
    int32_t window = 0;
    const RunMode mode = ReadRunMode(line.c_str(), &window);
    if (mode < Configure || mode > SetPassword) abort();
    if (window != 0 && mode != Configure && mode != Preview && mode != SetPassword) abort();
    return 0;
}
