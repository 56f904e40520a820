// Preparing the yacht's meshes ahead, on a thread of their own, while the program waits
// for Direct3D and its device: PrepareXMesh of the same bytes, which is what the D3DX
// road would make of them, so the buffers come out the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "scene/mesh_format.h"

class MeshPrefetch {
public:
    // One X-file mesh to prepare: its resource id and its bytes, which must outlive the
    // prefetch, as a module's resources do.
    struct Source {
        int id;
        const void* data;
        size_t size;
    };

    MeshPrefetch() = default;
    MeshPrefetch(const MeshPrefetch&) = delete;
    MeshPrefetch& operator=(const MeshPrefetch&) = delete;
    // Waits for the worker.
    ~MeshPrefetch();

    // Prepares the sources in `fvf`, in list order, on one thread. Only the first call
    // starts anything; without a thread nothing is prepared. Call Start, Take and Drop
    // from one thread.
    void Start(std::vector<Source> sources, uint32_t fvf);

    // The prepared mesh of `id`, waiting for the worker if need be. False when `id` is
    // not prefetched, already taken, or could not be prepared: the caller then loads
    // it itself, as it would without a prefetch.
    bool Take(int id, PreparedMesh* mesh);

    // Lets go of every mesh not yet taken (after waiting for the worker).
    void Drop();

private:
    struct Entry {
        Source source;
        PreparedMesh mesh;
        bool prepared = false;
    };

    std::vector<Entry> entries;  // written by the worker until it is joined
    std::thread worker;
    bool started = false;
};
