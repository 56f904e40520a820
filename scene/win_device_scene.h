// The complete scene one Direct3D device draws: camera, sea, yacht, sky, renderer.
// One per display unit; the application keeps ten and points currentScene at the
// one of the unit being served.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "ocean/ocean_surface.h"
#include "ocean/scene_context.h"
#include "scene/scene_frame.h"
#include "scene/win_mesh_node.h"
#include "scene/win_scene_renderer.h"
#include "resources/resource_ids.h"

// The sky box loads its faces as one run of ids from the first, +x -x +y -y +z -z.
static_assert(IDR_SKY_NEGATIVE_X == IDR_SKY_POSITIVE_X + 1 && IDR_SKY_POSITIVE_Y == IDR_SKY_POSITIVE_X + 2 &&
                  IDR_SKY_NEGATIVE_Y == IDR_SKY_POSITIVE_X + 3 && IDR_SKY_POSITIVE_Z == IDR_SKY_POSITIVE_X + 4 &&
                  IDR_SKY_NEGATIVE_Z == IDR_SKY_POSITIVE_X + 5,
              "the six sky faces are consecutive resources");

// What a restore needs besides currentDevice, on which it builds.
struct RestoreParameters {
    D3DSURFACE_DESC backBuffer;
    int waterQuality;
    int windStrength;
    ProjectionSide side;
};

struct DeviceScene {
    DeviceScene();
    DeviceScene(const DeviceScene&) = delete;
    DeviceScene& operator=(const DeviceScene&) = delete;
    ~DeviceScene();

    // Builds the scene on currentDevice: renderer with the sky, a new sea with the
    // yacht floating on it (LaunchSea), the yacht's meshes and texture, the draw list,
    // the links (once), the device states. What fails to load is left out of the picture.
    void Restore(const RestoreParameters& parameters);
    // Camera, sea and nodes at scaled time t.
    void UpdateScene(float t);
    // BeginScene and the sky; false when the device refused the scene.
    bool BeginDraw();
    // The mesh pass, then the water pass.
    void DrawContents();
    void EndDraw();
    // Lets go of what a device reset destroys: the draw list and the sea's dynamic buffer.
    void Invalidate();
    // Camera reset, projection, and the fixed light, texture-stage and shader states.
    void ApplyDeviceStates(const D3DSURFACE_DESC& backBuffer, ProjectionSide side);

    SceneCamera camera;  // first: scene code finds it at the scene's address
    std::unique_ptr<OceanSurface> ocean;
    std::unique_ptr<SceneRenderer> renderer;
    MeshNode hullNode;
    MeshNode sailNode;
    std::vector<MeshNode*> drawList;
    SceneNode rootNode;
    CameraPath cameraPhases = cameraPath;  // the process's; tests fix their own
    // The clock of the waves of the next sea Restore builds: the multimedia clock; tests
    // give their own.
    MillisecondClock waveClock;
    bool linked = false;  // the hierarchy is made once per scene
};

// CurrentCamera() (ocean/scene_context.h) reads the camera at the scene's address.
static_assert(!std::is_polymorphic_v<DeviceScene>, "a virtual function would put a table pointer first");
static_assert(std::is_same_v<decltype(DeviceScene::camera), SceneCamera>, "the camera is a SceneCamera");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"  // DeviceScene is not standard-layout: see above
static_assert(offsetof(DeviceScene, camera) == 0, "the camera is the scene's first member");
#pragma GCC diagnostic pop
