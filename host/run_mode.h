// What the system asked the saver to do, read from its command line.
#pragma once

#include <cstdint>

enum RunMode : int32_t {
    Configure = 0,    // c, or no switch: the configuration dialog
    Preview = 1,      // p <window>: the live preview inside the display settings
    FullScreen = 2,   // s, and every other letter: the saver on every monitor
    TestWindow = 3,   // t: the saver in an ordinary window
    SetPassword = 4,  // a <window>: the system's password-change dialog
};

// Reads the run mode from a whole command line (program path first, as
// GetCommandLineA gives it). `commandWindow` receives the window number that
// follows c, p or a, or 0 when there is none. `commandLine` must be
// zero-terminated; a null pointer reads as an empty line.
RunMode ReadRunMode(const char* commandLine, int32_t* commandWindow);
