// What the sea, the scene nodes and the renderer share about the display unit being
// served: its camera, its device and its scene.
//
// The application's SelectUnit sets both before every per-unit hook; scene code never
// receives the device or the scene as an argument. Platform-free: the device is only
// named here, so native code (tests, tools) can include this header.
#pragma once

#include "graphics/d3dx_math.h"

struct IDirect3DDevice8;

// The scene's per-unit state (scene/win_device_scene.h). Its first member is its
// SceneCamera, and CurrentCamera() reads the camera at the scene's address. DeviceScene
// is not a standard-layout type (its nodes have virtual functions), so the language
// does not promise that address; the reading relies on DeviceScene itself having no
// base class and no virtual function, for which the C++ ABI of every compiler we
// build with (g++, clang++, mingw-w64) puts the first member at offset 0.
// win_device_scene.h asserts at compile time that it has no virtual function and that
// the camera sits at offset 0.
struct DeviceScene;

struct SceneCamera {
    D3DXVECTOR3 eyePosition{0.0f, 0.0f, 0.0f};  // recomputed every frame
    D3DXVECTOR3 lookTarget{0.0f, 0.0f, 0.0f};   // centre of the orbit
    D3DXVECTOR3 upVector{0.0f, 1.0f, 0.0f};
    D3DXMATRIX viewMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // right-handed look-at
    D3DXMATRIX projectionMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool wanderingLookAt = false;  // the unit shows one half of a two-monitor picture
};

// The device of the unit being served (not owned).
extern IDirect3DDevice8* currentDevice;

// Returns the scene of the unit being served. A non-null argument first replaces it.
DeviceScene* CurrentScene(DeviceScene* replacement = nullptr);

// Forgets the current scene (when the scenes are destroyed), so nothing reads a dead one.
void ClearCurrentScene();

// The camera of the current scene, or null when no scene is current.
inline SceneCamera* CurrentCamera() {
    return reinterpret_cast<SceneCamera*>(CurrentScene());
}
