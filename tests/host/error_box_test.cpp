// The error box of the error display: where it starts, how it bounces, and the
// clock between passes.
#include "host/error_box.h"

#include <gtest/gtest.h>

namespace {

const BoxRect Monitor1280 = {0, 0, 1280, 1024};

TEST(ErrorBoxTest, StartsCentredOnA1280x1024MonitorAndCrossesItIn10And20Seconds) {
    ErrorBox box = {};
    PlaceErrorBox(&box, Monitor1280, false);
    // Half of what the box leaves free: (0 + 1280 - 300) / 2 = 490 across and (0 + 1024 - 150) / 2
    // = 437 down.
    EXPECT_FLOAT_EQ(box.x, 490.0f);
    EXPECT_FLOAT_EQ(box.y, 437.0f);
    EXPECT_FLOAT_EQ(box.width, 300.0f);
    EXPECT_FLOAT_EQ(box.height, 150.0f);
    // Speeds are pixels per second, taken from the area's own size: 1280 / 10 = 128 and 1024 / 20
    // = 51.2.
    EXPECT_FLOAT_EQ(box.speedX, 128.0f);
    EXPECT_FLOAT_EQ(box.speedY, 51.2f);
}

TEST(ErrorBoxTest, StartsCentredInAnAreaThatDoesNotBeginAtTheOrigin) {
    ErrorBox box = {};
    PlaceErrorBox(&box, BoxRect{-1024, 100, 0, 868}, false);
    EXPECT_FLOAT_EQ(box.x, -662.0f);  // (-1024 + 0 - 300) / 2
    EXPECT_FLOAT_EQ(box.y, 409.0f);   // (100 + 868 - 150) / 2
    // The speed follows the extent, not the right or bottom coordinate: (0 - -1024) / 10 = 102.4
    // and (868 - 100) / 20 = 38.4. With the right edge at 0, using the coordinate would give no
    // speed at all.
    EXPECT_FLOAT_EQ(box.speedX, 102.4f);
    EXPECT_FLOAT_EQ(box.speedY, 38.4f);
}

TEST(ErrorBoxTest, FillsThePreviewAndStaysStill) {
    ErrorBox box = {};
    PlaceErrorBox(&box, BoxRect{0, 0, 152, 112}, true);
    const BoxRect r = ErrorBoxRect(box);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 152);
    EXPECT_EQ(r.bottom, 112);
    EXPECT_EQ(box.speedX, 0.0f);
    EXPECT_EQ(box.speedY, 0.0f);
}

TEST(ErrorBoxTest, RectangleTruncatesEveryEdgeTowardZero) {
    const BoxRect r = ErrorBoxRect(ErrorBox{10.9f, 20.5f, 300.0f, 150.0f, 0, 0});
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 310);   // 310.9
    EXPECT_EQ(r.bottom, 170);  // 170.5
}

struct BounceCase {
    const char* name;
    // Initialised in the order x, y, width, height, speedX, speedY.
    ErrorBox start;
    float dt;
    float x, y, speedX, speedY;  // after the step
};

class ErrorBoxBounceTest : public testing::TestWithParam<BounceCase> {};

TEST_P(ErrorBoxBounceTest, ReversesOnlyASpeedWhoseStepWouldCrossTheEdge) {
    const BounceCase& c = GetParam();
    ErrorBox box = c.start;
    BoxRect before, after;
    // The turn happens before the move, so the box travels the full step in the new direction. For
    // "right", 975 + 300 + 12.8 = 1287.8 lies past 1280, so speedX becomes -128 and x ends at 975
    // - 12.8 = 962.2.
    MoveErrorBox(&box, Monitor1280, c.dt, &before, &after);
    EXPECT_FLOAT_EQ(box.x, c.x);
    EXPECT_FLOAT_EQ(box.y, c.y);
    EXPECT_FLOAT_EQ(box.speedX, c.speedX);
    EXPECT_FLOAT_EQ(box.speedY, c.speedY);
}

