// Triangle meshes on plain arrays, and the D3DX mesh operations on them: loading from an
// X file, optimising (compact, attribute sort, vertex-cache order), converting the vertex
// format, adjacency and normal generation.
//
// Platform-free. The ID3DXMesh of graphics/d3dx8.h keeps its data in Direct3D buffers and
// runs these functions on copies of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "graphics/d3dx_defs.h"

namespace gfx {

// Where each component of an FVF vertex sits. Offsets are -1 when absent.
struct FvfLayout {
    uint32_t stride = 0;
    int position = -1;     // 3 floats (4 with XYZRHW), then the blend weights
    int positionFloats = 0;
    int normal = -1;       // 3 floats
    int pointSize = -1;    // 1 float
    int diffuse = -1;      // D3DCOLOR
    int specular = -1;     // D3DCOLOR
    int texCount = 0;
    int tex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int texFloats[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// Fills `layout` for an FVF code; false for codes no vertex can have (no position,
// reserved bits, more than 8 texture sets).
bool DescribeFvf(uint32_t fvf, FvfLayout* layout);

struct MeshMaterial {
    D3DMATERIAL8 material;
    std::string textureFilename;  // empty when the material names no texture
};

struct MeshData {
    uint32_t fvf = 0;
    uint32_t stride = 0;
    std::vector<uint8_t> vertices;     // vertexCount * stride bytes
    std::vector<uint32_t> indices;     // 3 per face
    std::vector<uint32_t> attributes;  // 1 per face: the material (attribute) id
    bool index32 = false;              // the mesh was asked for 32-bit indices
    std::vector<MeshMaterial> materials;
    std::vector<D3DXATTRIBUTERANGE> attributeTable;  // filled by an attribute sort

    uint32_t VertexCount() const { return stride ? static_cast<uint32_t>(vertices.size() / stride) : 0; }
    uint32_t FaceCount() const { return static_cast<uint32_t>(indices.size() / 3); }
};

// What the X loader saw, for tools and tests.
struct XMeshReport {
    uint32_t meshes = 0;        // mesh instances merged (a mesh referenced twice counts twice)
    bool hadNormals = false;    // some mesh carried MeshNormals
    bool hadTexCoords = false;  // some mesh carried MeshTextureCoords
    bool hadColors = false;     // some mesh carried MeshVertexColors
    // Objects of the file that the mesh was not built from (animations, skin weights,
    // headers, objects of unknown templates...): template name and count, in file order.
    std::vector<std::pair<std::string, uint32_t>> skipped;
};

// Loads every mesh of an X file into one mesh, each transformed by the frame matrices
// above it. Faces of more than three corners are split into triangle fans; a vertex is
// split where faces give it different normals. The vertex format is D3DFVF_XYZ plus
// NORMAL, DIFFUSE and TEX1 as the data provides. `adjacency` (3 per face, 0xFFFFFFFF
// for none) connects faces across shared positions even where vertices were split.
// `options` is D3DXMESH_* (only D3DXMESH_32BIT matters here: without it a mesh of more
// than 65535 vertices is refused).
// Returns S_OK, D3DXERR_INVALIDDATA (malformed file), D3DXERR_LOADEDMESHASNODATA (it
// parsed but holds no mesh with faces) or D3DXERR_INVALIDMESH (too large for its index
// size); `error` then names the fault and where it is. Implemented in xfile_mesh.cpp.
HRESULT LoadXMesh(const void* data, size_t size, uint32_t options, MeshData* mesh,
                  std::vector<uint32_t>* adjacency, XMeshReport* report, std::string* error);

// Neighbouring faces across each edge (3 per face, 0xFFFFFFFF for none). Vertices are
// the same point when their positions are bitwise equal or when `pointReps` says so
// (one representative vertex per vertex; may be null).
void ComputeAdjacency(const MeshData& mesh, const uint32_t* pointReps, std::vector<uint32_t>* adjacency);

// OptimizeInplace. `flags` combines D3DXMESHOPT_COMPACT (drop degenerate faces and
// unused vertices), D3DXMESHOPT_ATTRSORT (group faces by attribute, fill the attribute
// table), D3DXMESHOPT_VERTEXCACHE and D3DXMESHOPT_STRIPREORDER (reorder faces for the
// post-transform cache and vertices by first use). `adjacencyIn` may be null;
// `adjacencyOut`, `faceRemap` (new face -> old face) and `vertexRemap` (new vertex ->
// old vertex) may be null. Returns S_OK or D3DERR_INVALIDCALL for unknown flags or
// adjacency that points outside the mesh.
HRESULT OptimizeMesh(MeshData* mesh, uint32_t flags, const uint32_t* adjacencyIn,
                     std::vector<uint32_t>* adjacencyOut, std::vector<uint32_t>* faceRemap,
                     std::vector<uint32_t>* vertexRemap);

// CloneMeshFVF on plain arrays: copies every component both formats have; new
// components are zero (colours 0xFFFFFFFF). `index32` requests 32-bit indices; without
// it more than 65535 vertices is refused. Returns S_OK, D3DERR_INVALIDCALL or
// D3DXERR_INVALIDMESH.
HRESULT CloneMeshFvf(const MeshData& source, uint32_t fvf, bool index32, MeshData* clone);

// D3DXComputeNormals: each vertex gets the normalised sum of the area-weighted normals of
// the faces that use it; with `adjacency`, vertices at one position joined by adjacent
// faces share their normal. Returns D3DERR_INVALIDCALL when the format has no normal.
HRESULT ComputeNormals(MeshData* mesh, const uint32_t* adjacency);

// Bounding box of the positions; false for a mesh without vertices.
bool MeshBounds(const MeshData& mesh, float minimum[3], float maximum[3]);

}  // namespace gfx
