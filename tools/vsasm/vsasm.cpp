// vsasm FILE: assembles a vs.1.1 shader text and prints its token stream in hex, one
// instruction a line (the version and end tokens on lines of their own), then the
// declaration constants that def instructions make.
#include "graphics/vs11_assembler.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vsasm FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vsasm: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    gfx::Vs11Result r;
    if (!gfx::AssembleVs11(text.data(), text.size(), &r)) {
        std::fprintf(stderr, "%s:%s\n", argv[1], r.error.c_str() + 5);  // "file:N: ..."
        return 1;
    }
    std::printf("%08X\n", static_cast<unsigned>(r.tokens.front()));
    for (size_t i = 0; i < r.instructionStarts.size(); ++i) {
        size_t end = i + 1 < r.instructionStarts.size() ? r.instructionStarts[i + 1] : r.tokens.size() - 1;
        for (size_t t = r.instructionStarts[i]; t < end; ++t) {
            std::printf(t == r.instructionStarts[i] ? "%08X" : " %08X", static_cast<unsigned>(r.tokens[t]));
        }
        std::printf("\n");
    }
    std::printf("%08X\n", static_cast<unsigned>(r.tokens.back()));
    if (!r.constantTokens.empty()) {
        std::printf("; declaration constants (def):\n");
        for (size_t t = 0; t < r.constantTokens.size(); t += 5) {
            std::printf("%08X %08X %08X %08X %08X\n", static_cast<unsigned>(r.constantTokens[t]),
                        static_cast<unsigned>(r.constantTokens[t + 1]), static_cast<unsigned>(r.constantTokens[t + 2]),
                        static_cast<unsigned>(r.constantTokens[t + 3]), static_cast<unsigned>(r.constantTokens[t + 4]));
        }
    }
    return 0;
}
