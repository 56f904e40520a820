/*
 * Drifts a message box around an area and turns it back at the edges. Placement sets size and
 * speed, and each move then uses those speeds and may flip them, with the clock class supplying
 * the seconds. The position stays in floats, so steps smaller than a pixel add up, while callers
 * get whole-pixel rectangles.
 */
#include "host/error_box.h"

BoxRect ErrorBoxRect(const ErrorBox& box) {
    BoxRect r;
    r.left = static_cast<int32_t>(box.x);
    r.top = static_cast<int32_t>(box.y);
    r.right = static_cast<int32_t>(box.x + box.width);
    r.bottom = static_cast<int32_t>(box.y + box.height);
    return r;
}

void PlaceErrorBox(ErrorBox* box, const BoxRect& area, bool fillArea) {
    const float areaWidth = static_cast<float>(area.right - area.left);
    const float areaHeight = static_cast<float>(area.bottom - area.top);
    if (fillArea) {
        *box = ErrorBox{0.0f, 0.0f, areaWidth, areaHeight, 0.0f, 0.0f};
        return;
    }
    box->width = ErrorBoxWidth;
    box->height = ErrorBoxHeight;
    // Left plus right minus the width, halved, centres the box: in an area from 0 to 800 it starts
    // at x 250.
    box->x = static_cast<float>(area.left + area.right - ErrorBoxWidth) * 0.5f;
    box->y = static_cast<float>(area.top + area.bottom - ErrorBoxHeight) * 0.5f;
    box->speedX = areaWidth / 10.0f;
    box->speedY = areaHeight / 20.0f;
}

bool MoveErrorBox(ErrorBox* box, const BoxRect& area, float dt, BoxRect* before, BoxRect* after) {
    *before = ErrorBoxRect(*box);

    const float stepX = box->speedX * dt;
    // The direction is tested too, so a box already past an edge but heading back is not turned
    // round again. With right edge 800, x 499 and speed 80, a 0.1 s step would reach 807, so the
    // box goes to 491 instead.
    if ((box->speedX > 0.0f && box->x + stepX + box->width > static_cast<float>(area.right)) ||
        (box->speedX < 0.0f && box->x + stepX < static_cast<float>(area.left)))
        box->speedX = -box->speedX;
    const float stepY = box->speedY * dt;
    if ((box->speedY > 0.0f && box->y + stepY + box->height > static_cast<float>(area.bottom)) ||
        (box->speedY < 0.0f && box->y + stepY < static_cast<float>(area.top)))
        box->speedY = -box->speedY;

    box->x = box->x + box->speedX * dt;
    box->y = box->y + box->speedY * dt;

    *after = ErrorBoxRect(*box);
    return after->left != before->left || after->top != before->top;
}

float ErrorStepClock::Step(uint32_t now) {
    if (previous_ == 0) previous_ = now;
    const uint32_t elapsed = now - previous_;
    previous_ = now;
    return static_cast<float>(elapsed) / 1000.0f;
}
