/*
 * Carries transforms down a tree of nodes: Update settles a node's world matrix, recurses into the
 * children, which read it, and then derives the camera products.
 */
#include "scene/scene_node.h"

#include "ocean/scene_context.h"

SceneNode::SceneNode() {
    D3DXMatrixIdentity(&world);
    D3DXMatrixIdentity(&worldView);
    D3DXMatrixIdentity(&worldViewProjection);
    D3DXMatrixIdentity(&local);
}

SceneNode::~SceneNode() = default;

void SceneNode::SetAnimation(std::unique_ptr<DS_AnimationBase> given, float value) {
    animation.reset();
    // The node keeps a clone, and the given object is destroyed before the clone's OnAttached
    // runs.
    if (given) animation = given->Clone();
    given.reset();
    if (animation) animation->OnAttached(value);
}

void SceneNode::AddChild(SceneNode* child) { children.push_back(child); }

void SceneNode::Update(const SceneNode* parent) {
    if (animation) {
        animation->ComputeTransform(world);
    } else {
        world = local;
    }
    // Own transform first, then the parent's, so children move with their parent.
    if (parent) D3DXMatrixMultiply(&world, &world, &parent->world);

    for (SceneNode* child : children) child->Update(this);

    if (const SceneCamera* camera = CurrentCamera()) {
        D3DXMatrixMultiply(&worldView, &world, &camera->viewMatrix);
        D3DXMatrixMultiply(&worldViewProjection, &worldView, &camera->projectionMatrix);
    } else {
        worldView = world;
        worldViewProjection = world;
    }
}
