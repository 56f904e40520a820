#include "host/run_mode.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number of any length wraps like the 32-bit arithmetic it is taken from,
// instead of overflowing a signed integer.
int32_t ReadWindowNumber(const char* p) {
    uint32_t value = 0;
    while (IsDigit(*p)) {
        value = value * 10u + static_cast<uint32_t>(*p - '0');
        ++p;
    }
    return static_cast<int32_t>(value);
}

}  // namespace

RunMode ReadRunMode(const char* commandLine, int32_t* commandWindow) {
    int32_t window = 0;
    RunMode mode = Configure;
    const char* p = commandLine ? commandLine : "";

    // Skip the program path: quoted as a whole, or up to the first space.
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') ++p;
        if (*p == '"') ++p;
    } else {
        while (*p && *p != ' ') ++p;
        if (*p == ' ') ++p;
    }

    while (*p && *p != '/' && *p != '-') ++p;
    if (*p) {
        ++p;  // past the '/' or '-'
        const char letter = *p;
        switch (letter | 0x20) {  // one case for upper and lower letters
        case 'c': mode = Configure; break;
        case 'p': mode = Preview; break;
        case 't': mode = TestWindow; break;
        case 'a': mode = SetPassword; break;
        default: mode = FullScreen; break;
        }
        if (letter == '\0') mode = FullScreen;  // a lone switch at the end
        if (letter != '\0' && (mode == Configure || mode == Preview || mode == SetPassword)) {
            const char* q = p + 1;
            while (*q && !IsDigit(*q)) ++q;
            if (IsDigit(*q)) window = ReadWindowNumber(q);
        }
    }

    if (commandWindow) *commandWindow = window;
    return mode;
}
