#include "scene/camera_path.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ocean/scene_context.h"

namespace {

D3DXVECTOR3 ToView(const D3DXMATRIX& view, const D3DXVECTOR3& p) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &p, &view);
    return out;
}

SceneCamera CameraAtOrbitCentre(bool wandering) {
    SceneCamera camera;
    camera.lookTarget = D3DXVECTOR3(0.0f, 20.0f, 0.0f);
    camera.upVector = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    camera.wanderingLookAt = wandering;
    return camera;
}

TEST(CameraPath, AtTimeZeroWithZeroPhasesLooksAtTheYachtFromAstern) {
    const CameraPath zero{0, 0, 0};
    SceneCamera camera = CameraAtOrbitCentre(false);
    UpdateCamera(camera, 0.0f, zero);
    EXPECT_EQ(camera.eyePosition, D3DXVECTOR3(0.0f, 30.0f, 90.0f));

    // Right-handed: the target lies straight ahead on the view's -z axis.
    const D3DXVECTOR3 target = ToView(camera.viewMatrix, camera.lookTarget);
    EXPECT_NEAR(target.x, 0.0f, 1e-4f);
    EXPECT_NEAR(target.y, 0.0f, 1e-4f);
    EXPECT_NEAR(target.z, -std::sqrt(90.0f * 90.0f + 10.0f * 10.0f), 1e-3f);
    const D3DXVECTOR3 eye = ToView(camera.viewMatrix, camera.eyePosition);
    EXPECT_NEAR(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z, 0.0f, 1e-6f);
}

TEST(CameraPath, StaysWithinItsHeightAndDistanceBoundsForAnyPhases) {
    const D3DXVECTOR3 target(0.0f, 20.0f, 0.0f);
    float lowest = 1e9f, highest = -1e9f, nearest = 1e9f, farthest = -1e9f;
    for (const CameraPath path : {CameraPath{0, 0, 0}, CameraPath{20, 20, 20}, CameraPath{7, 13, 3}}) {
        for (int step = 0; step < 200000; ++step) {
            const float t = step * 0.013f;  // about 43 minutes of scaled time
            const D3DXVECTOR3 eye = EyePosition(path, target, t);
            const float axisDistance = std::sqrt(eye.x * eye.x + eye.z * eye.z);
            lowest = std::fmin(lowest, eye.y);
            highest = std::fmax(highest, eye.y);
            nearest = std::fmin(nearest, axisDistance);
            farthest = std::fmax(farthest, axisDistance);
        }
    }
    EXPECT_GE(lowest, 10.0f - 1e-4f);
    EXPECT_LE(highest, 50.0f + 1e-4f);
    EXPECT_GE(nearest, 50.0f - 1e-3f);
    EXPECT_LE(farthest, 130.0f + 1e-3f);
    // The sweep reaches both ends, so the bounds are the path's and not the sampling's.
    EXPECT_LT(lowest, 10.01f);
    EXPECT_GT(highest, 49.99f);
    EXPECT_LT(nearest, 50.01f);
    EXPECT_GT(farthest, 129.99f);
}

TEST(CameraPath, PhasesShiftEachWaveBySeconds) {
    const D3DXVECTOR3 target(0.0f, 20.0f, 0.0f);
    // A bearing phase of 5 s equals starting the bearing wave 5 s later, and so on.
    const D3DXVECTOR3 shifted = EyePosition(CameraPath{5, 5, 5}, target, 1.0f);
    const D3DXVECTOR3 later = EyePosition(CameraPath{0, 0, 0}, target, 6.0f);
    EXPECT_NEAR(shifted.x, later.x, 1e-4f);
    EXPECT_NEAR(shifted.y, later.y, 1e-4f);
    EXPECT_NEAR(shifted.z, later.z, 1e-4f);
    EXPECT_EQ(OrbitOffset(0.0f, 3.0f, 7.0f), D3DXVECTOR3(0.0f, 0.0f, 7.0f));
}

// Three different phases, so each wave shows which one drives it: distance phase 2,
// bearing phase 9, height phase 17 at t = 1.5 give r = sin(0.875) * 40 + 90 = 120.7017,
// h = sin(18.5 / 1.5) * 20 + 10 = 5.3813 and the bearing a = 10.5, so the eye is at
// (sin(2.1) * r, 20 + h, cos(2.1) * r).
TEST(CameraPath, EachPhaseDrivesItsOwnWave) {
    const D3DXVECTOR3 eye = EyePosition(CameraPath{2, 9, 17}, D3DXVECTOR3(0.0f, 20.0f, 0.0f), 1.5f);
    EXPECT_NEAR(eye.x, 104.19087f, 1e-3f);
    EXPECT_NEAR(eye.y, 25.38132f, 1e-4f);
    EXPECT_NEAR(eye.z, -60.93580f, 1e-3f);
    // The distance from the target's axis is r alone, whatever the bearing.
    EXPECT_NEAR(std::sqrt(eye.x * eye.x + eye.z * eye.z), 120.70174f, 1e-3f);
}

TEST(CameraPath, FrozenTimeKeepsEyeAndViewStill) {
    SceneCamera a = CameraAtOrbitCentre(true);
    UpdateCamera(a, 0.0f);
    const D3DXMATRIX first = a.viewMatrix;
    const D3DXVECTOR3 firstEye = a.eyePosition;
    for (int frame = 0; frame < 3; ++frame) UpdateCamera(a, 0.0f);
    EXPECT_EQ(a.viewMatrix, first);
    EXPECT_EQ(a.eyePosition, firstEye);
}

TEST(CameraPath, WanderingLookAtCirclesAPointBesideTheYacht) {
    const SceneCamera fixed = CameraAtOrbitCentre(false);
    const SceneCamera wandering = CameraAtOrbitCentre(true);
    EXPECT_EQ(LookAtPoint(fixed, 1.3f), fixed.lookTarget);
    EXPECT_EQ(LookAtPoint(wandering, 0.0f), D3DXVECTOR3(10.0f, 20.0f, 20.0f));
    const float quarter = 3.14159265f / 2.0f;
    const D3DXVECTOR3 p = LookAtPoint(wandering, quarter);
    EXPECT_NEAR(p.x, 30.0f, 1e-4f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);

    // The view follows the wandering point, not lookTarget; lookTarget is unchanged.
    SceneCamera camera = CameraAtOrbitCentre(true);
    UpdateCamera(camera, quarter, CameraPath{0, 0, 0});
    EXPECT_EQ(camera.lookTarget, D3DXVECTOR3(0.0f, 20.0f, 0.0f));
    const D3DXVECTOR3 seen = ToView(camera.viewMatrix, p);
    EXPECT_NEAR(seen.x, 0.0f, 1e-3f);
    EXPECT_NEAR(seen.y, 0.0f, 1e-3f);
    EXPECT_LT(seen.z, 0.0f);
}

}  // namespace
