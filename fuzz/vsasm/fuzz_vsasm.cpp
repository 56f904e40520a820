// Feeds arbitrary text to the vs.1.1 assembler: it must refuse or succeed, never read
// past the text, and a success must be a well-formed stream.
#include "graphics/vs11_assembler.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gfx::Vs11Result r;
    bool ok = gfx::AssembleVs11(reinterpret_cast<const char*>(data), size, &r);
    if (ok) {
        if (r.tokens.size() < 2 || (r.tokens.front() & 0xFFFF0000u) != 0xFFFE0000u ||
            r.tokens.back() != 0x0000FFFFu || !r.error.empty()) {
            std::abort();
        }
        for (size_t start : r.instructionStarts) {
            if (start >= r.tokens.size() - 1) std::abort();
        }
    } else if (r.error.empty() || !r.tokens.empty() || r.errorLine <= 0) {
        std::abort();
    }
    return 0;
}
