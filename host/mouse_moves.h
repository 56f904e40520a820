// When mouse moves end the saver: a handful of real changes of position, not the
// single move a window receives when it appears or when the mouse is nudged.
#pragma once

#include <cstdint>

struct MousePosition {
    int16_t x, y;
};

// The position nobody has seen yet.
constexpr MousePosition NoMousePosition = {-1, -1};

// Moves needed, counted from the last reset, before the saver asks to end.
constexpr uint32_t MouseMovesToEnd = 6;

// Counts a WM_MOUSEMOVE whose position parameter (low word x, high word y, each
// sign-extended) is `positionParam`. A move to the last position seen changes
// nothing. Otherwise the position is remembered and the counter goes up; true
// when the counter has now reached MouseMovesToEnd or more.
bool CountMouseMove(uint32_t positionParam, MousePosition* lastSeen, uint32_t* moveCount);
