/*
 * Lets a scene node ride the sea by handing its sampling extents to the ocean surface, which fills
 * the world matrix.
 */
#include "ocean/animation.h"

#include "ocean/ocean_surface.h"

void DS_AnimationBase::OnAttached(float) {}

std::unique_ptr<DS_AnimationBase> SwimOnWater::Clone() const {
    // The copy keeps the same surface pointer.
    return std::make_unique<SwimOnWater>(*this);
}

void SwimOnWater::ComputeTransform(D3DXMATRIX& world) {
    ocean->ComputeFloatingMatrix(halfExtentX, halfExtentZ, world);
}

std::unique_ptr<SwimOnWater> CreateSwimOnWater(OceanSurface* ocean, float halfExtentX,
                                               float halfExtentZ) {
    return std::make_unique<SwimOnWater>(ocean, halfExtentX, halfExtentZ);
}
