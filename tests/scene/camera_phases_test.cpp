/*
 * Checks that equal seeds give equal camera phases, and that the phases stay within 0 to 20 at the
 * extreme seeds too.
 */
#include "scene/camera_path.h"

#include <gtest/gtest.h>

namespace {

TEST(CameraPhases, SameSecondSamePhasesEachWithinRange) {
    const CameraPath a = DrawCameraPhases(1767225600u);
    const CameraPath b = DrawCameraPhases(1767225600u);
    EXPECT_EQ(a.distancePhase, b.distancePhase);
    EXPECT_EQ(a.bearingPhase, b.bearingPhase);
    EXPECT_EQ(a.heightPhase, b.heightPhase);
    for (uint32_t seed : {0u, 1u, 0xFFFFFFFFu, 1767225601u}) {
        const CameraPath p = DrawCameraPhases(seed);
        for (int phase : {p.distancePhase, p.bearingPhase, p.heightPhase}) {
            EXPECT_GE(phase, 0);
            EXPECT_LE(phase, 20);
        }
    }
    // Seed 0 draws 38, 7719, 21238.
    const CameraPath zero = DrawCameraPhases(0);
    // The expected values fit a draw scaled by 20 / 32767 and cut to a whole number: 7719 gives
    // 4.71, so 4, and 21238 gives 12.96, so 12.
    EXPECT_EQ(zero.distancePhase, 0);
    EXPECT_EQ(zero.bearingPhase, 4);
    EXPECT_EQ(zero.heightPhase, 12);
}

}  // namespace
