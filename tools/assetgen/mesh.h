// Triangle meshes as the saver's X files carry them: positions, one texture coordinate
// per position, triangles, one material. Normals are left to the loader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/common.h"

namespace assetgen {

struct MeshVertex {
    float x, y, z;
    float u, v;
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle

    size_t TriangleCount() const { return indices.size() / 3; }
    uint32_t Add(const Vec3& p, double u, double v) {
        vertices.push_back({float(p.x), float(p.y), float(p.z), float(u), float(v)});
        return uint32_t(vertices.size() - 1);
    }
    // Wound so that (b - a) x (c - a) points to the front, as the loader's normals expect.
    void Tri(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { Tri(a, b, c); Tri(a, c, d); }
    void Append(const Mesh& other);
};

// Material written into the files; the saver draws both meshes with its own texture,
// so no texture file is named.
struct XMaterial {
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float power = 8.0f;
    float specular[3] = {0.0f, 0.0f, 0.0f};
    float emissive[3] = {0.0f, 0.0f, 0.0f};
};

// "xof 0303txt 0032": one Mesh with MeshTextureCoords and a one-material MeshMaterialList.
std::string WriteXText(const Mesh& mesh, const std::string& name, const XMaterial& material);
// "xof 0303bin 0032": the same objects as a binary token stream.
std::vector<uint8_t> WriteXBinary(const Mesh& mesh, const std::string& name, const XMaterial& material);

// Smooth per-vertex normals, area weighted, as the loader computes them (for previews).
std::vector<Vec3> ComputeVertexNormals(const Mesh& mesh);

}  // namespace assetgen
