// The yacht's meshes prepared ahead on a worker thread against the D3DX road on the real
// Direct3D 8 of Wine (a system-memory mesh loaded, optimised in place, cloned to the mesh
// pass's format and given new normals): every vertex byte and every index the same.
#include <windows.h>
#include <d3d8.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ocean/scene_context.h"
#include "resources/resource_ids.h"
#include "scene/mesh_format.h"
#include "scene/mesh_prefetch.h"
#include "scene/win_mesh_loader.h"
#include "scene/win_resources.h"
#include "tests/support/real_device.h"

namespace {

// The vertex bytes and the 16-bit indices of the D3DX road's mesh.
bool ThroughD3DX(int id, std::vector<uint8_t>* vertices, std::vector<uint16_t>* indices) {
    CD3DMesh mesh("yacht");
    if (FAILED(mesh.CreateFromResource(currentDevice, id)) || FAILED(mesh.SetVertexFormat(currentDevice, kMeshVertexFvf)))
        return false;
    ID3DXMesh* m = mesh.systemMemoryMesh;
    if (!m || m->GetNumBytesPerVertex() != kMeshVertexStride) return false;
    BYTE* p = nullptr;
    if (FAILED(m->LockVertexBuffer(D3DLOCK_READONLY, &p))) return false;
    vertices->assign(p, p + size_t(m->GetNumVertices()) * kMeshVertexStride);
    m->UnlockVertexBuffer();
    if (FAILED(m->LockIndexBuffer(D3DLOCK_READONLY, &p))) return false;
    indices->resize(size_t(m->GetNumFaces()) * 3);
    std::memcpy(indices->data(), p, indices->size() * 2);
    m->UnlockIndexBuffer();
    return true;
}

TEST(YachtFromWorker, IsByteForByteTheMeshOfTheD3DXRoad) {
    RealDevice real;
    RealDeviceSettings settings;
    const std::string missing = real.Open(settings);
    ASSERT_TRUE(missing.empty()) << missing;
    currentDevice = real.device;

    // A prefetch of its own: the program's runs once a process, and other tests take it.
    MeshPrefetch prefetch;
    std::vector<MeshPrefetch::Source> sources;
    for (int id : {IDR_HULL_MESH, IDR_SAIL_MESH}) {
        ResourceBlob blob;
        ASSERT_TRUE(LoadResourceBlob(id, &blob));
        sources.push_back({id, blob.data, blob.size});
    }
    prefetch.Start(sources, kMeshVertexFvf);
    for (int id : {IDR_HULL_MESH, IDR_SAIL_MESH}) {
        SCOPED_TRACE(id == IDR_HULL_MESH ? "hull" : "sail");
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        ASSERT_TRUE(ThroughD3DX(id, &vertices, &indices));
        ASSERT_GT(indices.size(), 0u);

        PreparedMesh ahead;
        ASSERT_TRUE(prefetch.Take(id, &ahead));
        EXPECT_EQ(ahead.stride, kMeshVertexStride);
        EXPECT_EQ(ahead.vertexCount * kMeshVertexStride, vertices.size());
        EXPECT_EQ(ahead.triangleCount * 3, indices.size());
        EXPECT_TRUE(ahead.vertices == vertices) << "vertex bytes differ";
        EXPECT_TRUE(ahead.indices == indices) << "indices differ";

        PreparedMesh again;
        EXPECT_FALSE(prefetch.Take(id, &again)) << "a prefetched mesh is taken once";
    }
    currentDevice = nullptr;
}

}  // namespace
