/*
 * Moves the eye around a target on a path fixed by time and three random phases. UpdateCamera
 * places the eye, picks the point to look at, then builds the view matrix from both. Each phase
 * shifts the clock of one motion, so distance, bearing and height need not start together.
 */
#include "scene/camera_path.h"

#include <cmath>
#include <ctime>

#include "platform/crt_random.h"
#include "ocean/scene_context.h"

CameraPath DrawCameraPhases(uint32_t calendarSeconds) {
    crt::srand(calendarSeconds);
    CameraPath path;
    // 32767 / 1638 is 20 in integers, so a phase is 0 to 20, with 20 only for draws from 32760 up.
    // Reordering the three draws changes the path a seed gives.
    path.distancePhase = crt::rand() / 1638;
    path.bearingPhase = crt::rand() / 1638;
    path.heightPhase = crt::rand() / 1638;
    return path;
}

const CameraPath cameraPath = DrawCameraPhases(static_cast<uint32_t>(std::time(nullptr)));

// The runtime's double sine and cosine, each result rounded to float like every
// named quantity of the path.
static float Sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
static float Cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }

D3DXVECTOR3 OrbitOffset(float a, float rx, float rz) {
    // One full turn takes 10 * pi, about 31.4 units of time.
    const float turn = a / 5.0f;
    return D3DXVECTOR3(Sin(turn) * rx, 0.0f, Cos(turn) * rz);
}

D3DXVECTOR3 EyePosition(const CameraPath& path, const D3DXVECTOR3& target, float t) {
    const float distanceTime = static_cast<float>(path.distancePhase) + t;
    // The distance swings between 50 and 130.
    const float r = Sin(distanceTime * 0.25f) * 40.0f + 90.0f;
    const float heightTime = static_cast<float>(path.heightPhase) + t;
    // Height runs from -10 to 30 relative to the target, so the eye can dip below it.
    const float h = Sin(heightTime / 1.5f) * 20.0f + 10.0f;
    const float a = static_cast<float>(path.bearingPhase) + t;
    const D3DXVECTOR3 offset = OrbitOffset(a, r, r);
    return D3DXVECTOR3(target.x + offset.x, target.y + h, target.z + offset.z);
}

D3DXVECTOR3 LookAtPoint(const SceneCamera& camera, float t) {
    if (!camera.wanderingLookAt) return camera.lookTarget;
    // This point is absolute and ignores lookTarget, which the eye still orbits.
    return D3DXVECTOR3(Sin(t) * 20.0f + 10.0f, 20.0f, Cos(t) * 20.0f);
}

void UpdateCamera(SceneCamera& camera, float t, const CameraPath& path) {
    camera.eyePosition = EyePosition(path, camera.lookTarget, t);
    const D3DXVECTOR3 at = LookAtPoint(camera, t);
    D3DXMatrixLookAtRH(&camera.viewMatrix, &camera.eyePosition, &at, &camera.upVector);
}
