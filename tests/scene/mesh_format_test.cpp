/*
 * Drives mesh loading from bytes in memory to vertex and index buffers, with a factory that keeps
 * its buffers in plain memory. Binary meshes come from a fixture and are then spoiled in one
 * header value, one index or their length, to see the parser refuse them. X meshes are short texts
 * prepared for one fixed vertex format before they are uploaded. The factory can be told to fail,
 * so a failed load can be checked for leftover buffers. The last test covers preparing ahead:
 * start once, take by id, drop the rest.
 */
#include "scene/mesh_format.h"
#include "scene/mesh_prefetch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes the low byte first, one byte at a time, because the fields follow a three-byte tag and so
// lie at odd offsets. The caller must leave room for four bytes at `at`.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The defaults describe a valid mesh; a test changes fields before calling Bytes(), which derives
// the sizes and positions from them.
struct QtkFixture {
    uint32_t vertexCount = 36;
    uint32_t stride = 32;
    uint32_t indexCount = 36;
    uint32_t indexFormat = kQtkIndex16;
    uint32_t bytesPerIndex = 2;
    uint32_t dataOffset = 32;  // vertex data right after the header

    // Vertex i holds the byte i + 1 throughout; index k names vertex k % vertexCount.
    std::vector<uint8_t> Bytes() const {
        // dataOffset counts from the end of the tag: 3 + 32 = 35, the first byte after the last
        // header field at 31..34.
        const size_t vertexStart = 3 + dataOffset;
        // The vector ends exactly with the last index, 35 + 1152 + 72 = 1259 bytes by default, so
        // a header asking for one byte more already runs past the end. Bytes 7..10 of the header
        // are not written below and stay zero.
        std::vector<uint8_t> b(vertexStart + vertexCount * stride + indexCount * bytesPerIndex, 0);
        std::memcpy(b.data(), "QTK", 3);
        PutU32(b, 3, dataOffset);
        PutU32(b, 11, vertexCount);
        PutU32(b, 15, 0x112);
        PutU32(b, 19, stride);
        PutU32(b, 23, indexCount);
        PutU32(b, 27, indexFormat);
        PutU32(b, 31, bytesPerIndex);
        for (uint32_t v = 0; v < vertexCount; ++v)
            std::memset(&b[vertexStart + v * stride], static_cast<int>(v + 1), stride);
        const size_t indexStart = vertexStart + vertexCount * stride;
        for (uint32_t k = 0; k < indexCount; ++k) {
            const uint32_t index = k % vertexCount;
            // Copies the low bytes of the index, which come first on a little-endian machine, so
            // the same line serves 2-byte and 4-byte indices.
            std::memcpy(&b[indexStart + k * bytesPerIndex], &index, bytesPerIndex);
        }
        return b;
    }
};

TEST(MeshFile, KindFromTheFirstThreeBytes) {
    EXPECT_EQ(DetectMeshFile("QTK", 3), MeshFileKind::Qtk);
    EXPECT_EQ(DetectMeshFile("xof 0303txt 0032", 16), MeshFileKind::XFile);
    EXPECT_EQ(DetectMeshFile("xof 0303bin 0032", 16), MeshFileKind::XFile);
    EXPECT_EQ(DetectMeshFile("QTX", 3), MeshFileKind::Unknown);
    // The right letters but one too few: the length has to be respected, not just the text behind
    // the pointer.
    EXPECT_EQ(DetectMeshFile("QT", 2), MeshFileKind::Unknown);
    EXPECT_EQ(DetectMeshFile(nullptr, 10), MeshFileKind::Unknown);
}

TEST(QtkMesh, CubeOfThirtySixVerticesLoadsIntoBuffersOfItsSize) {
    const std::vector<uint8_t> bytes = QtkFixture().Bytes();
    MemoryBufferFactory factory;
    MeshBuffers mesh;
    ASSERT_TRUE(LoadQtkMesh(bytes.data(), bytes.size(), factory, &mesh));
    ASSERT_TRUE(mesh.vertexBuffer && mesh.indexBuffer);
    // 36 vertices * 32 bytes = 1152, 36 indices * 2 bytes = 72, and 36 / 3 = 12 triangles.
    EXPECT_EQ(mesh.vertexBuffer->SizeBytes(), 1152u);
    EXPECT_EQ(mesh.indexBuffer->SizeBytes(), 72u);
    EXPECT_EQ(mesh.vertexCount, 36u);
    EXPECT_EQ(mesh.triangleCount, 12u);
    // The header carries 0x112, yet the vertex buffer is expected to be created with format 0.
    EXPECT_EQ(factory.lastVertexBuffer->fvf, 0u);
    EXPECT_FALSE(factory.lastVertexBuffer->dynamic);
    EXPECT_FALSE(factory.lastIndexBuffer->index32);
    EXPECT_EQ(0, std::memcmp(factory.lastVertexBuffer->bytes.data(), bytes.data() + 35, 1152));
    EXPECT_EQ(0, std::memcmp(factory.lastIndexBuffer->bytes.data(), bytes.data() + 35 + 1152, 72));
}

