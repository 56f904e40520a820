/*
 * Turns the bytes of a mesh file into a vertex buffer and an index buffer, by two roads that meet
 * in FillBuffers. Bytes in the program's own format go through LoadQtkMesh, which has ParseQtkMesh
 * check everything before a single byte is copied. X-file bytes take two steps: PrepareXMesh does
 * the costly work on plain arrays and needs no BufferFactory, and LoadPreparedMesh later copies
 * its result into buffers.
 */
#include "scene/mesh_format.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "graphics/mesh_data.h"

namespace {

// Assembled byte by byte because the header's fields sit at odd offsets such as 3 and 11. Each
// byte is widened before its shift, so a top byte of 0x80 or more never reaches the sign bit of an
// int. Bytes 65 00 00 00 (hex) give 101.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Checks no bounds: `i` must be below indexCount and the index block must lie inside the bytes,
// which ParseQtkMesh establishes before its first call.
uint32_t IndexAt(const QtkMesh& mesh, uint32_t i) {
    const uint8_t* p = mesh.indexData + static_cast<size_t>(i) * mesh.bytesPerIndex;
    if (mesh.bytesPerIndex == 2) return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
    return ReadU32(p);
}

}  // namespace

MeshFileKind DetectMeshFile(const void* data, size_t size) {
    if (!data || size < 3) return MeshFileKind::Unknown;
    if (std::memcmp(data, "QTK", 3) == 0) return MeshFileKind::Qtk;
    if (std::memcmp(data, "xof", 3) == 0) return MeshFileKind::XFile;
    return MeshFileKind::Unknown;
}

QtkError ParseQtkMesh(const void* data, size_t size, QtkMesh* mesh) {
    // The size test comes before any field is read: the last field fills bytes 31 to 34.
    if (DetectMeshFile(data, size) != MeshFileKind::Qtk || size < kQtkHeaderSize) return QtkError::NotQtk;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);

    QtkMesh m;
    // A stored offset of 32 gives 35, the first byte after the header. The sum is 64-bit because 3
    // + 0xFFFFFFFF would wrap to 2 in 32 bits.
    const uint64_t vertexStart = 3ull + ReadU32(bytes + 3);
    m.vertexCount = ReadU32(bytes + 11);
    m.stride = ReadU32(bytes + 19);
    m.indexCount = ReadU32(bytes + 23);
    m.indexFormat = ReadU32(bytes + 27);
    m.bytesPerIndex = ReadU32(bytes + 31);
    // Rounds down: 7 indices make 2 triangles, and the odd one is still copied and range-checked.
    // Fewer than 3 make none, which is refused as an empty mesh.
    m.triangleCount = m.indexCount / 3;

    if (m.vertexCount == 0 || m.stride == 0 || m.triangleCount == 0) return QtkError::EmptyMesh;
    const bool formatMatches = (m.indexFormat == kQtkIndex16 && m.bytesPerIndex == 2) ||
                               (m.indexFormat == kQtkIndex32 && m.bytesPerIndex == 4);
    if (!formatMatches) return QtkError::BadIndexFormat;

    // 64-bit sums: no product of two 32-bit header fields can wrap here.
    const uint64_t vertexBytes = static_cast<uint64_t>(m.vertexCount) * m.stride;
    const uint64_t indexBytes = static_cast<uint64_t>(m.indexCount) * m.bytesPerIndex;
    if (vertexBytes > UINT32_MAX || indexBytes > UINT32_MAX) return QtkError::DataPastEnd;
    // Each subtraction runs only once the test before it has shown that it cannot go below zero.
    // With size 100, start 35 and 48 vertex bytes, 17 bytes remain: eight 16-bit indices fit, nine
    // do not.
    if (vertexStart > size || vertexBytes > size - vertexStart ||
        indexBytes > size - vertexStart - vertexBytes)
        return QtkError::DataPastEnd;

    m.vertexBytes = static_cast<uint32_t>(vertexBytes);
    m.indexBytes = static_cast<uint32_t>(indexBytes);
    m.vertexData = bytes + vertexStart;
    m.indexData = m.vertexData + vertexBytes;
    // The device would fetch such a vertex from beyond the buffer.
    for (uint32_t i = 0; i < m.indexCount; ++i)
        if (IndexAt(m, i) >= m.vertexCount) return QtkError::IndexOutOfRange;

    *mesh = m;
    return QtkError::None;
}

