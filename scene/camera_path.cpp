#include "scene/camera_path.h"

#include <ctime>

#include "graphics/crt_random.h"

CameraPath DrawCameraPhases(uint32_t calendarSeconds) {
    crt::srand(calendarSeconds);
    CameraPath path;
    path.distancePhase = crt::rand() / 1638;
    path.bearingPhase = crt::rand() / 1638;
    path.heightPhase = crt::rand() / 1638;
    return path;
}

const CameraPath cameraPath = DrawCameraPhases(static_cast<uint32_t>(std::time(nullptr)));
