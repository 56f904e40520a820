/*
 * Holds two non-owning globals, null until set; passing null reads the scene without clearing it.
 */
#include "ocean/scene_context.h"

IDirect3DDevice8* currentDevice = nullptr;

namespace {
DeviceScene* currentScene = nullptr;
}

DeviceScene* CurrentScene(DeviceScene* replacement) {
    if (replacement) currentScene = replacement;
    return currentScene;
}

void ClearCurrentScene() { currentScene = nullptr; }
