// The framed message box of the error display: where it starts, how it drifts
// and bounces inside its window, and the clock step between two display passes.
#pragma once

#include <cstdint>

// x, y, width and height in the client coordinates of the monitor's window,
// speeds in pixels per second. A width of 0 means the box has not been placed.
struct ErrorBox {
    float x, y, width, height;
    float speedX, speedY;
};

// An integer rectangle, laid out like the system's RECT.
struct BoxRect {
    int32_t left, top, right, bottom;
};

constexpr float ErrorBoxWidth = 300.0f;
constexpr float ErrorBoxHeight = 150.0f;

// The box as the painter sees it: each edge truncated toward zero.
BoxRect ErrorBoxRect(const ErrorBox& box);

// Places a box that has no width yet. `fillArea` (the preview) makes it cover
// the whole area, motionless; otherwise it starts centred, 300 x 150, and crosses
// the area in about 10 s horizontally and 20 s vertically.
void PlaceErrorBox(ErrorBox* box, const BoxRect& area, bool fillArea);

// Moves a placed box by `dt` seconds, reversing a speed whose step would cross
// the matching edge of `area`. True when the truncated left or top edge changed,
// with the rectangles before and after the move (the parts to repaint).
bool MoveErrorBox(ErrorBox* box, const BoxRect& area, float dt, BoxRect* before, BoxRect* after);

// Seconds between two passes of the error display on the millisecond clock; the
// first pass gives 0. The subtraction is unsigned, so the clock may wrap.
class ErrorStepClock {
public:
    float Step(uint32_t nowMilliseconds);

private:
    uint32_t previous_ = 0;
};
