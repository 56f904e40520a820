// The per-frame work allocates nothing: every allocation through operator new in this
// test program is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "ocean_test_util.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
#if defined(__GNUC__) && !defined(__clang__)
// These deletes pair with the news above, which take their memory from malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(Allocation, NoneAfterConstruction) {
    D3DXVECTOR3 eye(0, 30, 90), at(0, 20, 0), up(0, 1, 0);
    D3DXMATRIX view, projection, world;
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovRH(&projection, 1.0471976f, 4.0f / 3.0f, 1.0f, 2000.0f);
    long before = 0;
    for (OceanKernels kernels : {OceanKernels::Scalar, DefaultOceanKernels()}) {
        SurfaceFixture fx(9);
        fx.surface->kernels = kernels;
        before = allocations.load();
        for (int frame = 0; frame < 5; ++frame) {
            fx.clock.now += 16;
            fx.surface->UpdateSurface(view, projection);
            fx.surface->AnimateNoise();
            fx.surface->ComputeFloatingMatrix(10, 20, world);
        }
        EXPECT_EQ(allocations.load(), before);
    }
    // The counter does see allocations.
    auto probe = std::make_unique<int>(1);
    EXPECT_GT(allocations.load(), before);
}

}  // namespace
