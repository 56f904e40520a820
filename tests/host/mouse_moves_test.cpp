// The rule that lets mouse moves end the saver.
#include "host/mouse_moves.h"

#include <gtest/gtest.h>

namespace {

uint32_t At(int16_t x, int16_t y) {
    return static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}

TEST(MouseMovesTest, TheSixthChangeOfPositionEndsTheSaver) {
    MousePosition last = NoMousePosition;
    uint32_t count = 0;
    for (int16_t i = 1; i <= 5; ++i) EXPECT_FALSE(CountMouseMove(At(i, i), &last, &count)) << i;
    EXPECT_TRUE(CountMouseMove(At(6, 6), &last, &count));
    EXPECT_EQ(count, 6u);
}

TEST(MouseMovesTest, RepeatedMovesToTheSamePositionDoNotCount) {
    MousePosition last = NoMousePosition;
    uint32_t count = 0;
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(CountMouseMove(At(300, 200), &last, &count));
    EXPECT_EQ(count, 1u);
    // Back and forth between two points counts every time.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(CountMouseMove(At(i % 2 ? 300 : 301, 200), &last, &count));
    EXPECT_TRUE(CountMouseMove(At(301, 200), &last, &count));
}

TEST(MouseMovesTest, PositionsAreSignExtendedSixteenBitHalves) {
    MousePosition last = {5, 5};
    uint32_t count = 0;
    EXPECT_FALSE(CountMouseMove(0xFFFE0010u, &last, &count));
    EXPECT_EQ(last.x, 16);
    EXPECT_EQ(last.y, -2);
    // A window left of the primary monitor: x negative, y positive.
    CountMouseMove(At(-1200, 40), &last, &count);
    EXPECT_EQ(last.x, -1200);
    EXPECT_EQ(last.y, 40);
}

TEST(MouseMovesTest, AMoveToTheUnseenPositionIsNotAChange) {
    MousePosition last = NoMousePosition;
    uint32_t count = 0;
    EXPECT_FALSE(CountMouseMove(0xFFFFFFFFu, &last, &count));
    EXPECT_EQ(count, 0u);
}

TEST(MouseMovesTest, AResetCounterNeedsSixFreshChanges) {
    MousePosition last = NoMousePosition;
    uint32_t count = 0;
    for (int16_t i = 1; i <= 4; ++i) CountMouseMove(At(i, 0), &last, &count);
    count = 0;  // as after the units are set up, or after a refused password
    // The last position is kept: moving to it again still does not count.
    EXPECT_FALSE(CountMouseMove(At(4, 0), &last, &count));
    for (int16_t i = 10; i < 15; ++i) EXPECT_FALSE(CountMouseMove(At(i, 0), &last, &count));
    EXPECT_TRUE(CountMouseMove(At(15, 0), &last, &count));
}

}  // namespace
