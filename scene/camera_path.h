// The camera's slow orbit around the yacht: distance, height and bearing follow
// three sine waves, each shifted by a phase drawn once when the program starts,
// so every display unit sees the same camera at the same time.
#pragma once

#include <cstdint>

struct CameraPath {
    int distancePhase;  // seconds added to t in the distance wave
    int bearingPhase;   // ... in the bearing wave
    int heightPhase;    // ... in the height wave
};

// Seeds the process-wide generator with `calendarSeconds` and draws the three
// phases (0..20) from it in the order distance, bearing, height.
CameraPath DrawCameraPhases(uint32_t calendarSeconds);

// The process's phases, drawn from the calendar time while static objects are
// initialised, before the application object seeds the generator with 0.
extern const CameraPath cameraPath;
