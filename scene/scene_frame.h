// The platform-free half of a display unit's scene: which half of a spanned picture a
// unit shows, its camera reset and projection, the scene clock, the fixed light of the
// mesh shader, and the per-frame update of camera, sea and nodes.
#pragma once

#include <cstdint>

#include "graphics/d3dx_math.h"
#include "ocean/scene_context.h"
#include "scene/camera_path.h"

class OceanSurface;
class SceneNode;

enum ProjectionSide : int32_t {
    RightHalf = 0,   // right half of a double-wide picture
    LeftHalf = 1,    // left half of a double-wide picture
    WholeImage = 2,
};

// Exactly two units share one double-wide picture: unit 0 the left half, unit 1 the
// right half, swapped by the reverse-order option. Any other count: the whole image.
ProjectionSide SideForUnit(int unitCount, int unitIndex, bool reverseOrder);

// Orbit centre (0, 20, 0), up (0, 1, 0), a provisional eye, the wandering look-at on.
void ResetCamera(SceneCamera& camera);

// The projection of a back buffer of width x height for `side`: 60 degrees, far 2000
// for the whole image (and the fixed look-at point); for a half, the 42-degree
// double-wide frustum (far 10000) shifted and stretched so it shows that half.
void SetProjection(SceneCamera& camera, uint32_t width, uint32_t height, ProjectionSide side);

// The double-wide projection the two halves are cut from.
D3DXMATRIX WideProjection(uint32_t width, uint32_t height);

// Scene seconds per application second: "Speed" / 100 + 0.5, or 0 in the preview,
// where the camera stands still.
float SceneTimeFactor(bool preview, int32_t speed);

// The scaled time t of a frame at `runningSeconds` of running: for the first
// ExactRunningSpan seconds the single-precision product of the two, as always; later
// the product in double precision less whole camera-path periods, so that t keeps its
// first minutes' resolution however long the saver runs (as a float, the plain product
// has steps of 31 ms after three days).
constexpr double ExactRunningSpan = 3600.0;
float SceneTime(double runningSeconds, float factor);

// The preview's small window gets the coarsest sea.
inline int32_t RestoreWaterQuality(bool preview, int32_t setting) { return preview ? 1 : setting; }

// Mesh shader constants: c20 the light direction (0.2, -1, -1, 0) normalised, c22 the
// light weight 0.4, base level 0.6 and clamp floor 0.
D3DXVECTOR4 MeshLightDirection();
D3DXVECTOR4 MeshLightWeights();

// How far the wave pattern scrolls along z each frame: a fixed step per frame, not per
// second, so the scroll's speed follows the frame rate.
constexpr float SeaScrollPerFrame = 0.15f;

// One frame of a unit's scene at scaled time t, without drawing: the camera moves,
// the sea is synthesised and uploaded, its pattern scrolls by SeaScrollPerFrame, and the node
// hierarchy takes its new matrices. The nodes read the camera of the current scene,
// which must be `camera`'s. The sea's grid is laid out for the camera's own projection,
// a half's included, so the grid is laid over this unit's screen alone. `ocean` may be
// null (nothing restored yet).
void AdvanceScene(SceneCamera& camera, OceanSurface* ocean, SceneNode& root, float t,
                  const CameraPath& path = cameraPath);
