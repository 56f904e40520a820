/*
 * Seeds the C random generator, builds a sea and sets the yacht swimming on it; seeding must come
 * first because building the sea draws from that generator.
 */
#include "scene/sea_and_yacht.h"

#include <utility>

#include "ocean/animation.h"
#include "platform/crt_random.h"
#include "scene/scene_node.h"

std::unique_ptr<OceanSurface> LaunchSea(SceneNode& yacht, int32_t quality, int32_t wind, BufferFactory& buffers,
                                        MillisecondClock clock) {
    crt::srand(0);
    std::unique_ptr<OceanSurface> sea = CreateOceanSurface(quality, wind, buffers, std::move(clock));
    yacht.SetAnimation(CreateSwimOnWater(sea.get(), YachtSampleHalfWidth, YachtSampleHalfLength), 0.0f);
    return sea;
}
