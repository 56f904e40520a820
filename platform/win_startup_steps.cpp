#include "platform/win_startup_steps.h"

#include <windows.h>

#include <cstdio>

namespace {

// The steps printed so far, by their literal's address; a fixed table, so marking
// never allocates. Read and written under the lock of MarkStartupStep.
constexpr int kMaxSteps = 32;
const char* printed[kMaxSteps];

bool FirstTime(const char* step) {
    for (const char*& seen : printed) {
        if (seen == step) return false;
        if (seen == nullptr) {
            seen = step;
            return true;
        }
    }
    return false;  // the table is full: stay quiet rather than repeat
}

// Milliseconds since the process was created. The creation time is the system
// clock's; it is tied to the performance counter once, at the first mark.
double MillisecondsSinceCreation() {
    static LARGE_INTEGER frequency, counterAtAnchor;
    static double anchorMs = -1.0;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (anchorMs < 0.0) {
        QueryPerformanceFrequency(&frequency);
        FILETIME created, exited, kernel, user, system;
        GetSystemTimeAsFileTime(&system);
        counterAtAnchor = now;
        double sinceCreation = 0.0;
        if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
            ULARGE_INTEGER c, s;
            c.LowPart = created.dwLowDateTime;
            c.HighPart = created.dwHighDateTime;
            s.LowPart = system.dwLowDateTime;
            s.HighPart = system.dwHighDateTime;
            if (s.QuadPart > c.QuadPart) sinceCreation = double(s.QuadPart - c.QuadPart) / 10000.0;
        }
        anchorMs = sinceCreation;
    }
    return anchorMs + double(now.QuadPart - counterAtAnchor.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

}  // namespace

void MarkStartupStep(const char* step) {
    // A spin lock that needs no construction: the table, the anchor and the line.
    static volatile LONG busy = 0;
    while (InterlockedExchange(&busy, 1) != 0) Sleep(0);
    char line[128];
    const bool first = FirstTime(step);
    if (first) std::snprintf(line, sizeof line, "velmaris start-up: %s at %.1f ms\n", step, MillisecondsSinceCreation());
    InterlockedExchange(&busy, 0);
    if (first) OutputDebugStringA(line);
}
