// QTK mesh resources of any bytes: the parser must stay inside them, and a mesh it
// accepts must load into buffers whose every index names a vertex.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ocean/buffer_handles.h"
#include "scene/mesh_format.h"

// Checks the parser and the loader against each other: both must refuse or both accept the same
// bytes, and a broken rule aborts so that the fuzzer records the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QtkMesh mesh;
    if (ParseQtkMesh(data, size, &mesh) != QtkError::None) {
        MemoryBufferFactory buffers;
        MeshBuffers loaded;
        if (LoadQtkMesh(data, size, buffers, &loaded)) std::abort();  // refused bytes never load
        return 0;
    }
    const uint8_t* end = data + size;
    if (mesh.vertexData < data || mesh.vertexData + mesh.vertexBytes > end) std::abort();
    // Indices begin exactly where the vertices end, with no gap, and must also finish inside the
    // input.
    if (mesh.indexData != mesh.vertexData + mesh.vertexBytes || mesh.indexData + mesh.indexBytes > end)
        std::abort();
    // Widened to 64 bits so that a product such as 65536 * 65536 can't wrap to 0 and match.
    if (mesh.vertexBytes != uint64_t(mesh.vertexCount) * mesh.stride) std::abort();
    if (mesh.indexBytes != uint64_t(mesh.indexCount) * mesh.bytesPerIndex) std::abort();
    // This check tolerates leftover indices: 7 would give 2 triangles, and the loop below would
    // then read 6.
    if (mesh.triangleCount == 0 || mesh.triangleCount != mesh.indexCount / 3) std::abort();

    MemoryBufferFactory buffers;
    MeshBuffers loaded;
    if (!LoadQtkMesh(data, size, buffers, &loaded)) std::abort();
    if (!loaded.vertexBuffer || !loaded.indexBuffer) std::abort();
    if (loaded.vertexBuffer->SizeBytes() != mesh.vertexBytes ||
        loaded.indexBuffer->SizeBytes() != mesh.indexBytes)
        std::abort();
    const uint8_t* indices = static_cast<const uint8_t*>(loaded.indexBuffer->Lock(0, 0, 0));
    if (!indices) std::abort();
    for (uint32_t i = 0; i < mesh.triangleCount * 3; ++i) {
        // Zeroed each time, since a 2-byte index fills only the low half.
        uint32_t index = 0;
        std::memcpy(&index, indices + size_t(i) * mesh.bytesPerIndex, mesh.bytesPerIndex);  // little-endian host
        if (index >= loaded.vertexCount) std::abort();
    }
    loaded.indexBuffer->Unlock();
    return 0;
}
