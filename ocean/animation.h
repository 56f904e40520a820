// Animations: objects attached to a scene node that compute the node's world matrix
// every frame in place of its fixed local transform.
#pragma once

#include <memory>

#include "graphics/d3dx_math.h"

class OceanSurface;

class DS_AnimationBase {
public:
    DS_AnimationBase() = default;
    DS_AnimationBase(const DS_AnimationBase&) = default;
    DS_AnimationBase& operator=(const DS_AnimationBase&) = default;

    // A new animation of the same kind and contents, owned by the caller.
    virtual std::unique_ptr<DS_AnimationBase> Clone() const = 0;
    virtual ~DS_AnimationBase() = default;
    // Writes the node's world matrix (the node passes its `world`).
    virtual void ComputeTransform(D3DXMATRIX& world) = 0;
    // Called once when the animation is attached to a node; the value has no use yet.
    virtual void OnAttached(float value);
};

// Rides the waves: height, pitch and roll of the sea around the world origin.
class SwimOnWater : public DS_AnimationBase {
public:
    // The surface is not owned and must outlive the animation (the scene gives the node a
    // new animation whenever it replaces its surface). Neither extent may be 0.
    SwimOnWater(OceanSurface* surface, float extentX, float extentZ)
        : ocean(surface), halfExtentX(extentX), halfExtentZ(extentZ) {}

    std::unique_ptr<DS_AnimationBase> Clone() const override;
    void ComputeTransform(D3DXMATRIX& world) override;

    OceanSurface* ocean;
    float halfExtentX;  // sampling distance along x, for roll
    float halfExtentZ;  // sampling distance along z, for pitch
};

// The factory the scene uses: CreateSwimOnWater(surface, 10, 20) for the yacht.
std::unique_ptr<SwimOnWater> CreateSwimOnWater(OceanSurface* ocean, float halfExtentX,
                                               float halfExtentZ);
