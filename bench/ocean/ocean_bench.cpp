// The sea's per-frame work on memory buffers: one animation step, one height query and
// the whole grid update, at the smallest and the largest grid. The animation step and
// the update run on both kernels, scalar and SSE2, one after the other in the same
// process; at the end the program prints the vector path's median as a share of the
// scalar one's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/crt_random.h"
#include "ocean/ocean_surface.h"

namespace {

struct Sea {
    Sea(int quality, OceanKernels kernels) {
        crt::srand(0);
        surface = CreateOceanSurface(quality, 50, buffers, [this] { return now += 16; });
        surface->kernels = kernels;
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

void AnimateNoise(benchmark::State& state, OceanKernels kernels) {
    Sea sea(1, kernels);
    for (auto _ : state) {
        sea.surface->AnimateNoise();
        benchmark::DoNotOptimize(sea.surface->packedNoise[1][127][127]);
    }
}

void BM_SampleHeight(benchmark::State& state) {
    Sea sea(1, OceanKernels::Scalar);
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

void UpdateSurface(benchmark::State& state, int quality, OceanKernels kernels) {
    Sea sea(quality, kernels);
    for (auto _ : state) {
        sea.surface->UpdateSurface(sea.view, sea.projection);
        benchmark::DoNotOptimize(sea.buffers.lastVertexBuffer->bytes.data());
    }
    state.counters["vertices"] = sea.surface->vertexCount();
}

// The usual console table, and at the end the vector/scalar ratio of every pair, from
// the medians when the runs were repeated.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            std::string name = run.run_name.function_name;
            const std::string::size_type slash = name.rfind('/');
            if (slash == std::string::npos) continue;
            const std::string kind = name.substr(slash + 1);
            if (kind != "scalar" && kind != "sse2") continue;
            Entry& e = entries_[name.substr(0, slash)];
            // A median replaces the single runs it was taken from.
            if (median || !e.fromMedian[kind == "sse2"]) {
                e.time[kind == "sse2"] = run.GetAdjustedRealTime();
                e.unit = benchmark::GetTimeUnitString(run.time_unit);
                e.fromMedian[kind == "sse2"] = median;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %14s %14s %8s\n", "vector / scalar", "scalar", "sse2", "ratio");
        for (const auto& [name, e] : entries_) {
            if (e.time[0] <= 0.0 || e.time[1] <= 0.0) continue;
            std::printf("%-22s %11.2f %-2s %11.2f %-2s %8.3f%s\n", name.c_str(), e.time[0], e.unit, e.time[1],
                        e.unit, e.time[1] / e.time[0], e.fromMedian[0] && e.fromMedian[1] ? "  (medians)" : "");
        }
    }

private:
    struct Entry {
        double time[2] = {0.0, 0.0};
        bool fromMedian[2] = {false, false};
        const char* unit = "";
    };
    std::map<std::string, Entry> entries_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("AnimateNoise/scalar", AnimateNoise, OceanKernels::Scalar);
    benchmark::RegisterBenchmark("AnimateNoise/sse2", AnimateNoise, OceanKernels::Sse2);
    for (int quality : {1, 9}) {
        const std::string name = "UpdateSurface/" + std::to_string(quality);
        benchmark::RegisterBenchmark((name + "/scalar").c_str(), UpdateSurface, quality, OceanKernels::Scalar)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((name + "/sse2").c_str(), UpdateSurface, quality, OceanKernels::Sse2)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