// Both axes are tested separately, and "corner" turns both in one step. "leaving" still ends at
// 987.2 + 300 = 1287.2, outside the area; reversing there would send the box back out instead of
// letting it return.
INSTANTIATE_TEST_SUITE_P(
    Edges, ErrorBoxBounceTest,
    testing::Values(
        BounceCase{"inside", {490, 437, 300, 150, 128, 51.2f}, 0.5f, 554, 462.6f, 128, 51.2f},
        BounceCase{"right", {975, 437, 300, 150, 128, 51.2f}, 0.1f, 962.2f, 442.12f, -128, 51.2f},
        BounceCase{"left", {5, 437, 300, 150, -128, 51.2f}, 0.1f, 17.8f, 442.12f, 128, 51.2f},
        BounceCase{"bottom", {490, 870, 300, 150, 128, 51.2f}, 0.1f, 502.8f, 864.88f, 128, -51.2f},
        BounceCase{"top", {490, 2, 300, 150, 128, -51.2f}, 0.1f, 502.8f, 7.12f, 128, 51.2f},
        BounceCase{"corner", {975, 870, 300, 150, 128, 51.2f}, 0.1f, 962.2f, 864.88f, -128, -51.2f},
        // Landing exactly on the edge is still inside.
        BounceCase{"touching", {967.2f, 437, 300, 150, 128, 51.2f}, 0.1f, 980.0f, 442.12f, 128, 51.2f},
        // Moving away from an edge it already overlaps does not turn it round.
        BounceCase{"leaving", {1000, 437, 300, 150, -128, 51.2f}, 0.1f, 987.2f, 442.12f, -128, 51.2f},
        BounceCase{"first step", {490, 437, 300, 150, 128, 51.2f}, 0.0f, 490, 437, 128, 51.2f}),
    [](const testing::TestParamInfo<BounceCase>& test) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so the
        // space in "first step" has to go.
        std::string name = test.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(ErrorBoxTest, ReportsAChangeOnlyWhenTheTruncatedCornerMoves) {
    ErrorBox box = {490, 437, 300, 150, 128, 51.2f};
    BoxRect before, after;
    // The position advances even when the result is false: the fraction stays in the box and
    // counts towards the next whole pixel.
    EXPECT_FALSE(MoveErrorBox(&box, Monitor1280, 0.001f, &before, &after));  // 490.128, 437.05
    EXPECT_TRUE(MoveErrorBox(&box, Monitor1280, 0.01f, &before, &after));    // 491.408
    EXPECT_EQ(before.left, 490);
    EXPECT_EQ(after.left, 491);
    EXPECT_EQ(after.right, 791);
    EXPECT_EQ(before.top, after.top);
}

TEST(ErrorBoxTest, ReportsAVerticalMoveAlone) {
    ErrorBox box = {490, 437, 300, 150, 0, 51.2f};
    BoxRect before, after;
    // The left edge stays at 490 here, so a check of that edge alone would miss the move.
    EXPECT_TRUE(MoveErrorBox(&box, Monitor1280, 0.02f, &before, &after));  // 438.024
    EXPECT_EQ(before.top, 437);
    EXPECT_EQ(after.top, 438);
    EXPECT_EQ(after.bottom, 588);
}

TEST(ErrorStepClockTest, FirstStepIsZeroThenTheMillisecondsSinceTheLastStep) {
    ErrorStepClock clock;
    // There is no earlier reading yet; measuring from 0 would make this a step of 5 seconds.
    EXPECT_EQ(clock.Step(5000), 0.0f);
    EXPECT_FLOAT_EQ(clock.Step(5016), 0.016f);
    EXPECT_FLOAT_EQ(clock.Step(6016), 1.0f);
}

TEST(ErrorStepClockTest, SurvivesTheClockWrapping) {
    ErrorStepClock clock;
    clock.Step(0xFFFFFFF0u);
    // Unsigned subtraction carries over the wrap: 0x10 - 0xFFFFFFF0 = 0x20, which is 32 ms.
    EXPECT_FLOAT_EQ(clock.Step(0x10u), 0.032f);
}

}  // namespace
