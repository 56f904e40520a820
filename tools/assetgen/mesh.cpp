/*
 * Serialises an indexed triangle mesh as a DirectX X file, in text or as binary tokens, and
 * computes smooth normals. Both writers walk the mesh in the same order: positions, faces, texture
 * coordinates, then a material list that gives every face the one material. The two layouts must
 * change together to keep describing the same objects. Indices are written as given, so they must
 * already refer to existing vertices.
 */
#include "tools/assetgen/mesh.h"

#include <cstdio>
#include <cstring>

namespace assetgen {

void Mesh::Append(const Mesh& other) {
    // Taken before the insert so that appended indices shift past the old vertices: with 4 already
    // here, index 2 becomes 6.
    const uint32_t base = uint32_t(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (uint32_t i : other.indices) indices.push_back(base + i);
}

namespace {

// Text floats always carry a decimal point and never an exponent: stricter readers take
// nothing else.
std::string Num(float f) {
    // Large enough for any finite float: sign, 39 digits, point, 6 decimals and terminator make
    // 48.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.6f", double(f));
    // Tiny negatives such as -0.0000001 round to a signed zero, which is written as plain zero.
    if (std::strcmp(buf, "-0.000000") == 0) return "0.000000";
    return buf;
}

enum Token : uint16_t {
    kName = 1,
    kIntegerList = 6,
    kFloatList = 7,
    kOBrace = 10,
    kCBrace = 11,
};

// Builds the token stream in little-endian order. Names and lists carry a count before their data
// and no terminator, so the count must match what follows.
struct TokenWriter {
    std::vector<uint8_t> bytes;
    void U16(uint16_t v) { bytes.push_back(uint8_t(v)); bytes.push_back(uint8_t(v >> 8)); }
    void U32(uint32_t v) { U16(uint16_t(v)); U16(uint16_t(v >> 16)); }
    void F32(float f) { uint32_t u; std::memcpy(&u, &f, 4); U32(u); }
    void Name(const std::string& s) { U16(kName); U32(uint32_t(s.size())); bytes.insert(bytes.end(), s.begin(), s.end()); }
    void Open() { U16(kOBrace); }
    void Close() { U16(kCBrace); }
    void Ints(const std::vector<uint32_t>& v) { U16(kIntegerList); U32(uint32_t(v.size())); for (uint32_t x : v) U32(x); }
    void Floats(const std::vector<float>& v) { U16(kFloatList); U32(uint32_t(v.size())); for (float x : v) F32(x); }
};

}  // namespace

std::string WriteXText(const Mesh& mesh, const std::string& name, const XMaterial& m) {
    std::string s = "xof 0303txt 0032\n\n";
    const size_t nv = mesh.vertices.size(), nf = mesh.TriangleCount();
    s += "Mesh " + name + " {\n " + std::to_string(nv) + ";\n";
    for (size_t i = 0; i < nv; ++i) {
        const MeshVertex& v = mesh.vertices[i];
        // Every number ends in a semicolon; a comma then separates vertices, and an extra
        // semicolon ends the array.
        s += " " + Num(v.x) + ";" + Num(v.y) + ";" + Num(v.z) + ";" + (i + 1 < nv ? ",\n" : ";\n");
    }
    s += " " + std::to_string(nf) + ";\n";
    for (size_t f = 0; f < nf; ++f) {
        s += " 3;" + std::to_string(mesh.indices[f * 3]) + "," + std::to_string(mesh.indices[f * 3 + 1]) + "," +
             std::to_string(mesh.indices[f * 3 + 2]) + ";" + (f + 1 < nf ? ",\n" : ";\n");
    }
    s += "\n MeshTextureCoords {\n  " + std::to_string(nv) + ";\n";
    for (size_t i = 0; i < nv; ++i) {
        const MeshVertex& v = mesh.vertices[i];
        s += "  " + Num(v.u) + ";" + Num(v.v) + ";" + (i + 1 < nv ? ",\n" : ";\n");
    }
    s += " }\n\n MeshMaterialList {\n  1;\n  " + std::to_string(nf) + ";\n  ";
    for (size_t f = 0; f < nf; ++f) s += f + 1 < nf ? "0," : "0;\n";
    s += "  Material {\n   " + Num(m.diffuse[0]) + ";" + Num(m.diffuse[1]) + ";" + Num(m.diffuse[2]) + ";" +
         Num(m.diffuse[3]) + ";;\n   " + Num(m.power) + ";\n   " + Num(m.specular[0]) + ";" + Num(m.specular[1]) +
         ";" + Num(m.specular[2]) + ";;\n   " + Num(m.emissive[0]) + ";" + Num(m.emissive[1]) + ";" +
         Num(m.emissive[2]) + ";;\n  }\n }\n}\n";
    return s;
}

std::vector<uint8_t> WriteXBinary(const Mesh& mesh, const std::string& name, const XMaterial& m) {
    TokenWriter w;
    const char header[] = "xof 0303bin 0032";
    // Copies the 16 header characters without the string's terminating zero.
    w.bytes.assign(header, header + 16);
    const uint32_t nv = uint32_t(mesh.vertices.size()), nf = uint32_t(mesh.TriangleCount());
    w.Name("Mesh");
    w.Name(name);
    w.Open();
    w.Ints({nv});
    std::vector<float> pos;
    for (const MeshVertex& v : mesh.vertices) pos.insert(pos.end(), {v.x, v.y, v.z});
    w.Floats(pos);
    // The face count and the faces share one integer list: two triangles give 2, then 3 and three
    // indices for each, nine values in all.
    std::vector<uint32_t> faces{nf};
    for (uint32_t f = 0; f < nf; ++f)
        faces.insert(faces.end(), {3u, mesh.indices[f * 3], mesh.indices[f * 3 + 1], mesh.indices[f * 3 + 2]});
    w.Ints(faces);

    w.Name("MeshTextureCoords");
    w.Open();
    w.Ints({nv});
    std::vector<float> uv;
    for (const MeshVertex& v : mesh.vertices) uv.insert(uv.end(), {v.u, v.v});
    w.Floats(uv);
    w.Close();

    w.Name("MeshMaterialList");
    w.Open();
    // One material, nf entries, then a zero per face selecting that material.
    std::vector<uint32_t> list{1u, nf};
    list.resize(2 + nf, 0u);
    w.Ints(list);
    w.Name("Material");
    w.Open();
    w.Floats({m.diffuse[0], m.diffuse[1], m.diffuse[2], m.diffuse[3], m.power, m.specular[0], m.specular[1],
              m.specular[2], m.emissive[0], m.emissive[1], m.emissive[2]});
    // These close Material, MeshMaterialList and Mesh, in that order.
    w.Close();
    w.Close();
    w.Close();
    return w.bytes;
}

std::vector<Vec3> ComputeVertexNormals(const Mesh& mesh) {
    std::vector<Vec3> n(mesh.vertices.size());
    auto P = [&](uint32_t i) { const MeshVertex& v = mesh.vertices[i]; return Vec3(v.x, v.y, v.z); };
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        // Left unnormalised so that larger triangles pull the shared normal more strongly.
        const Vec3 fn = Cross(P(b) - P(a), P(c) - P(a));  // length = twice the area
        n[a] += fn;
        n[b] += fn;
        n[c] += fn;
    }
    // A vertex that no triangle uses keeps a zero vector, since Normalize returns zero-length
    // input unchanged.
    for (Vec3& v : n) v = Normalize(v);
    return n;
}

}  // namespace assetgen
