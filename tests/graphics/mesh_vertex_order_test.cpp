// Where the optimiser puts the vertices, flag by flag, on a mesh whose one face leaves
// two vertices unused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/mesh_data.h"

namespace {

using gfx::MeshData;

// Five vertices, vertex v at (10 v, 0, 0); one face (4, 2, 0) of attribute 5, so that
// vertices 1 and 3 are unused.
MeshData OneFaceFiveVertices() {
    MeshData m;
    m.fvf = D3DFVF_XYZ;
    m.stride = 12;
    // The vertex buffer is addressed in bytes. The zero fill already gives y = z = 0.0f, so the
    // loop has to copy in just the x of each vertex.
    m.vertices.assign(5 * 12, 0);
    for (uint32_t v = 0; v < 5; ++v) {
        const float x = 10.0f * float(v);
        std::memcpy(&m.vertices[v * 12], &x, 4);
    }
    m.indices = {4, 2, 0};
    m.attributes = {5};
    return m;
}

// Reads the position's first float at the vertex's byte offset; memcpy avoids treating raw bytes
// as a float object.
float X(const MeshData& m, uint32_t v) {
    float x = 0;
    std::memcpy(&x, &m.vertices[size_t(v) * m.stride], 4);
    return x;
}

TEST(MeshOptimize, VerticesByFirstUseUnusedOnesLastOrDroppedOrLeftInPlace) {
    // Zero can serve as the marker because the ranges expected in the table span 3 or 5 vertices.
    const uint32_t kNoRange = 0;
    // A range count is the span of indices, not the number of vertices in use: indices 4, 2, 0
    // span vertices 0 to 4, so 5, although one face uses three. Once the vertices are renumbered
    // by first use the indices are 0, 1, 2 and the span is 3.
    struct Case {
        const char* name;
        uint32_t flags;
        std::vector<uint32_t> vertexRemap;  // new vertex -> old vertex
        std::vector<uint32_t> indices;
        uint32_t rangeVertexCount;  // of the one attribute range; kNoRange: no table
    } cases[] = {
        {"no flags", 0, {0, 1, 2, 3, 4}, {4, 2, 0}, kNoRange},
        {"attribute sort", D3DXMESHOPT_ATTRSORT, {0, 1, 2, 3, 4}, {4, 2, 0}, 5},
        {"compact", D3DXMESHOPT_COMPACT, {4, 2, 0}, {0, 1, 2}, kNoRange},
        {"vertex cache", D3DXMESHOPT_VERTEXCACHE, {4, 2, 0, 1, 3}, {0, 1, 2}, 3},
        {"strip reorder", D3DXMESHOPT_STRIPREORDER, {4, 2, 0, 1, 3}, {0, 1, 2}, 3},
        {"vertex cache, compact", D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_COMPACT, {4, 2, 0}, {0, 1, 2}, 3},
        {"compact, vertices ignored", D3DXMESHOPT_COMPACT | D3DXMESHOPT_IGNOREVERTS, {0, 1, 2, 3, 4}, {4, 2, 0},
         kNoRange},
        {"vertex cache, vertices ignored", D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_IGNOREVERTS, {0, 1, 2, 3, 4},
         {4, 2, 0}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // OptimizeMesh changes the mesh in place, so each case starts from a new one.
        MeshData m = OneFaceFiveVertices();
        std::vector<uint32_t> faceRemap, vertexRemap;
        ASSERT_EQ(gfx::OptimizeMesh(&m, c.flags, nullptr, nullptr, &faceRemap, &vertexRemap), S_OK);
        EXPECT_EQ(vertexRemap, c.vertexRemap);
        EXPECT_EQ(faceRemap, (std::vector<uint32_t>{0}));
        EXPECT_EQ(m.indices, c.indices);
        EXPECT_EQ(m.attributes, (std::vector<uint32_t>{5}));
        // Must hold before the loop below, which indexes the expected remap by the mesh's own
        // vertex count.
        ASSERT_EQ(m.VertexCount(), c.vertexRemap.size());
        // Checks the vertex data against the remap: for "compact", new vertex 0 is old vertex 4
        // and must lie at x = 40.
        for (uint32_t v = 0; v < m.VertexCount(); ++v) EXPECT_EQ(X(m, v), 10.0f * float(c.vertexRemap[v])) << v;
        if (c.rangeVertexCount == kNoRange) {
            EXPECT_TRUE(m.attributeTable.empty());
        } else {
            ASSERT_EQ(m.attributeTable.size(), 1u);
            EXPECT_EQ(m.attributeTable[0].AttribId, 5u);
            EXPECT_EQ(m.attributeTable[0].FaceStart, 0u);
            EXPECT_EQ(m.attributeTable[0].FaceCount, 1u);
            EXPECT_EQ(m.attributeTable[0].VertexStart, 0u);
            EXPECT_EQ(m.attributeTable[0].VertexCount, c.rangeVertexCount);
        }
    }
}

}  // namespace