namespace {

// Makes both buffers and copies the two blocks in; false, with `out` left as it is,
// when a buffer cannot be made or locked.
bool FillBuffers(const void* vertexData, uint32_t vertexBytes, uint32_t vertexCount, uint32_t stride,
                 const void* indexData, uint32_t indexBytes, bool index32, uint32_t triangleCount,
                 BufferFactory& buffers, MeshBuffers* out) {
    std::unique_ptr<BufferStorage> vertices = buffers.CreateVertexBuffer(vertexBytes, 0, false);
    std::unique_ptr<BufferStorage> indices = buffers.CreateIndexBuffer(indexBytes, index32);
    // On this and the later early returns, the unique_ptrs release whatever was created.
    if (!vertices || !indices) return false;

    void* target = vertices->Lock(0, 0, 0);
    if (!target) return false;
    std::memcpy(target, vertexData, vertexBytes);
    vertices->Unlock();

    target = indices->Lock(0, 0, 0);
    if (!target) return false;
    std::memcpy(target, indexData, indexBytes);
    indices->Unlock();

    *out = MeshBuffers{std::move(vertices), vertexCount, stride, std::move(indices), triangleCount};
    return true;
}

// The checks a 16-bit system-memory ID3DXMesh makes of the data it is created from.
bool FitsSixteenBitMesh(const gfx::MeshData& mesh) {
    // At the limit of 65535 vertices the highest valid index is 65534.
    return mesh.FaceCount() > 0 && mesh.VertexCount() > 0 && mesh.VertexCount() <= 0xFFFFu;
}

// The data as a 16-bit ID3DXMesh hands it back after storing it: indices as 16 bits,
// one attribute per face, no materials (the mesh object does not keep them).
void AsSixteenBitMesh(gfx::MeshData* mesh) {
    mesh->index32 = false;
    mesh->materials.clear();
    for (uint32_t& index : mesh->indices) index &= 0xFFFFu;
    mesh->attributes.resize(mesh->FaceCount(), 0);
}

}  // namespace

bool LoadQtkMesh(const void* data, size_t size, BufferFactory& buffers, MeshBuffers* out) {
    *out = MeshBuffers();
    QtkMesh mesh;
    if (ParseQtkMesh(data, size, &mesh) != QtkError::None) return false;
    return FillBuffers(mesh.vertexData, mesh.vertexBytes, mesh.vertexCount, mesh.stride, mesh.indexData,
                       mesh.indexBytes, mesh.indexFormat == kQtkIndex32, mesh.triangleCount, buffers, out);
}

bool PrepareXMesh(const void* data, size_t size, uint32_t fvf, PreparedMesh* out) {
    gfx::MeshData mesh;
    std::vector<uint32_t> adjacency;
    if (FAILED(gfx::LoadXMesh(data, size, D3DXMESH_SYSTEMMEM, &mesh, &adjacency, nullptr, nullptr)) ||
        !FitsSixteenBitMesh(mesh))
        return false;
    AsSixteenBitMesh(&mesh);
    // The adjacency describes the faces in the order they were loaded. Sorting can move them, so
    // it is not used again after this call.
    if (FAILED(gfx::OptimizeMesh(&mesh, D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                                 adjacency.data(), nullptr, nullptr, nullptr)))
        return false;
    // Optimising can drop vertices and faces, so the counts are tested afresh.
    if (!FitsSixteenBitMesh(mesh)) return false;
    AsSixteenBitMesh(&mesh);

    gfx::MeshData clone;
    if (FAILED(gfx::CloneMeshFvf(mesh, fvf, false, &clone)) || !FitsSixteenBitMesh(clone)) return false;
    AsSixteenBitMesh(&clone);
    // D3DXComputeNormals sees only the buffers: every face's attribute reads as 0.
    std::fill(clone.attributes.begin(), clone.attributes.end(), 0u);
    // The table's ranges describe the sorted attributes, which were just overwritten with 0.
    clone.attributeTable.clear();
    if (FAILED(gfx::ComputeNormals(&clone, nullptr))) return false;

    PreparedMesh prepared;
    // The counts are read before the vertex array is moved out of the clone.
    prepared.vertexCount = clone.VertexCount();
    prepared.stride = clone.stride;
    prepared.triangleCount = clone.FaceCount();
    prepared.vertices = std::move(clone.vertices);
    prepared.indices.assign(clone.indices.begin(), clone.indices.end());
    *out = std::move(prepared);
    return true;
}

bool LoadPreparedMesh(const PreparedMesh& mesh, BufferFactory& buffers, MeshBuffers* out) {
    *out = MeshBuffers();
    // Sizes come from the counts, not the vectors, so the two must agree or the copy would read
    // past an array. A triangle takes 6 bytes, three 16-bit indices: 100 triangles make 600.
    return FillBuffers(mesh.vertices.data(), mesh.vertexCount * mesh.stride, mesh.vertexCount, mesh.stride,
                       mesh.indices.data(), mesh.triangleCount * 6, false, mesh.triangleCount, buffers, out);
}
