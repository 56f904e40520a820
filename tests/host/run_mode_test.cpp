/*
 * Checks how ReadRunMode turns a command line into a run mode and a window number. The program
 * path is passed over first, quoted or not, and the first switch after it picks the mode; without
 * one the result is Configure.
 */
#include "host/run_mode.h"

#include <gtest/gtest.h>

namespace {

struct RunModeCase {
    const char* commandLine;
    RunMode mode;
    int32_t window;
};

// Letters match in either case, and an unknown or absent letter after the slash or dash means
// FullScreen. The window is the first run of digits after the switch, kept in 32 bits, so
// 4294967295 reads as -1.
const RunModeCase kCases[] = {
    {"Velmaris.scr", Configure, 0},
    {"Velmaris.scr ", Configure, 0},
    {"", Configure, 0},
    {"C:\\Saver\\Velmaris.scr /c:1234", Configure, 1234},
    {"Velmaris.scr /c", Configure, 0},
    {"Velmaris.scr /C 77", Configure, 77},
    {"Velmaris.scr /P1234", Preview, 1234},
    {"Velmaris.scr /p 1234", Preview, 1234},
    {"Velmaris.scr /p abc 12", Preview, 12},
    {"Velmaris.scr /p", Preview, 0},
    {"Velmaris.scr -S", FullScreen, 0},
    {"Velmaris.scr /s", FullScreen, 0},
    {"Velmaris.scr /x", FullScreen, 0},
    {"Velmaris.scr /", FullScreen, 0},
    {"Velmaris.scr -", FullScreen, 0},
    {"Velmaris.scr /s 99", FullScreen, 0},  // only c, p and a take a window
    {"Velmaris.scr /t", TestWindow, 0},
    {"Velmaris.scr /T 5", TestWindow, 0},
    {"Velmaris.scr /a 42", SetPassword, 42},
    {"Velmaris.scr /A", SetPassword, 0},
    {"\"C:\\My Savers/-x\\Velmaris.scr\" /p 5", Preview, 5},
    {"\"C:\\My Savers/-x\\Velmaris.scr\"", Configure, 0},
    {"\"C:\\unterminated /s", Configure, 0},
    {"Velmaris.scr settings", Configure, 0},
    {"Velmaris.scr word /t", TestWindow, 0},
    {"C:/dir/Velmaris.scr", Configure, 0},  // the path's own slashes are skipped with it
    {"Velmaris.scr /c:-5", Configure, 5},   // a sign is not a digit
    {"Velmaris.scr /p 4294967295", Preview, -1},
};

TEST(ReadRunMode, ReadsEveryFormOfTheSwitch) {
    for (const RunModeCase& c : kCases) {
        // No row expects -99, so a window left unwritten fails even where 0 is expected.
        int32_t window = -99;
        EXPECT_EQ(ReadRunMode(c.commandLine, &window), c.mode) << c.commandLine;
        EXPECT_EQ(window, c.window) << c.commandLine;
    }
}

TEST(ReadRunMode, NullLineIsConfigure) {
    int32_t window = -99;
    EXPECT_EQ(ReadRunMode(nullptr, &window), Configure);
    EXPECT_EQ(window, 0);
}

}  // namespace
