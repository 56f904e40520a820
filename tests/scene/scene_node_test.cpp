#include "scene/scene_node.h"

#include <gtest/gtest.h>

#include "support/camera_scope.h"

namespace {

// Writes a fixed matrix and counts what happens to it.
struct Counters {
    int computed = 0;
    int destroyed = 0;
    int attached = 0;
    float attachedValue = -1.0f;
};

class FixedAnimation : public DS_AnimationBase {
public:
    FixedAnimation(Counters* counters, const D3DXMATRIX& m) : counters(counters), matrix(m) {}
    ~FixedAnimation() override { ++counters->destroyed; }
    std::unique_ptr<DS_AnimationBase> Clone() const override {
        return std::make_unique<FixedAnimation>(counters, matrix);
    }
    void ComputeTransform(D3DXMATRIX& world) override {
        ++counters->computed;
        world = matrix;
    }
    void OnAttached(float value) override {
        ++counters->attached;
        counters->attachedValue = value;
    }
    Counters* counters;
    D3DXMATRIX matrix;
};

D3DXMATRIX Translation(float x, float y, float z) {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

void ExpectNear(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
}

class SceneNodeTest : public testing::Test {
protected:
    SceneNodeTest() : scope(&camera) {
        const D3DXVECTOR3 eye(0, 30, 90), at(0, 20, 0), up(0, 1, 0);
        D3DXMatrixLookAtRH(&camera.viewMatrix, &eye, &at, &up);
        D3DXMatrixPerspectiveFovRH(&camera.projectionMatrix, 1.0471976f, 4.0f / 3.0f, 1.0f, 2000.0f);
    }
    SceneCamera camera;
    CurrentCameraScope scope;
};

TEST_F(SceneNodeTest, PlainRootGetsViewTimesProjection) {
    SceneNode root;
    root.Update(nullptr);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(root.world, identity);
    EXPECT_EQ(root.worldView, camera.viewMatrix);
    ExpectNear(root.worldViewProjection, camera.viewMatrix * camera.projectionMatrix);
}

TEST_F(SceneNodeTest, AnimatedParentCarriesItsChildAndIgnoresItsLocal) {
    Counters counters;
    SceneNode root, hull, sail;
    hull.local = Translation(100, 100, 100);  // ignored: the animation decides
    sail.local = Translation(0, 5, 0);
    hull.SetAnimation(std::make_unique<FixedAnimation>(&counters, Translation(1, -10, 0)), 0.0f);
    root.AddChild(&hull);
    hull.AddChild(&sail);
    root.local = Translation(0, 0, 2);

    root.Update(nullptr);
    EXPECT_EQ(hull.world, Translation(1, -10, 2));
    EXPECT_EQ(sail.world, Translation(1, -5, 2));
    ExpectNear(sail.worldViewProjection, sail.world * camera.viewMatrix * camera.projectionMatrix);
    EXPECT_EQ(counters.computed, 1);
}

// The child's own transform comes first and the parent's after it (row vectors):
// a child 5 ahead along z of a parent turned a quarter about y and moved 10 along x
// sits at (15, 0, 0), its z axis along the parent's x. The other order would put it
// at (10, 0, 5), unturned.
TEST_F(SceneNodeTest, ChildOffsetIsTurnedByItsRotatedParent) {
    Counters counters;
    // A quarter turn about y (x goes to -z, z to +x), then 10 along x, written out.
    D3DXMATRIX parentWorld(0, 0, -1, 0,
                           0, 1, 0, 0,
                           1, 0, 0, 0,
                           10, 0, 0, 1);
    SceneNode root, hull, sail;
    hull.SetAnimation(std::make_unique<FixedAnimation>(&counters, parentWorld), 0.0f);
    sail.local = Translation(0, 0, 5);
    root.AddChild(&hull);
    hull.AddChild(&sail);
    root.Update(nullptr);

    const D3DXMATRIX expected(0, 0, -1, 0,
                              0, 1, 0, 0,
                              1, 0, 0, 0,
                              15, 0, 0, 1);
    ExpectNear(sail.world, expected);
    D3DXVECTOR3 bow;
    const D3DXVECTOR3 ahead(0, 0, 1);  // one unit further along the sail's z
    D3DXVec3TransformCoord(&bow, &ahead, &sail.world);
    EXPECT_NEAR(bow.x, 16.0f, 1e-5f);
    EXPECT_NEAR(bow.y, 0.0f, 1e-5f);
    EXPECT_NEAR(bow.z, 0.0f, 1e-5f);
    ExpectNear(sail.worldView, expected * camera.viewMatrix);
}

// How the node keeps its animation (a clone or the given one) is its own affair;
// the sanitizers catch a leak or a double free.
TEST_F(SceneNodeTest, SetAnimationAttachesReplacesAndNullRemoves) {
    Counters counters;
    SceneNode node;
    node.local = Translation(3, 0, 0);
    node.SetAnimation(std::make_unique<FixedAnimation>(&counters, Translation(0, 7, 0)), 0.25f);
    EXPECT_EQ(counters.attached, 1);
    EXPECT_EQ(counters.attachedValue, 0.25f);
    node.Update(nullptr);
    EXPECT_EQ(node.world, Translation(0, 7, 0));

    node.SetAnimation(std::make_unique<FixedAnimation>(&counters, Translation(0, 8, 0)), 0.0f);
    node.Update(nullptr);
    EXPECT_EQ(node.world, Translation(0, 8, 0));

    node.SetAnimation(nullptr, 0.0f);
    EXPECT_EQ(node.animation, nullptr);
    node.Update(nullptr);
    EXPECT_EQ(node.world, Translation(3, 0, 0));
}

TEST_F(SceneNodeTest, ChildListedTwiceUpdatesTwiceWithTheSameResult) {
    Counters counters;
    SceneNode root, child;
    child.SetAnimation(std::make_unique<FixedAnimation>(&counters, Translation(0, 1, 0)), 0.0f);
    root.AddChild(&child);
    root.AddChild(&child);
    root.Update(nullptr);
    EXPECT_EQ(counters.computed, 2);
    EXPECT_EQ(child.world, Translation(0, 1, 0));
}

TEST_F(SceneNodeTest, DestroyingAParentLeavesItsChildren) {
    Counters counters;
    SceneNode child;
    child.SetAnimation(std::make_unique<FixedAnimation>(&counters, Translation(0, 1, 0)), 0.0f);
    {
        SceneNode parent;
        parent.AddChild(&child);
    }
    EXPECT_EQ(counters.destroyed, 1);  // only the given animation, not the child's clone
    child.Update(nullptr);
    EXPECT_EQ(child.world, Translation(0, 1, 0));
}

TEST(SceneNode, WithoutACurrentSceneTheProductsAreTheWorld) {
    ClearCurrentScene();
    SceneNode node;
    node.local = Translation(1, 2, 3);
    node.Update(nullptr);
    EXPECT_EQ(node.worldViewProjection, Translation(1, 2, 3));
}

}  // namespace
