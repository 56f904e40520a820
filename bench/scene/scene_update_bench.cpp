// Per-frame CPU work of one display unit without its draw calls: camera, sea
// synthesis and grid, the upload copy (into plain memory here) and the node update.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ocean/ocean_surface.h"
#include "scene/scene_frame.h"
#include "scene/scene_node.h"
#include "scene/sea_and_yacht.h"

namespace {

uint32_t SteadyMilliseconds() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void UpdateSceneAtQuality(benchmark::State& state) {
    const int quality = static_cast<int>(state.range(0));
    MemoryBufferFactory buffers;
    SceneNode root, hull, sail;
    std::unique_ptr<OceanSurface> ocean = LaunchSea(hull, quality, 50, buffers, SteadyMilliseconds);
    SceneCamera camera;
    ResetCamera(camera);
    SetProjection(camera, 1024, 768, WholeImage);
    CurrentScene(reinterpret_cast<DeviceScene*>(&camera));  // the camera is all the nodes read

    hull.AddChild(&sail);
    root.AddChild(&hull);

    float t = 0.0f;
    for (auto _ : state) {
        AdvanceScene(camera, ocean.get(), root, t);
        benchmark::DoNotOptimize(sail.worldViewProjection);
        t += 1.0f / 60.0f;  // the camera sweeps its path as in a real run
    }
    ClearCurrentScene();
    state.counters["vertices"] = static_cast<double>(ocean->vertexCount());
}

BENCHMARK(UpdateSceneAtQuality)->Arg(1)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
