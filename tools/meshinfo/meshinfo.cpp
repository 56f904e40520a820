// meshinfo [-v] [--32bit] FILE: what the program's loaders make of a mesh file (X in any
// of its encodings, or QTK): vertex, face and material counts as loaded and after the
// optimisation the scene runs (compact, attribute sort, vertex cache), the bounds, and
// whether normals and texture coordinates were present. With -v it also lists the
// objects of an X file that the mesh was not built from, by template and count. With
// --32bit an X file is loaded with 32-bit indices (D3DXMESH_32BIT), as a mesh of more
// than 65535 vertices needs. A file that is refused gets the loader's result code (by
// name, then in hex) and reason on stderr, and exit code 1.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/mesh_data.h"
#include "scene/mesh_format.h"

namespace {

constexpr char kIndex32Option[] = "--32bit";

// "D3DXERR_INVALIDDATA (0x88760B59)", or the hex alone for a code without a name.
std::string Describe(HRESULT hr) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(hr));
    const char* name = D3DXResultName(hr);
    return name ? std::string(name) + " (" + hex + ")" : std::string(hex);
}

void PrintCounts(const char* label, const gfx::MeshData& m) {
    std::printf("%-10s %u vertices, %u faces, %zu materials\n", label, m.VertexCount(), m.FaceCount(),
                m.materials.size());
}

void PrintBounds(const gfx::MeshData& m) {
    float lo[3], hi[3];
    if (gfx::MeshBounds(m, lo, hi)) {
        std::printf("bounds     (%g, %g, %g) .. (%g, %g, %g)\n", lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    }
}

int Optimise(gfx::MeshData* m, std::vector<uint32_t>* adjacency) {
    HRESULT hr = gfx::OptimizeMesh(m, D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                                   adjacency && !adjacency->empty() ? adjacency->data() : nullptr, nullptr,
                                   nullptr, nullptr);
    if (FAILED(hr)) {
        std::fprintf(stderr, "meshinfo: optimisation failed: %s\n", Describe(hr).c_str());
        return 1;
    }
    PrintCounts("optimised", *m);
    return 0;
}

const char* Encoding(const std::string& bytes) {
    const std::string e = bytes.substr(8, 4);
    if (e == "bin ") return "binary";
    if (e == "tzip") return "compressed text";
    if (e == "bzip") return "compressed binary";
    return "text";
}

int XFile(const std::string& bytes, bool verbose, bool index32) {
    gfx::MeshData mesh;
    std::vector<uint32_t> adjacency;
    gfx::XMeshReport report;
    std::string error;
    const uint32_t options = D3DXMESH_SYSTEMMEM | (index32 ? D3DXMESH_32BIT : 0u);
    HRESULT hr = gfx::LoadXMesh(bytes.data(), bytes.size(), options, &mesh, &adjacency, &report, &error);
    if (FAILED(hr)) {
        std::fprintf(stderr, "meshinfo: X file refused, %s: %s\n", Describe(hr).c_str(), error.c_str());
        if (hr == D3DXERR_INVALIDMESH && !index32 && error.find("D3DXMESH_32BIT") != std::string::npos) {
            std::fprintf(stderr, "meshinfo: run it with %s to load the mesh with 32-bit indices\n", kIndex32Option);
        }
        return 1;
    }
    std::printf("format     X (%s%s), %u mesh%s merged, FVF 0x%X, %u-byte vertices, %s indices\n", Encoding(bytes),
                bytes.compare(12, 4, "0064") == 0 ? ", 64-bit floats" : "", report.meshes, report.meshes == 1 ? "" : "es",
                static_cast<unsigned>(mesh.fvf), static_cast<unsigned>(mesh.stride), mesh.index32 ? "32-bit" : "16-bit");
    PrintCounts("loaded", mesh);
    if (Optimise(&mesh, &adjacency) != 0) return 1;
    PrintBounds(mesh);
    std::printf("normals    %s\n", report.hadNormals ? "yes" : "no");
    std::printf("texcoords  %s\n", report.hadTexCoords ? "yes" : "no");
    for (size_t i = 0; i < mesh.materials.size(); ++i) {
        const D3DMATERIAL8& m = mesh.materials[i].material;
        std::printf("material %zu diffuse (%g, %g, %g, %g)%s%s\n", i, m.Diffuse.r, m.Diffuse.g, m.Diffuse.b,
                    m.Diffuse.a, mesh.materials[i].textureFilename.empty() ? "" : " texture ",
                    mesh.materials[i].textureFilename.c_str());
    }
    if (verbose) {
        for (const auto& s : report.skipped) std::printf("skipped    %s x %u\n", s.first.c_str(), s.second);
    }
    return 0;
}

const char* QtkReason(QtkError e) {
    switch (e) {
        case QtkError::NotQtk: return "shorter than the header or without the magic";
        case QtkError::EmptyMesh: return "no vertices, zero stride or no whole triangle";
        case QtkError::BadIndexFormat: return "an index format other than 101 or 102, or index bytes not matching it";
        case QtkError::DataPastEnd: return "vertex or index data runs past the end of the file";
        case QtkError::IndexOutOfRange: return "an index names a vertex the file does not hold";
        case QtkError::None: break;
    }
    return "unknown fault";
}

int Qtk(const std::string& bytes) {
    QtkMesh q;
    QtkError e = ParseQtkMesh(bytes.data(), bytes.size(), &q);
    if (e != QtkError::None) {
        std::fprintf(stderr, "meshinfo: QTK file refused: %s\n", QtkReason(e));
        return 1;
    }
    gfx::MeshData mesh;
    mesh.stride = q.stride;
    mesh.vertices.assign(q.vertexData, q.vertexData + q.vertexBytes);
    for (uint32_t i = 0; i < q.triangleCount * 3; ++i) {
        uint32_t v = 0;
        std::memcpy(&v, q.indexData + size_t(i) * q.bytesPerIndex, q.bytesPerIndex);
        mesh.indices.push_back(v);
    }
    mesh.attributes.assign(q.triangleCount, 0);
    std::printf("format     QTK, %u-byte vertices, %s indices\n", q.stride, q.bytesPerIndex == 2 ? "16-bit" : "32-bit");
    PrintCounts("loaded", mesh);
    if (Optimise(&mesh, nullptr) != 0) return 1;
    if (q.stride >= 12) PrintBounds(mesh);  // the position comes first in every layout we draw
    // QTK carries no format code; 32-byte vertices are the mesh pass's position, normal, uv.
    const char* layout = q.stride == 32 ? "yes (32-byte layout)" : "unknown (no format code)";
    std::printf("normals    %s\n", layout);
    std::printf("texcoords  %s\n", layout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool verbose = false, index32 = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-v") == 0) {
            verbose = true;
        } else if (std::strcmp(argv[i], kIndex32Option) == 0) {
            index32 = true;
        } else if (path == nullptr && argv[i][0] != '-') {
            path = argv[i];
        } else {
            path = nullptr;
            break;
        }
    }
    if (path == nullptr) {
        std::fprintf(stderr, "usage: meshinfo [-v] [%s] FILE\n", kIndex32Option);
        return 2;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "meshinfo: cannot read %s\n", path);
        return 1;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    switch (DetectMeshFile(bytes.data(), bytes.size())) {
        case MeshFileKind::XFile: return XFile(bytes, verbose, index32);
        case MeshFileKind::Qtk: return Qtk(bytes);
        default:
            std::fprintf(stderr, "meshinfo: %s is neither an X nor a QTK file\n", path);
            return 1;
    }
}
