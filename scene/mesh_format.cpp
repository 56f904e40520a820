#include "scene/mesh_format.h"

#include <cstring>

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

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
    if (DetectMeshFile(data, size) != MeshFileKind::Qtk || size < kQtkHeaderSize) return QtkError::NotQtk;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);

    QtkMesh m;
    const uint64_t vertexStart = 3ull + ReadU32(bytes + 3);
    m.vertexCount = ReadU32(bytes + 11);
    m.stride = ReadU32(bytes + 19);
    m.indexCount = ReadU32(bytes + 23);
    m.indexFormat = ReadU32(bytes + 27);
    m.bytesPerIndex = ReadU32(bytes + 31);
    m.triangleCount = m.indexCount / 3;

    if (m.vertexCount == 0 || m.stride == 0 || m.triangleCount == 0) return QtkError::EmptyMesh;
    const bool formatMatches = (m.indexFormat == kQtkIndex16 && m.bytesPerIndex == 2) ||
                               (m.indexFormat == kQtkIndex32 && m.bytesPerIndex == 4);
    if (!formatMatches) return QtkError::BadIndexFormat;

    // 64-bit sums: no product of two 32-bit header fields can wrap here.
    const uint64_t vertexBytes = static_cast<uint64_t>(m.vertexCount) * m.stride;
    const uint64_t indexBytes = static_cast<uint64_t>(m.indexCount) * m.bytesPerIndex;
    if (vertexBytes > UINT32_MAX || indexBytes > UINT32_MAX) return QtkError::DataPastEnd;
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

bool LoadQtkMesh(const void* data, size_t size, BufferFactory& buffers, MeshBuffers* out) {
    *out = MeshBuffers();
    QtkMesh mesh;
    if (ParseQtkMesh(data, size, &mesh) != QtkError::None) return false;

    std::unique_ptr<BufferStorage> vertices = buffers.CreateVertexBuffer(mesh.vertexBytes, 0, false);
    std::unique_ptr<BufferStorage> indices =
        buffers.CreateIndexBuffer(mesh.indexBytes, mesh.indexFormat == kQtkIndex32);
    if (!vertices || !indices) return false;

    void* target = vertices->Lock(0, 0, 0);
    if (!target) return false;
    std::memcpy(target, mesh.vertexData, mesh.vertexBytes);
    vertices->Unlock();

    target = indices->Lock(0, 0, 0);
    if (!target) return false;
    std::memcpy(target, mesh.indexData, mesh.indexBytes);
    indices->Unlock();

    out->vertexBuffer = std::move(vertices);
    out->vertexCount = mesh.vertexCount;
    out->stride = mesh.stride;
    out->indexBuffer = std::move(indices);
    out->triangleCount = mesh.triangleCount;
    return true;
}
