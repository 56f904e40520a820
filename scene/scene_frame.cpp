#include "scene/scene_frame.h"

#include <cmath>
#include <cstring>

#include "ocean/ocean_surface.h"
#include "scene/camera_path.h"
#include "scene/scene_node.h"

ProjectionSide SideForUnit(int unitCount, int unitIndex, bool reverseOrder) {
    if (unitCount != 2) return WholeImage;
    const bool left = (unitIndex == 0) != reverseOrder;
    return left ? LeftHalf : RightHalf;
}

void ResetCamera(SceneCamera& camera) {
    camera.lookTarget = D3DXVECTOR3(0.0f, 20.0f, 0.0f);
    camera.upVector = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    camera.eyePosition = D3DXVECTOR3(10.0f, 20.0f, 0.0f);  // replaced at the first frame
    camera.wanderingLookAt = true;
}

D3DXMATRIX WideProjection(uint32_t width, uint32_t height) {
    D3DXMATRIX p;
    const float aspect = 2.0f * static_cast<float>(width) / static_cast<float>(height);
    D3DXMatrixPerspectiveFovRH(&p, 0.7330383f, aspect, 1.0f, 10000.0f);
    return p;
}

void SetProjection(SceneCamera& camera, uint32_t width, uint32_t height, ProjectionSide side) {
    D3DXMATRIX& p = camera.projectionMatrix;
    if (side != LeftHalf && side != RightHalf) {
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        D3DXMatrixPerspectiveFovRH(&p, 1.0471976f, aspect, 1.0f, 2000.0f);
        camera.wanderingLookAt = false;
        return;
    }
    p = WideProjection(width, height);
    // Shift the wide frustum's x by one clip unit and double it, so this unit shows
    // the [-1, 0] (left) or [0, 1] (right) part of the wide picture.
    D3DXMATRIX shift;
    D3DXMatrixTranslation(&shift, side == LeftHalf ? 1.0f : -1.0f, 0.0f, 0.0f);
    D3DXMatrixMultiply(&p, &p, &shift);
    p._11 = 2.0f * p._11;
}

float SceneTimeFactor(bool preview, int32_t speed) {
    if (preview) return 0.0f;
    return static_cast<float>(speed / 100.0 + 0.5);
}

float SceneTime(double runningSeconds, float factor) {
    if (runningSeconds < ExactRunningSpan) return static_cast<float>(runningSeconds) * factor;
    const double t = runningSeconds * static_cast<double>(factor);
    return static_cast<float>(t - std::floor(t / CameraPathPeriod) * CameraPathPeriod);
}

D3DXVECTOR4 MeshLightDirection() {
    const D3DXVECTOR4 direction(0.2f, -1.0f, -1.0f, 0.0f);
    D3DXVECTOR4 normalised;
    D3DXVec4Normalize(&normalised, &direction);
    return normalised;
}

D3DXVECTOR4 MeshLightWeights() {
    // 0.4 with its last bit cut (0x3ECCCCCC; the literal 0.4f is 0x3ECCCCCD): the
    // light weight is fixed to these bits, which no decimal literal of 0.4 gives.
    const uint32_t bits = 0x3ECCCCCCu;
    float weight;
    std::memcpy(&weight, &bits, sizeof weight);
    return D3DXVECTOR4(weight, 0.6f, 0.0f, 0.0f);
}

void AdvanceScene(SceneCamera& camera, OceanSurface* ocean, SceneNode& root, float t, const CameraPath& path) {
    UpdateCamera(camera, t, path);
    if (ocean) {
        ocean->UpdateSurface(camera.viewMatrix, camera.projectionMatrix);
        ocean->ScrollAlongZ(SeaScrollPerFrame);
    }
    root.Update(nullptr);
}
