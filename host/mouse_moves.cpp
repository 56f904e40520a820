/*
 * Separates real changes of mouse position from repeated reports of the same one, and counts them
 * towards ending the saver.
 */
#include "host/mouse_moves.h"

bool CountMouseMove(uint32_t positionParam, MousePosition* lastSeen, uint32_t* moveCount) {
    const MousePosition now = {static_cast<int16_t>(positionParam & 0xFFFFu),
                               static_cast<int16_t>(positionParam >> 16)};
    if (now.x == lastSeen->x && now.y == lastSeen->y) return false;
    *lastSeen = now;
    *moveCount += 1;
    return *moveCount >= MouseMovesToEnd;
}
