// The program's own binary mesh format, magic "QTK": a 35-byte header followed by
// ready-made vertex and index buffer contents (all integers little-endian). The magic
// stays "QTK": the mesh files already made begin with it.
//
//   offset  size  field
//        0     3  "QTK"
//        3     4  vertex data offset, counted from offset 3
//        7     4  (not read)
//       11     4  vertex count
//       15     4  (not read: the vertex buffer gets no FVF code)
//       19     4  vertex stride in bytes
//       23     4  index count (triangles = index count / 3)
//       27     4  index format: 101 (16-bit) or 102 (32-bit)
//       31     4  bytes per index, 2 or 4
//
// The vertex data starts at 3 + offset; the index data follows it directly.
// Platform-free: the loader (win_mesh_loader.cpp) copies the two blocks into buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ocean/buffer_handles.h"

constexpr size_t kQtkHeaderSize = 35;
constexpr uint32_t kQtkIndex16 = 101;  // D3DFMT_INDEX16
constexpr uint32_t kQtkIndex32 = 102;  // D3DFMT_INDEX32

// What a mesh file is, from its first three bytes.
enum class MeshFileKind { Unknown, Qtk, XFile };
MeshFileKind DetectMeshFile(const void* data, size_t size);

struct QtkMesh {
    const uint8_t* vertexData;  // inside the parsed bytes
    uint32_t vertexCount;
    uint32_t stride;
    uint32_t vertexBytes;       // vertexCount * stride
    const uint8_t* indexData;   // directly after the vertex data
    uint32_t indexCount;
    uint32_t indexFormat;       // kQtkIndex16 or kQtkIndex32
    uint32_t bytesPerIndex;     // 2 or 4, matching indexFormat
    uint32_t indexBytes;        // indexCount * bytesPerIndex
    uint32_t triangleCount;     // indexCount / 3
};

enum class QtkError {
    None,
    NotQtk,            // shorter than the header or without the magic
    EmptyMesh,         // no vertices, zero stride or no whole triangle
    BadIndexFormat,    // a format other than 101/102, or bytes per index not matching it
    DataPastEnd,       // vertex or index data would run past the end of the bytes
    IndexOutOfRange,   // an index names a vertex the buffer does not hold
};

// Reads the header of `size` bytes at `data` and checks that both blocks lie inside
// them and that every index names one of the vertices. Never reads past `size`.
// On success fills `mesh` (pointing into `data`); otherwise leaves it untouched.
QtkError ParseQtkMesh(const void* data, size_t size, QtkMesh* mesh);

// A loaded mesh: the two buffers with their counts, as a mesh node takes them.
struct MeshBuffers {
    std::unique_ptr<BufferStorage> vertexBuffer;  // write-only, managed, no FVF code
    uint32_t vertexCount = 0;
    uint32_t stride = 0;
    std::unique_ptr<BufferStorage> indexBuffer;   // write-only, managed
    uint32_t triangleCount = 0;
};

// Creates both buffers from `buffers` and copies the two blocks in. Returns false (and
// leaves `out` empty) when the bytes are refused or a buffer cannot be made or locked.
bool LoadQtkMesh(const void* data, size_t size, BufferFactory& buffers, MeshBuffers* out);

// An X-file mesh ready for the mesh pass, on plain arrays: `vertexCount` vertices of
// the asked format and 16-bit indices, 3 per triangle.
struct PreparedMesh {
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    uint32_t vertexCount = 0;
    uint32_t stride = 0;
    uint32_t triangleCount = 0;
};

// What the D3DX road makes of X-file bytes (a system-memory mesh optimised in place for
// compactness, attribute order and the vertex cache with the file's adjacency, cloned to
// `fvf`, its normals computed anew without adjacency), without a device, so it can run
// on any thread. False, with `out` untouched, where that road fails: a file the loader
// refuses, a mesh without faces or with more vertices than 16-bit indices can name.
bool PrepareXMesh(const void* data, size_t size, uint32_t fvf, PreparedMesh* out);

// Creates both buffers from `buffers` and copies a prepared mesh in. Returns false (and
// leaves `out` empty) when a buffer cannot be made or locked.
bool LoadPreparedMesh(const PreparedMesh& mesh, BufferFactory& buffers, MeshBuffers* out);
