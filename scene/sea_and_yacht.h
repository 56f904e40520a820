// The sea of a display unit and the yacht riding it, built the one way that both the
// saver's scenes and the long runs build them.
#pragma once

#include <cstdint>
#include <memory>

#include "ocean/buffer_handles.h"
#include "ocean/ocean_surface.h"

class SceneNode;

// How far from its centre the yacht samples the water: across, for its roll, and
// along its length, for its pitch.
constexpr float YachtSampleHalfWidth = 10.0f;
constexpr float YachtSampleHalfLength = 20.0f;

// A new sea for the water quality and wind of the settings, on `buffers`, its waves
// timed by `clock`, with `yacht` floating on it. The sea draws its noise from the
// generator seeded with 0: every sea starts alike, so the two halves of a spanned
// picture (two units, two seas) show the same water, and a reset one looks the same.
// The yacht reads the returned sea, which must outlive its float or be replaced
// together with it. std::bad_alloc when memory runs out; the yacht is then untouched.
std::unique_ptr<OceanSurface> LaunchSea(SceneNode& yacht, int32_t quality, int32_t wind, BufferFactory& buffers,
                                        MillisecondClock clock);