TEST(QtkMesh, ThirtyTwoBitIndicesAndAGapBeforeTheVertexData) {
    QtkFixture f;
    f.indexFormat = kQtkIndex32;
    f.bytesPerIndex = 4;
    f.dataOffset = 40;
    f.indexCount = 7;  // a stray index after two triangles is ignored by the count
    const std::vector<uint8_t> bytes = f.Bytes();
    QtkMesh mesh;
    ASSERT_EQ(ParseQtkMesh(bytes.data(), bytes.size(), &mesh), QtkError::None);
    // The offset of 40 starts after the tag, so the data begins at byte 43; a parser that assumed
    // a 35-byte header would read the gap.
    EXPECT_EQ(mesh.vertexData, bytes.data() + 43);
    // The stray index still counts as data, 7 * 4 = 28 bytes, while 7 / 3 gives two triangles.
    EXPECT_EQ(mesh.indexBytes, 28u);
    EXPECT_EQ(mesh.triangleCount, 2u);
    MemoryBufferFactory factory;
    MeshBuffers buffers;
    ASSERT_TRUE(LoadQtkMesh(bytes.data(), bytes.size(), factory, &buffers));
    EXPECT_TRUE(factory.lastIndexBuffer->index32);
}

TEST(QtkMesh, EveryTruncationIsRefused) {
    QtkFixture f;
    f.vertexCount = 3;
    f.indexCount = 3;
    const std::vector<uint8_t> bytes = f.Bytes();
    // The whole file is 35 + 3 * 32 + 3 * 2 = 137 bytes, so the lengths 0 to 136 cut it inside the
    // tag, the header, the vertices and the indices in turn.
    for (size_t length = 0; length < bytes.size(); ++length) {
        // A copy of exactly `length` bytes, so the sanitizers see any read past it.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
        // Zeroed first, so that a null vertexData below shows that the refused parse stored no
        // pointer.
        QtkMesh mesh{};
        EXPECT_NE(ParseQtkMesh(cut.data(), cut.size(), &mesh), QtkError::None) << length;
        EXPECT_EQ(mesh.vertexData, nullptr);
    }
    QtkMesh mesh;
    EXPECT_EQ(ParseQtkMesh(bytes.data(), bytes.size(), &mesh), QtkError::None);
}

TEST(QtkMesh, HeadersThatDoNotFitTheirBytesAreRefused) {
    struct Case {
        const char* name;
        size_t field;    // header offset to overwrite
        uint32_t value;
        QtkError expected;
    };
    // Two of the products look harmless in 32 bits: 0x08000001 vertices * 32 wraps to 32, and 36 *
    // 0x80000000 wraps to 0. The sizes must therefore be worked out in wider arithmetic. The case
    // with 4-byte indices also runs past the end, 144 bytes where 72 remain, so its expected error
    // fixes that the format is judged before the size.
    const Case cases[] = {
        {"vertex offset past the end", 3, 0xFFFFFFF0u, QtkError::DataPastEnd},
        {"vertex offset one too far", 3, 33, QtkError::DataPastEnd},
        {"vertex count wraps 32 bits with the stride", 11, 0x08000001u, QtkError::DataPastEnd},
        {"stride past the end", 19, 0x80000000u, QtkError::DataPastEnd},
        {"index count past the end", 23, 0x40000000u, QtkError::DataPastEnd},
        {"no vertices", 11, 0, QtkError::EmptyMesh},
        {"zero stride", 19, 0, QtkError::EmptyMesh},
        {"fewer than three indices", 23, 2, QtkError::EmptyMesh},
        {"unknown index format", 27, 21, QtkError::BadIndexFormat},
        {"16-bit format with 4-byte indices", 31, 4, QtkError::BadIndexFormat},
        {"16-bit format with 1-byte indices", 31, 1, QtkError::BadIndexFormat},
    };
    const std::vector<uint8_t> good = QtkFixture().Bytes();
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one field wrong at a time, so the error can be traced
        // to it.
        std::vector<uint8_t> bytes = good;
        PutU32(bytes, c.field, c.value);
        QtkMesh mesh;
        EXPECT_EQ(ParseQtkMesh(bytes.data(), bytes.size(), &mesh), c.expected) << c.name;
        MemoryBufferFactory factory;
        MeshBuffers buffers;
        EXPECT_FALSE(LoadQtkMesh(bytes.data(), bytes.size(), factory, &buffers)) << c.name;
        EXPECT_FALSE(buffers.vertexBuffer || buffers.indexBuffer) << c.name;
    }
}

