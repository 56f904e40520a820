// The sea's per-frame work on memory buffers: one animation step, one height query and
// the whole grid update, at the smallest and the largest grid.
#include <benchmark/benchmark.h>

#include <memory>

#include "graphics/crt_random.h"
#include "ocean/ocean_surface.h"

namespace {

struct Sea {
    explicit Sea(int quality) {
        crt::srand(0);
        surface = CreateOceanSurface(quality, 50, buffers, [this] { return now += 16; });
        D3DXVECTOR3 eye(0, 30, 90), at(0, 20, 0), up(0, 1, 0);
        D3DXMatrixLookAtRH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovRH(&projection, 1.0471976f, 4.0f / 3.0f, 1.0f, 2000.0f);
        surface->AnimateNoise();
    }
    uint32_t now = 0;
    MemoryBufferFactory buffers;
    std::unique_ptr<OceanSurface> surface;
    D3DXMATRIX view, projection;
};

void BM_AnimateNoise(benchmark::State& state) {
    Sea sea(1);
    for (auto _ : state) {
        sea.surface->AnimateNoise();
        benchmark::DoNotOptimize(sea.surface->packedNoise[1][127][127]);
    }
}
BENCHMARK(BM_AnimateNoise);

void BM_SampleHeight(benchmark::State& state) {
    Sea sea(1);
    float x = -50.0f, z = 10.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sea.surface->SampleHeight(x, z));
        x += 0.173f;
        z -= 0.291f;
        if (x > 300.0f) x = -300.0f;
        if (z < -300.0f) z = 300.0f;
    }
}
BENCHMARK(BM_SampleHeight);

void BM_UpdateSurface(benchmark::State& state) {
    Sea sea(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        sea.surface->UpdateSurface(sea.view, sea.projection);
        benchmark::DoNotOptimize(sea.buffers.lastVertexBuffer->bytes.data());
    }
    state.counters["vertices"] = sea.surface->vertexCount();
}
BENCHMARK(BM_UpdateSurface)->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
