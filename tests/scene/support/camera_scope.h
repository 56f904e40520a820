// Makes a bare SceneCamera the current scene for platform-free tests: scene code
// finds the camera at the current scene's address, which is all it reads there.
#pragma once

#include "ocean/scene_context.h"

class CurrentCameraScope {
public:
    explicit CurrentCameraScope(SceneCamera* camera) {
        CurrentScene(reinterpret_cast<DeviceScene*>(camera));
    }
    ~CurrentCameraScope() { ClearCurrentScene(); }
    CurrentCameraScope(const CurrentCameraScope&) = delete;
    CurrentCameraScope& operator=(const CurrentCameraScope&) = delete;
};