TEST(QtkMesh, AnIndexBeyondTheVerticesIsRefused) {
    QtkFixture f;
    f.vertexCount = 3;
    f.indexCount = 3;
    std::vector<uint8_t> bytes = f.Bytes();
    // The indices start at 35 + 96 = 131 and take two bytes each, so + 4 is the low byte of the
    // third; its high byte is already 0.
    bytes[35 + 3 * 32 + 4] = 3;  // third index names vertex 3 of 0..2
    QtkMesh mesh;
    EXPECT_EQ(ParseQtkMesh(bytes.data(), bytes.size(), &mesh), QtkError::IndexOutOfRange);
}

TEST(QtkMesh, BufferFailuresLeaveNoBuffers) {
    const std::vector<uint8_t> bytes = QtkFixture().Bytes();
    // The first pass fails the vertex buffer, the second the index buffer. Whichever buffer the
    // loader creates first, one pass fails after the other buffer may already exist, and that one
    // must not be handed out either.
    for (int failing = 0; failing < 2; ++failing) {
        MemoryBufferFactory factory;
        (failing == 0 ? factory.failVertexBuffers : factory.failIndexBuffers) = true;
        MeshBuffers buffers;
        EXPECT_FALSE(LoadQtkMesh(bytes.data(), bytes.size(), factory, &buffers));
        EXPECT_FALSE(buffers.vertexBuffer || buffers.indexBuffer);
        EXPECT_EQ(buffers.triangleCount, 0u);
    }
}

}  // namespace

namespace {

// A unit quad in the z = 0 plane, one four-cornered face, no normals or texture
// coordinates in the file: the mesh pass's format adds both.
const char kQuadX[] =
    "xof 0302txt 0064\n"
    "Mesh quad {\n"
    " 4;\n"
    " 0.0;0.0;0.0;,\n"
    " 1.0;0.0;0.0;,\n"
    " 1.0;1.0;0.0;,\n"
    " 0.0;1.0;0.0;;\n"
    " 1;\n"
    " 4;0,1,2,3;;\n"
    "}\n";

constexpr uint32_t kMeshFvf = 0x112;  // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1

// A mesh of `vertexCount` vertices along x, in faces of three.
std::string ManyVerticesX(uint32_t vertexCount) {
    std::string x = "xof 0302txt 0064\nMesh wide {\n " + std::to_string(vertexCount) + ";\n";
    for (uint32_t v = 0; v < vertexCount; ++v) x += std::to_string(v) + ".0;0.0;0.0;" + (v + 1 < vertexCount ? ",\n" : ";\n");
    // Every vertex in a face, so none is dropped as unused.
    const uint32_t faceCount = (vertexCount + 2) / 3;
    // The face count is rounded up and the indices wrap to the start: 70000 vertices make 23334
    // faces, the last one naming 69999, 0 and 1.
    x += " " + std::to_string(faceCount) + ";\n";
    for (uint32_t f = 0; f < faceCount; ++f) {
        x += " 3;" + std::to_string(3 * f % vertexCount) + "," + std::to_string((3 * f + 1) % vertexCount) + "," +
             std::to_string((3 * f + 2) % vertexCount) + (f + 1 < faceCount ? ";,\n" : ";;\n");
    }
    return x + "}\n";
}

}  // namespace

TEST(PreparedXMesh, AQuadBecomesTwoTrianglesWithNormalsAcrossItsPlane) {
    PreparedMesh mesh;
    // The - 1 leaves out the terminating zero, which is not part of the file.
    ASSERT_TRUE(PrepareXMesh(kQuadX, sizeof(kQuadX) - 1, kMeshFvf, &mesh));
    EXPECT_EQ(mesh.vertexCount, 4u);
    // Three floats of position, three of normal and two of texture coordinates: 12 + 12 + 8 = 32
    // bytes.
    EXPECT_EQ(mesh.stride, 32u);
    EXPECT_EQ(mesh.triangleCount, 2u);
    ASSERT_EQ(mesh.vertices.size(), 4u * 32u);
    ASSERT_EQ(mesh.indices.size(), 6u);
    for (uint16_t index : mesh.indices) EXPECT_LT(index, 4u);
    for (uint32_t v = 0; v < 4; ++v) {
        float normal[3];
        // The normal follows the 12 bytes of position. Its sign is left open below, so either side
        // of the quad may be the front.
        std::memcpy(normal, &mesh.vertices[v * 32 + 12], sizeof(normal));
        EXPECT_FLOAT_EQ(normal[0], 0.0f) << "vertex " << v;
        EXPECT_FLOAT_EQ(normal[1], 0.0f) << "vertex " << v;
        EXPECT_FLOAT_EQ(std::fabs(normal[2]), 1.0f) << "vertex " << v;
    }
}

