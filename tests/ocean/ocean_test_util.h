// Shared by the ocean tests: a clock the test drives and surfaces on memory buffers.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/crt_random.h"
#include "ocean/ocean_surface.h"

struct ManualClock {
    uint32_t now = 1000;
    MillisecondClock Bind() {
        return [this] { return now; };
    }
};

// A surface of the program's first kind: the generator freshly seeded with 0 and the
// shared step back at its start value, as in a new process.
struct SurfaceFixture {
    explicit SurfaceFixture(int32_t quality = 1, int32_t wind = 50, bool reseed = true) {
        if (reseed) {
            crt::srand(0);
            smoothedStep = 0.0f;
        }
        surface = CreateOceanSurface(quality, wind, buffers, clock.Bind());
    }
    // Steps the clock by `ms` and animates.
    void Step(uint32_t ms) {
        clock.now += ms;
        surface->AnimateNoise();
    }

    ManualClock clock;
    MemoryBufferFactory buffers;
    std::unique_ptr<OceanSurface> surface;
};

// The grid as the last update left it: in the vertex buffer when the surface has one to
// write into, otherwise in `vertices`.
inline std::vector<OceanVertex> GridOf(const OceanSurface& s) {
    std::vector<OceanVertex> grid(s.vertexCount());
    const auto* memory = dynamic_cast<const MemoryBufferStorage*>(s.vertexBuffer.storage());
    const void* source = memory && !memory->failLocks ? static_cast<const void*>(memory->bytes.data())
                                                      : static_cast<const void*>(s.vertices.get());
    std::memcpy(grid.data(), source, grid.size() * sizeof(OceanVertex));
    return grid;
}

inline uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// FNV-1a over a block, to pin big tables in golden checks.
inline uint64_t Fingerprint(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}
