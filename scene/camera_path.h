// The camera's slow orbit around the yacht: distance, height and bearing follow
// three sine waves, each shifted by a phase drawn once when the program starts,
// so every display unit sees the same camera at the same time.
#pragma once

#include <cstdint>

#include "graphics/d3dx_math.h"

struct SceneCamera;

struct CameraPath {
    int distancePhase;  // seconds added to t in the distance wave
    int bearingPhase;   // ... in the bearing wave
    int heightPhase;    // ... in the height wave
};

// The path repeats exactly after this many seconds of scaled time: its four sines
// have periods 8 pi (distance), 3 pi (height), 10 pi (bearing) and 2 pi (look-at),
// and each divides 120 pi.
constexpr double CameraPathPeriod = 120.0 * 3.14159265358979323846;

// Seeds the process-wide generator with `calendarSeconds` and draws the three
// phases (0..20) from it in the order distance, bearing, height.
CameraPath DrawCameraPhases(uint32_t calendarSeconds);

// The process's phases, drawn from the calendar time while static objects are
// initialised, before the application object seeds the generator with 0.
extern const CameraPath cameraPath;

// (sin(a / 5) * rx, 0, cos(a / 5) * rz): one turn of the bearing every 10 pi seconds.
D3DXVECTOR3 OrbitOffset(float a, float rx, float rz);

// The eye at scaled time t: 50..130 from the target's vertical axis, -10..30 above
// the target. `path` defaults to the process's phases.
D3DXVECTOR3 EyePosition(const CameraPath& path, const D3DXVECTOR3& target, float t);
inline D3DXVECTOR3 EyePosition(const D3DXVECTOR3& target, float t) {
    return EyePosition(cameraPath, target, t);
}

// The point the camera looks at: the orbit's centre, or while `wanderingLookAt` is
// set a point circling (10, 20, 0) at radius 20 (both halves of a spanned picture
// compute the same one).
D3DXVECTOR3 LookAtPoint(const SceneCamera& camera, float t);

// Sets the camera's eyePosition and viewMatrix for scaled time t. Depends on t only,
// so a frozen t (preview) keeps the camera still.
void UpdateCamera(SceneCamera& camera, float t, const CameraPath& path = cameraPath);