TEST(PreparedXMesh, WhatTheD3DXRoadRefusesIsRefused) {
    const char faceless[] = "xof 0302txt 0064\nMesh m {\n 3;\n 0;0;0;, 1;0;0;, 0;1;0;;\n 0;;\n}\n";
    const char junk[] = "xof 0302txt 0064\nMesh m { 3; 0;0;";
    const std::string wide = ManyVerticesX(70000);  // more than 16-bit indices can name
    const struct {
        const char* what;
        const char* data;
        size_t size;
    } cases[] = {
        {"cut short", junk, sizeof(junk) - 1},
        {"no faces", faceless, sizeof(faceless) - 1},
        {"70000 vertices", wide.data(), wide.size()},
        {"not an X file", "QTK", 3},
    };
    for (const auto& c : cases) {
        PreparedMesh mesh;
        // A marker value: if a refused mesh were written to before the failure was noticed, the 7
        // would be gone.
        mesh.vertexCount = 7;
        EXPECT_FALSE(PrepareXMesh(c.data, c.size, kMeshFvf, &mesh)) << c.what;
        EXPECT_EQ(mesh.vertexCount, 7u) << c.what << ": the mesh is left as it was";
    }
}

TEST(PreparedXMesh, LoadsIntoBuffersOfItsSizeOrLeavesNone) {
    PreparedMesh mesh;
    ASSERT_TRUE(PrepareXMesh(kQuadX, sizeof(kQuadX) - 1, kMeshFvf, &mesh));
    MemoryBufferFactory factory;
    MeshBuffers buffers;
    ASSERT_TRUE(LoadPreparedMesh(mesh, factory, &buffers));
    EXPECT_EQ(buffers.vertexCount, 4u);
    EXPECT_EQ(buffers.triangleCount, 2u);
    ASSERT_NE(factory.lastVertexBuffer, nullptr);
    ASSERT_NE(factory.lastIndexBuffer, nullptr);
    EXPECT_TRUE(factory.lastVertexBuffer->bytes == mesh.vertices);
    // Two triangles make six 16-bit indices, hence 12 bytes.
    ASSERT_EQ(factory.lastIndexBuffer->bytes.size(), 12u);
    EXPECT_EQ(std::memcmp(factory.lastIndexBuffer->bytes.data(), mesh.indices.data(), 12), 0);

    for (int failing = 0; failing < 2; ++failing) {
        MemoryBufferFactory failingFactory;
        (failing == 0 ? failingFactory.failVertexBuffers : failingFactory.failIndexBuffers) = true;
        MeshBuffers none;
        EXPECT_FALSE(LoadPreparedMesh(mesh, failingFactory, &none));
        EXPECT_FALSE(none.vertexBuffer || none.indexBuffer);
    }
}

TEST(MeshPrefetch, EachMeshIsTakenOnceAndNothingAfterDrop) {
    const char broken[] = "xof 0302txt 0064\nMesh m { 3;";
    MeshPrefetch prefetch;
    // Mesh 2 is cut short on purpose between two good ones, so its failure must not keep mesh 1
    // from being taken.
    prefetch.Start({{1, kQuadX, sizeof(kQuadX) - 1}, {2, broken, sizeof(broken) - 1}, {3, kQuadX, sizeof(kQuadX) - 1}},
                   kMeshFvf);
    prefetch.Start({{4, kQuadX, sizeof(kQuadX) - 1}}, kMeshFvf);  // only the first call counts
    PreparedMesh mesh;
    ASSERT_TRUE(prefetch.Take(1, &mesh));
    EXPECT_EQ(mesh.triangleCount, 2u);
    EXPECT_FALSE(prefetch.Take(1, &mesh)) << "taken twice";
    EXPECT_FALSE(prefetch.Take(2, &mesh)) << "a mesh that could not be prepared";
    EXPECT_FALSE(prefetch.Take(4, &mesh)) << "a source of the second Start";
    EXPECT_FALSE(prefetch.Take(9, &mesh)) << "never prefetched";
    prefetch.Drop();
    // Mesh 3 has good data and was not taken before, so the drop alone accounts for the refusal.
    EXPECT_FALSE(prefetch.Take(3, &mesh)) << "dropped";
}
