// Loads arbitrary bytes as an X file (any of its four encodings) and runs the mesh path
// the program takes on a success: optimise with the adjacency, convert to 0x112,
// recompute normals. The last byte picks 16- or 32-bit indices.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/mesh_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gfx::MeshData mesh;
    std::vector<uint32_t> adjacency;
    gfx::XMeshReport report;
    std::string error;
    const uint32_t options = D3DXMESH_SYSTEMMEM | (size > 0 && (data[size - 1] & 1) ? D3DXMESH_32BIT : 0u);
    HRESULT hr = gfx::LoadXMesh(data, size, options, &mesh, &adjacency, &report, &error);
    if (FAILED(hr)) {
        if (error.empty()) std::abort();  // every refusal says why
        return 0;
    }
    if (!(options & D3DXMESH_32BIT) && mesh.VertexCount() > 0xFFFFu) std::abort();
    if (mesh.FaceCount() == 0 || adjacency.size() != mesh.indices.size()) std::abort();
    for (uint32_t i : mesh.indices) {
        if (i >= mesh.VertexCount()) std::abort();
    }
    if (FAILED(gfx::OptimizeMesh(&mesh, D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                                 adjacency.data(), &adjacency, nullptr, nullptr))) {
        std::abort();
    }
    gfx::MeshData clone;
    if (FAILED(gfx::CloneMeshFvf(mesh, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, false, &clone))) std::abort();
    if (FAILED(gfx::ComputeNormals(&clone, adjacency.data()))) std::abort();
    float lo[3], hi[3];
    gfx::MeshBounds(clone, lo, hi);
    return 0;
}
