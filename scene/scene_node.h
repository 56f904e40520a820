// The transform hierarchy of a display unit's scene. A node has a local transform,
// at most one animation that replaces it, and an ordered list of children it does not
// own. Updating the root leaves every node with its world matrix and the world x view
// and world x view x projection products the renderer needs.
#pragma once

#include <memory>
#include <vector>

#include "graphics/d3dx_math.h"
#include "ocean/animation.h"

class SceneNode {
public:
    SceneNode();
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;
    ~SceneNode();  // the children are not destroyed; the animation is

    // Replaces the animation by a clone of `given` and consumes `given` (null removes
    // the animation), then tells the new one it was attached.
    void SetAnimation(std::unique_ptr<DS_AnimationBase> given, float value);

    // Appends `child`; no duplicate check: a child listed twice updates twice.
    void AddChild(SceneNode* child);

    // Computes world (the animation's matrix, or local) times the parent's world, then
    // updates the children in order, then worldView and worldViewProjection from the
    // camera of the current scene (identity view and projection when none is current).
    // Pass null for a root.
    void Update(const SceneNode* parent);

    D3DXMATRIX world;
    D3DXMATRIX worldView;
    D3DXMATRIX worldViewProjection;
    D3DXMATRIX local;
    std::unique_ptr<DS_AnimationBase> animation;
    std::vector<SceneNode*> children;
};
