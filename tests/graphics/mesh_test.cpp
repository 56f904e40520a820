/*
 * Checks the loading of .x files, text and binary, into MeshData and what is then done to a mesh:
 * computing normals and adjacency, optimising, converting between vertex formats. The object
 * reader underneath is checked on its own at the end. Vertices are raw bytes, so a field is
 * reached by vertex number times stride plus a byte offset; with position, normal and one pair of
 * texture coordinates the offsets are 0, 12 and 24. Optimising may reorder vertices and faces, so
 * surfaces are then compared as sets of triangles.
 */
#include "graphics/mesh_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "graphics/xfile.h"

namespace {

using gfx::MeshData;

std::string ReadData(const char* name) {
    std::ifstream in(std::string(VELMARIS_TEST_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

HRESULT Load(const std::string& bytes, MeshData* mesh, std::vector<uint32_t>* adjacency = nullptr,
             gfx::XMeshReport* report = nullptr, std::string* error = nullptr, uint32_t options = D3DXMESH_SYSTEMMEM) {
    return gfx::LoadXMesh(bytes.data(), bytes.size(), options, mesh, adjacency, report, error);
}

std::vector<float> Floats(const MeshData& m, uint32_t v, int offset, int n) {
    std::vector<float> f(static_cast<size_t>(n));
    // offset is in bytes but n is in floats. Copying with memcpy keeps clear of the alignment and
    // aliasing rules that a float pointer into the byte array would meet.
    std::memcpy(f.data(), &m.vertices[size_t(v) * m.stride + size_t(offset)], size_t(n) * 4);
    return f;
}

// Each triangle as its three corner positions, rotated so the smallest corner is first:
// the same surface whatever the vertex and face order.
std::multiset<std::vector<float>> Triangles(const MeshData& m) {
    std::multiset<std::vector<float>> out;
    for (uint32_t f = 0; f < m.FaceCount(); ++f) {
        std::vector<std::vector<float>> c;
        for (int k = 0; k < 3; ++k) c.push_back(Floats(m, m.indices[f * 3 + uint32_t(k)], 0, 3));
        // Corners compare by x, then y, then z. Rotating keeps the winding: B, C, A and A, B, C
        // give one key while A, C, B gives another, so a flipped triangle counts as a difference.
        // The multiset also counts repeated triangles.
        size_t first = static_cast<size_t>(std::min_element(c.begin(), c.end()) - c.begin());
        std::vector<float> key;
        for (size_t k = 0; k < 3; ++k) {
            const std::vector<float>& p = c[(first + k) % 3];
            key.insert(key.end(), p.begin(), p.end());
        }
        out.insert(key);
    }
    return out;
}

TEST(XMesh, TextAndBinaryCubeGiveTheSameMesh) {
    MeshData text, binary;
    std::vector<uint32_t> adjText, adjBinary;
    gfx::XMeshReport report;
    ASSERT_EQ(Load(ReadData("cube.x"), &text, &adjText, &report), S_OK);
    ASSERT_EQ(Load(ReadData("cube_bin.x"), &binary, &adjBinary), S_OK);

    EXPECT_EQ(text.fvf, static_cast<uint32_t>(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    EXPECT_EQ(text.stride, 32u);
    EXPECT_EQ(text.VertexCount(), 24u);  // 8 corners x 3 face normals each
    EXPECT_EQ(text.FaceCount(), 12u);
    EXPECT_EQ(text.vertices, binary.vertices);
    EXPECT_EQ(text.indices, binary.indices);
    EXPECT_EQ(text.attributes, binary.attributes);
    EXPECT_EQ(adjText, adjBinary);
    EXPECT_EQ(text.attributes, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(report.hadNormals && report.hadTexCoords && !report.hadColors);

    ASSERT_EQ(text.materials.size(), 2u);
    ASSERT_EQ(binary.materials.size(), 2u);
    EXPECT_EQ(text.materials[0].textureFilename, "red.jpg");
    EXPECT_EQ(binary.materials[0].textureFilename, "red.jpg");
    EXPECT_EQ(text.materials[1].textureFilename, "");
    EXPECT_FLOAT_EQ(text.materials[0].material.Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(text.materials[0].material.Power, 8.0f);
    EXPECT_FLOAT_EQ(text.materials[0].material.Specular.g, 0.5f);
    EXPECT_FLOAT_EQ(text.materials[1].material.Diffuse.b, 1.0f);
    // D3DMATERIAL8 is made of floats only, so it has no padding and can be compared as bytes.
    EXPECT_EQ(std::memcmp(&text.materials[1].material, &binary.materials[1].material, sizeof(D3DMATERIAL8)), 0);

    // The frame moves the box by +10 in x.
    float lo[3], hi[3];
    ASSERT_TRUE(gfx::MeshBounds(text, lo, hi));
    EXPECT_EQ(std::vector<float>(lo, lo + 3), (std::vector<float>{9, -1, -1}));
    EXPECT_EQ(std::vector<float>(hi, hi + 3), (std::vector<float>{11, 1, 1}));

    // Every triangle's vertices carry its face's normal, which points outwards, and
    // every edge of the closed box has a neighbour.
    for (uint32_t f = 0; f < text.FaceCount(); ++f) {
        std::vector<float> n = Floats(text, text.indices[f * 3], 12, 3);
        for (int k = 0; k < 3; ++k) {
            uint32_t v = text.indices[f * 3 + uint32_t(k)];
            EXPECT_EQ(Floats(text, v, 12, 3), n);
            std::vector<float> p = Floats(text, v, 0, 3);
            // Measured from the box centre (10, 0, 0), each corner lies 1 away along its face
            // normal: (11, 1, -1) with normal (1, 0, 0) gives 1. A normal pointing inwards would
            // give -1.
            float outward = (p[0] - 10.0f) * n[0] + p[1] * n[1] + p[2] * n[2];
            EXPECT_FLOAT_EQ(outward, 1.0f);
        }
    }
    // An edge with no neighbour holds 0xFFFFFFFF, which fails this bound just as a face number
    // past the last one does.
    for (uint32_t a : adjText) EXPECT_LT(a, 12u);
}

TEST(XMesh, ComputedNormalsMatchTheFileAndShareAcrossAdjacency) {
    MeshData mesh;
    std::vector<uint32_t> adjacency;
    ASSERT_EQ(Load(ReadData("cube.x"), &mesh, &adjacency), S_OK);
    MeshData computed = mesh;
    // Without adjacency a vertex averages only the faces that use its own index. Comparing all the
    // bytes also shows that positions and texture coordinates are left alone.
    ASSERT_EQ(gfx::ComputeNormals(&computed, nullptr), S_OK);
    EXPECT_EQ(computed.vertices, mesh.vertices);  // flat faces: the split vertices keep their face normal

    // Through adjacency the three vertices at one corner share one smooth normal that
    // points out of the corner.
    ASSERT_EQ(gfx::ComputeNormals(&computed, adjacency.data()), S_OK);
    for (uint32_t v = 0; v < computed.VertexCount(); ++v) {
        std::vector<float> p = Floats(computed, v, 0, 3);
        std::vector<float> n = Floats(computed, v, 12, 3);
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-6f);
        // The bound asks only that each component point away from the centre, not that the three
        // be equal.
        EXPECT_GT(n[0] * (p[0] - 10.0f), 0.1f);
        EXPECT_GT(n[1] * p[1], 0.1f);
        EXPECT_GT(n[2] * p[2], 0.1f);
        for (uint32_t w = 0; w < computed.VertexCount(); ++w) {
            if (Floats(computed, w, 0, 3) == p) {
                // Vertices at one position must hold exactly equal normals, not merely close ones.
                EXPECT_EQ(Floats(computed, w, 12, 3), n);
            }
        }
    }
}

TEST(XMesh, ComputeNormalsWeightsByArea) {
    // Vertex 0 is shared by a triangle of area 2 facing +z and one of area 0.5 facing +y.
    MeshData m;
    m.fvf = D3DFVF_XYZ | D3DFVF_NORMAL;
    m.stride = 24;
    // Each row lists the position only; the three floats of the normal stay zero until
    // ComputeNormals fills them.
    const float v[5][6] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}, {1, 0, 0}};
    m.vertices.resize(5 * 24);
    for (int i = 0; i < 5; ++i) std::memcpy(&m.vertices[size_t(i) * 24], v[i], 24);
    m.indices = {0, 1, 2, 0, 3, 4};
    m.attributes = {0, 0};
    ASSERT_EQ(gfx::ComputeNormals(&m, nullptr), S_OK);
    // The cross product of two edges is twice the area long: the first triangle gives (0, 0, 4)
    // and the second (0, 1, 0). Their sum (0, 1, 4) has length sqrt(17).
    const float r = std::sqrt(17.0f);
    std::vector<float> n0 = Floats(m, 0, 12, 3);
    EXPECT_NEAR(n0[0], 0.0f, 1e-6f);
    EXPECT_NEAR(n0[1], 1.0f / r, 1e-6f);
    EXPECT_NEAR(n0[2], 4.0f / r, 1e-6f);
    EXPECT_EQ(Floats(m, 1, 12, 3), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(Floats(m, 3, 12, 3), (std::vector<float>{0, 1, 0}));

    MeshData noNormal;
    ASSERT_EQ(gfx::CloneMeshFvf(m, D3DFVF_XYZ, false, &noNormal), S_OK);
    // Without a normal in the vertex format there is nowhere to store the result.
    EXPECT_EQ(gfx::ComputeNormals(&noNormal, nullptr), D3DERR_INVALIDCALL);
}

// What real exporters write: comments of both kinds, missing and swapped separators, a
// doubled ';;' before the materials, lower-case template names, an integer where a float
// belongs, an exponent, a NaN, a pentagon, the frame matrix after the mesh, a template
// of the file's own, an unknown object, a material list with one index for all faces and
// a mesh instanced twice by reference.
const char kQuirky[] =
    "xof 0302txt 0064\n"
    "template Extra { <11111111-2222-3333-4444-555555555555> DWORD a; array FLOAT b[a]; }\n"
    "Extra { 2; 1.0, 2.0; }\n"
    "Mystery { 1; 2; { nested } }\n"
    "mesh Pent {   # five corners in the xy plane\n"
    "  5; 0;0;0;, 1;0;0;, 1.5;1;0;, 0.5;2e0;0;, -0.5;1;-1.#IND00;;\n"
    "  1; 5; 0 1 2 3 4;;\n"
    "  MeshMaterialList { 1; 1; 0;; material { 0.5; 0.5; 0.5; 1;; 1; 0;0;0;; 0;0;0;; } }\n"
    "}\n"
    "Frame Outer {\n"
    "  Frame Inner {\n"
    "    { Pent }\n"
    "    frametransformmatrix { 0,1,0,0, -1,0,0,0, 0,0,1,0, 0,0,0,1;; }\n"
    "  }\n"
    "  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1;; }\n"
    "}\n"
    "Frame Again { { Pent } }\n";

TEST(XMesh, ToleratesWhatExportersWrite) {
    MeshData mesh;
    std::string error;
    gfx::XMeshReport report;
    ASSERT_EQ(Load(kQuirky, &mesh, nullptr, &report, &error), S_OK) << error;
    // Pent is referenced by two frames and so not drawn at the top level as well.
    EXPECT_EQ(report.meshes, 2u);
    EXPECT_EQ(mesh.fvf, static_cast<uint32_t>(D3DFVF_XYZ));
    EXPECT_EQ(mesh.VertexCount(), 10u);
    EXPECT_EQ(mesh.FaceCount(), 6u);  // a pentagon is a fan of three triangles, twice
    // The fan starts at corner 0: (0, 1, 2), (0, 2, 3), (0, 3, 4). Index 5 is therefore the last
    // corner of the second triangle.
    EXPECT_EQ(mesh.indices[0], 0u);
    EXPECT_EQ(mesh.indices[1], 1u);
    EXPECT_EQ(mesh.indices[2], 2u);
    EXPECT_EQ(mesh.indices[3], 0u);
    EXPECT_EQ(mesh.indices[5], 3u);
    // Each instance brings its own copy of the material.
    EXPECT_EQ(mesh.attributes, (std::vector<uint32_t>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(mesh.materials.size(), 2u);
    // Inside Inner: rotation by 90 degrees about z, then Outer's +5 in x; applied
    // to the whole frame although the matrix is written after the reference.
    EXPECT_EQ(Floats(mesh, 1, 0, 3), (std::vector<float>{5, 1, 0}));
    // Corner 1, (1, 0, 0), turns to (0, 1, 0) and then moves to (5, 1, 0). Corner 3, (0.5, 2, 0),
    // turns to (-2, 0.5, 0) and then moves to (3, 0.5, 0). Vertex 9 below is corner 4 of the
    // second copy, which starts at vertex 5.
    EXPECT_EQ(Floats(mesh, 3, 0, 3), (std::vector<float>{3, 0.5f, 0}));
    // The second instance is untransformed; the NaN was read as 0.
    EXPECT_EQ(Floats(mesh, 9, 0, 3), (std::vector<float>{-0.5f, 1, 0}));
}

TEST(XMesh, MixedMaterialsGetADefaultAndColoursBecomeDiffuse) {
    const char text[] =
        "xof 0303txt 0032\n"
        "Mesh A { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;;\n"
        "  MeshVertexColors { 1; 2; 1.0; 0.5; 0.0; 1.0;;; } }\n"
        "Mesh B { 3; 0.0;0.0;1.0;, 1.0;0.0;1.0;, 0.0;1.0;1.0;; 1; 3;0,1,2;;\n"
        "  MeshMaterialList { 1; 1; 0;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } } }\n";
    MeshData mesh;
    std::string error;
    ASSERT_EQ(Load(text, &mesh, nullptr, nullptr, &error), S_OK) << error;
    // One coloured mesh is enough to give the merged mesh a diffuse field, which the vertices of B
    // then carry too.
    EXPECT_EQ(mesh.fvf, static_cast<uint32_t>(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    // Material 0 is the one B brings. A has no list, so its face points to a default with a red of
    // 0.5 that is placed after the material read from the file.
    EXPECT_EQ(mesh.attributes, (std::vector<uint32_t>{1, 0}));
    ASSERT_EQ(mesh.materials.size(), 2u);
    EXPECT_FLOAT_EQ(mesh.materials[1].material.Diffuse.r, 0.5f);
    uint32_t color = 0;
    std::memcpy(&color, &mesh.vertices[2 * mesh.stride + 12], 4);
    // MeshVertexColors sets vertex 2 alone, to 1, 0.5, 0, 1 in red, green, blue, alpha. Half of
    // 255 is 127.5 and comes out as 0x80. Vertex 0, which is given no colour, is white.
    EXPECT_EQ(color, 0xFFFF8000u);
    std::memcpy(&color, &mesh.vertices[0 * mesh.stride + 12], 4);
    EXPECT_EQ(color, 0xFFFFFFFFu);
}

struct BadCase {
    const char* what;
    std::string text;
    HRESULT expected;
};

std::string Doubling(int levels) {
    // Each frame references the previous one twice: 2^levels instances if unchecked.
    std::string s = "xof 0303txt 0032\nFrame F0 { Mesh { 1; 0.0;0.0;0.0;; 1; 3;0,0,0;; } }\n";
    for (int i = 1; i <= levels; ++i) {
        s += "Frame F" + std::to_string(i) + " { { F" + std::to_string(i - 1) + " } { F" + std::to_string(i - 1) + " } }\n";
    }
    return s;
}

TEST(XMesh, RefusesMalformedAndHostileFiles) {
    // The body of a good triangle mesh without its closing brace. Cases built on it are sound up
    // to this point, so what follows it is what gets refused.
    const std::string tri = "3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;;";
    const std::string head = "xof 0303txt 0032\n";
    // The two files that are well formed but have no faces give D3DXERR_LOADEDMESHASNODATA; the
    // other cases give D3DXERR_INVALIDDATA. The array of an empty template is a case of its own:
    // its elements take no bytes, so the length of the file sets no bound on the count.
    const BadCase cases[] = {
        {"empty", "", D3DXERR_INVALIDDATA},
        {"wrong magic", "xof!0303txt 0032\n", D3DXERR_INVALIDDATA},
        {"compressed", "xof 0303tzip0032\n", D3DXERR_INVALIDDATA},
        {"old version", "xof 0201txt 0032\n", D3DXERR_INVALIDDATA},
        {"no mesh", head + "Header { 1; 0; 1; }\n", D3DXERR_LOADEDMESHASNODATA},
        {"no faces", head + "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 0;; }", D3DXERR_LOADEDMESHASNODATA},
        {"index out of range", head + "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,3;; }",
         D3DXERR_INVALIDDATA},
        {"count beyond the data", head + "Mesh { 4000000000; 0.0;0.0;0.0;; 0;; }", D3DXERR_INVALIDDATA},
        {"float for a count", head + "Mesh { 3.0; 0.0;0.0;0.0;; 0;; }", D3DXERR_INVALIDDATA},
        {"missing brace", head + "Mesh { " + tri, D3DXERR_INVALIDDATA},
        {"extra brace", head + "Mesh { " + tri + " } }", D3DXERR_INVALIDDATA},
        {"unterminated string", head + "Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; "
                                       "TextureFilename { \"abc; } }",
         D3DXERR_INVALIDDATA},
        {"unknown reference", head + "Frame { { Nowhere } }", D3DXERR_INVALIDDATA},
        {"normals for other faces",
         head + "Mesh { " + tri + " MeshNormals { 1; 0.0;0.0;1.0;; 2; 3;0,0,0;, 3;0,0,0;; } }", D3DXERR_INVALIDDATA},
        {"normal index out of range",
         head + "Mesh { " + tri + " MeshNormals { 1; 0.0;0.0;1.0;; 1; 3;0,0,1;; } }", D3DXERR_INVALIDDATA},
        {"too few texture coordinates", head + "Mesh { " + tri + " MeshTextureCoords { 2; 0.0;0.0;, 1.0;0.0;; } }",
         D3DXERR_INVALIDDATA},
        {"material index out of range",
         head + "Mesh { " + tri + " MeshMaterialList { 1; 1; 1;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } } }",
         D3DXERR_INVALIDDATA},
        {"materials missing", head + "Mesh { " + tri + " MeshMaterialList { 2; 1; 1;; } }", D3DXERR_INVALIDDATA},
        {"array of an empty template",
         head + "template E { } template L { array E e[4000000000]; } L { }", D3DXERR_INVALIDDATA},
        {"member of an unknown template", head + "template T { Nothing n; }", D3DXERR_INVALIDDATA},
        {"object without braces", head + std::string(200, 'F'), D3DXERR_INVALIDDATA},
        {"reference doubling", Doubling(40), D3DXERR_INVALIDDATA},
        {"stray character", head + "Mesh { " + tri + " } @", D3DXERR_INVALIDDATA},
    };
    for (const BadCase& c : cases) {
        MeshData mesh;
        std::string error;
        EXPECT_EQ(Load(c.text, &mesh, nullptr, nullptr, &error), c.expected) << c.what << ": " << error;
        EXPECT_FALSE(error.empty()) << c.what;
        // A refused file leaves the mesh empty, not filled with what was read before the error.
        EXPECT_EQ(mesh.VertexCount(), 0u) << c.what;
    }
    // A hundred frames with balanced braces hold no mesh, so if the nesting were accepted the
    // answer would be D3DXERR_LOADEDMESHASNODATA. D3DXERR_INVALIDDATA shows that the depth itself
    // is refused.
    std::string nested = head;
    for (int i = 0; i < 100; ++i) nested += "Frame {";
    MeshData mesh;
    EXPECT_EQ(Load(nested + std::string(100, '}'), &mesh), D3DXERR_INVALIDDATA);
}

TEST(XMesh, EveryTruncationIsRefused) {
    for (const char* name : {"cube.x", "cube_bin.x"}) {
        const std::string whole = ReadData(name);
        // The closing brace of the last object is the final byte that has to be there: '}' in
        // text, token 0x0B in binary. name[4] is '.' in cube.x and '_' in cube_bin.x, which tells
        // the two apart. The cuts go no further than just before this byte, because losing only
        // what follows the brace, such as a line end, could leave a complete file.
        const size_t lastBrace = whole.rfind(name[4] == '.' ? '}' : '\x0b');
        for (size_t n = 0; n <= lastBrace; ++n) {
            // A copy of exactly n bytes, so the sanitizers see any read past the end.
            std::vector<char> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            MeshData mesh;
            HRESULT hr = gfx::LoadXMesh(part.data(), part.size(), 0, &mesh, nullptr, nullptr, nullptr);
            EXPECT_TRUE(FAILED(hr)) << name << " cut at " << n;
        }
    }
}

TEST(XMesh, SixteenBitMeshesStopAt65535Vertices) {
    std::string text = "xof 0303txt 0032\nMesh { 65536;";
    for (int i = 0; i < 65536; ++i) text += " 0.0;0.0;0.0;,";
    // The loop leaves a comma after the last vector, but the list has to end in a semicolon.
    text.back() = ';';
    // 65535 is the last valid index into 65536 vectors, so the face reaches both ends of the list
    // with three corners.
    text += "; 1; 3;0,1,65535;; }";
    MeshData mesh;
    // Only corners used by faces become vertices, so this small mesh loads...
    ASSERT_EQ(Load(text, &mesh), S_OK);
    EXPECT_EQ(mesh.VertexCount(), 3u);
    // ...and a face list touching every vertex does not, unless 32-bit indices are asked for.
    std::string all = "xof 0303txt 0032\nMesh { 65536;";
    for (int i = 0; i < 65536; ++i) all += " 0.0;0.0;0.0;,";
    all.back() = ';';
    all += "; 21846;";
    for (int f = 0; f < 21846; ++f) {
        // 21846 faces name 65538 corners, two more than there are vertices, so the last face wraps
        // around: f = 21845 gives 65535, 0, 1.
        int a = (f * 3) % 65536, b = (f * 3 + 1) % 65536, c = (f * 3 + 2) % 65536;
        all += " 3;" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + ";,";
    }
    all.back() = ';';
    all += "; }";
    // The file itself is well formed, hence D3DXERR_INVALIDMESH and not D3DXERR_INVALIDDATA: 65536
    // vertices are one more than 16-bit meshes may have.
    EXPECT_EQ(Load(all, &mesh), D3DXERR_INVALIDMESH);
    ASSERT_EQ(Load(all, &mesh, nullptr, nullptr, nullptr, D3DXMESH_32BIT), S_OK);
    EXPECT_EQ(mesh.VertexCount(), 65536u);
    EXPECT_TRUE(mesh.index32);
}

// A 6 x 6 grid of quads: each quad two triangles.
MeshData Grid(int n, bool scrambled) {
    MeshData m;
    m.fvf = D3DFVF_XYZ;
    m.stride = 12;
    // Vertices are stored row by row, n + 1 to a row, so the one at (x, y) has index y * (n + 1) +
    // x.
    for (int y = 0; y <= n; ++y) {
        for (int x = 0; x <= n; ++x) {
            float p[3] = {float(x), float(y), 0.0f};
            const uint8_t* b = reinterpret_cast<const uint8_t*>(p);
            m.vertices.insert(m.vertices.end(), b, b + 12);
        }
    }
    std::vector<std::vector<uint32_t>> tris;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // For n = 2 the quad at (1, 1) has a = 4, b = 5, c = 7 and d = 8. Its two triangles
            // share the edge from b to c and turn the same way.
            uint32_t a = uint32_t(y * (n + 1) + x), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
            tris.push_back({a, c, b});
            tris.push_back({b, c, d});
        }
    }
    if (scrambled) {
        // Swapping by a fixed multiplier gives the same shuffle on every run, so a failing ratio
        // can be reproduced.
        for (size_t i = 0; i < tris.size(); ++i) std::swap(tris[i], tris[(i * 7919) % tris.size()]);
    }
    for (auto& t : tris) m.indices.insert(m.indices.end(), t.begin(), t.end());
    m.attributes.assign(tris.size(), 0);
    return m;
}

// Average vertex transforms per triangle through a FIFO cache of `size` entries.
double Acmr(const MeshData& m, size_t size) {
    std::vector<uint32_t> fifo;
    size_t misses = 0;
    for (uint32_t i : m.indices) {
        // A hit leaves the entry where it is, unlike in a least-recently-used cache, so the oldest
        // entry is evicted however often it was used. With no reuse at all the result is 3.
        if (std::find(fifo.begin(), fifo.end(), i) == fifo.end()) {
            ++misses;
            fifo.push_back(i);
            if (fifo.size() > size) fifo.erase(fifo.begin());
        }
    }
    return double(misses) / m.FaceCount();
}

TEST(MeshOptimize, CompactSortAndCacheOrderKeepTheSurface) {
    // Faces: a degenerate one, attributes out of order, vertex 5 unused.
    MeshData m;
    m.fvf = D3DFVF_XYZ;
    m.stride = 12;
    const float pos[7][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {9, 9, 9}, {2, 1, 0}};
    m.vertices.resize(sizeof pos);
    std::memcpy(m.vertices.data(), pos, sizeof pos);
    // The faces are (0, 2, 1), (1, 2, 3), the degenerate (4, 4, 3), (1, 3, 4) and (4, 3, 6). Once
    // the third is gone, attribute 0 keeps faces 1 and 4, and attribute 1 keeps faces 0 and 3.
    m.indices = {0, 2, 1, 1, 2, 3, 4, 4, 3, 1, 3, 4, 4, 3, 6};
    m.attributes = {1, 0, 0, 1, 0};
    std::vector<uint32_t> adjacency;
    gfx::ComputeAdjacency(m, nullptr, &adjacency);

    MeshData o = m;
    std::vector<uint32_t> adjOut, faceRemap, vertexRemap;
    ASSERT_EQ(gfx::OptimizeMesh(&o, D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                                adjacency.data(), &adjOut, &faceRemap, &vertexRemap),
              S_OK);
    EXPECT_EQ(o.FaceCount(), 4u);
    EXPECT_EQ(o.VertexCount(), 6u);  // vertex 5 dropped
    EXPECT_EQ(o.attributes, (std::vector<uint32_t>{0, 0, 1, 1}));
    ASSERT_EQ(o.attributeTable.size(), 2u);
    EXPECT_EQ(o.attributeTable[0].AttribId, 0u);
    EXPECT_EQ(o.attributeTable[0].FaceStart, 0u);
    EXPECT_EQ(o.attributeTable[0].FaceCount, 2u);
    EXPECT_EQ(o.attributeTable[1].FaceStart, 2u);
    EXPECT_EQ(o.attributeTable[1].FaceCount, 2u);
    // Remaps say where everything came from.
    ASSERT_EQ(faceRemap.size(), 4u);
    ASSERT_EQ(vertexRemap.size(), 6u);
    for (uint32_t f = 0; f < 4; ++f) {
        EXPECT_EQ(o.attributes[f], m.attributes[faceRemap[f]]);
        for (int k = 0; k < 3; ++k) {
            // Both remaps lead from the new number to the old one. Comparing corner k with corner
            // k also requires that a face keep its corner order and not be rotated.
            EXPECT_EQ(vertexRemap[o.indices[f * 3 + uint32_t(k)]], m.indices[faceRemap[f] * 3 + uint32_t(k)]);
        }
    }
    // Adjacency follows the faces: symmetric, and the pairs are the old pairs.
    ASSERT_EQ(adjOut.size(), 12u);
    for (uint32_t f = 0; f < 4; ++f) {
        for (int e = 0; e < 3; ++e) {
            uint32_t g = adjOut[f * 3 + uint32_t(e)];
            uint32_t old = adjacency[faceRemap[f] * 3 + uint32_t(e)];
            if (g == 0xFFFFFFFFu) {
                EXPECT_TRUE(old == 0xFFFFFFFFu || old == 2u);  // 2 was the degenerate face
            } else {
                EXPECT_EQ(faceRemap[g], old);
                // The neighbour g must name f among its own three entries, or the link would run
                // one way only.
                EXPECT_NE(std::find(adjOut.begin() + g * 3, adjOut.begin() + g * 3 + 3, f), adjOut.begin() + g * 3 + 3);
            }
        }
    }
    MeshData withoutDegenerate = m;
    withoutDegenerate.indices.erase(withoutDegenerate.indices.begin() + 6, withoutDegenerate.indices.begin() + 9);
    withoutDegenerate.attributes.erase(withoutDegenerate.attributes.begin() + 2);
    EXPECT_EQ(Triangles(o), Triangles(withoutDegenerate));
}

TEST(MeshOptimize, VertexCacheOrderBeatsAScrambledOne) {
    MeshData scrambled = Grid(16, true);
    MeshData optimized = scrambled;
    ASSERT_EQ(gfx::OptimizeMesh(&optimized, D3DXMESHOPT_VERTEXCACHE, nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Triangles(optimized), Triangles(scrambled));
    double before = Acmr(scrambled, 16), after = Acmr(optimized, 16);
    // The grid has 289 vertices and 512 triangles, and each vertex must miss at least once, so no
    // order can go below about 0.56. The second limit ties the gain to the scrambled order.
    EXPECT_LT(after, 0.8) << "before " << before;
    EXPECT_LT(after, before * 0.6);
    // Vertices come in order of first use.
    uint32_t next = 0;
    for (uint32_t i : optimized.indices) {
        // An index is either one already met, and so below next, or next itself; a larger one
        // would skip a vertex that has not been used yet.
        EXPECT_LE(i, next);
        if (i == next) ++next;
    }
}

TEST(MeshOptimize, RefusesBadArguments) {
    MeshData m = Grid(2, false);
    EXPECT_EQ(gfx::OptimizeMesh(&m, 0x00000001, nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    // Cache order and strip order each ask for a face order of their own, so the two together are
    // refused.
    EXPECT_EQ(gfx::OptimizeMesh(&m, D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER, nullptr, nullptr, nullptr,
                                nullptr),
              D3DERR_INVALIDCALL);
    // The grid has 8 faces, so 99 names no neighbour.
    std::vector<uint32_t> badAdjacency(m.indices.size(), 99);
    EXPECT_EQ(gfx::OptimizeMesh(&m, D3DXMESHOPT_COMPACT, badAdjacency.data(), nullptr, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    // The grid has 9 vertices. This check comes last because it spoils m for any other.
    m.indices[0] = 1000;
    EXPECT_EQ(gfx::OptimizeMesh(&m, D3DXMESHOPT_COMPACT, nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
}

TEST(MeshClone, ConvertsBetweenTheFormatsInUse) {
    MeshData cube;
    ASSERT_EQ(Load(ReadData("cube.x"), &cube), S_OK);
    // Strides add up from the fields: 12 for the position, 12 for a normal, 4 for each colour and
    // 8 for a texture pair. 0x1C2 is a position, two colours and one pair: 12 + 4 + 4 + 8 = 28.
    // 0x10212 has a normal and two texture sets, the first with three floats: 12 + 12 + 12 + 8 =
    // 44.
    struct Case {
        uint32_t fvf;
        uint32_t stride;
    } cases[] = {{0x112, 32}, {0x102, 20}, {0x52, 28}, {0x002, 12}, {0x1C2, 28}, {0x10212, 44}};
    for (const Case& c : cases) {
        MeshData clone;
        ASSERT_EQ(gfx::CloneMeshFvf(cube, c.fvf, false, &clone), S_OK) << std::hex << c.fvf;
        EXPECT_EQ(clone.stride, c.stride) << std::hex << c.fvf;
        EXPECT_EQ(clone.VertexCount(), cube.VertexCount());
        EXPECT_EQ(clone.indices, cube.indices);
        gfx::FvfLayout to;
        ASSERT_TRUE(gfx::DescribeFvf(c.fvf, &to));
        for (uint32_t v = 0; v < cube.VertexCount(); ++v) {
            EXPECT_EQ(Floats(clone, v, 0, 3), Floats(cube, v, 0, 3));
            // An offset below zero means that the format lacks the field. Fields the cube has are
            // copied, and those it lacks get a default: 0 for coordinates, white for the diffuse
            // colour.
            if (to.normal >= 0) {
                EXPECT_EQ(Floats(clone, v, to.normal, 3), Floats(cube, v, 12, 3));
            }
            if (to.texCount > 0) {
                EXPECT_EQ(Floats(clone, v, to.tex[0], 2), Floats(cube, v, 24, 2));
            }
            if (to.texFloats[0] == 3) {
                EXPECT_EQ(Floats(clone, v, to.tex[0] + 8, 1), (std::vector<float>{0}));  // new third coordinate
            }
            if (to.texCount > 1) {
                EXPECT_EQ(Floats(clone, v, to.tex[1], 2), (std::vector<float>{0, 0}));
            }
            if (to.diffuse >= 0) {
                uint32_t color = 0;
                std::memcpy(&color, &clone.vertices[size_t(v) * clone.stride + size_t(to.diffuse)], 4);
                EXPECT_EQ(color, 0xFFFFFFFFu);
            }
        }
    }
    // Down to 0x102 and back: the normal is gone (zero), the rest survives.
    MeshData small, back;
    ASSERT_EQ(gfx::CloneMeshFvf(cube, 0x102, false, &small), S_OK);
    ASSERT_EQ(gfx::CloneMeshFvf(small, 0x112, true, &back), S_OK);
    EXPECT_TRUE(back.index32);
    EXPECT_EQ(Floats(back, 5, 12, 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(Floats(back, 5, 24, 2), Floats(cube, 5, 24, 2));

    MeshData bad;
    EXPECT_EQ(gfx::CloneMeshFvf(cube, 0x100, false, &bad), D3DERR_INVALIDCALL);   // no position
    EXPECT_EQ(gfx::CloneMeshFvf(cube, 0x0902, false, &bad), D3DERR_INVALIDCALL);  // 9 texture sets
    EXPECT_EQ(gfx::CloneMeshFvf(cube, 0x2002 | 0x4000, false, &bad), D3DERR_INVALIDCALL);  // reserved bits
}

TEST(XFileReader, BinaryTemplatesReadLikeText) {
    // A file's own templates (with a restriction and a GUID) in both encodings.
    gfx::XFile text, binary;
    std::string error;
    const std::string t = ReadData("templates.x"), b = ReadData("templates_bin.x");
    ASSERT_TRUE(gfx::ParseXFile(t.data(), t.size(), &text, &error)) << error;
    ASSERT_TRUE(gfx::ParseXFile(b.data(), b.size(), &binary, &error)) << error;
    ASSERT_EQ(text.objects.size(), 2u);
    ASSERT_EQ(binary.objects.size(), text.objects.size());
    for (size_t i = 0; i < text.objects.size(); ++i) {
        const gfx::XObject &x = text.objects[i], &y = binary.objects[i];
        EXPECT_EQ(x.templateName, y.templateName);
        EXPECT_EQ(x.name, y.name);
        // The sizes are asserted before the loop because it indexes both lists by the same number.
        ASSERT_EQ(x.values.size(), y.values.size());
        for (size_t v = 0; v < x.values.size(); ++v) {
            EXPECT_EQ(x.values[v].kind, y.values[v].kind);
            EXPECT_EQ(x.values[v].integer, y.values[v].integer);
        }
        ASSERT_EQ(x.children.size(), y.children.size());
    }
    // R { 1; { named } }: a reference to the Pair object.
    ASSERT_EQ(binary.objects[1].children.size(), 1u);
    EXPECT_TRUE(binary.objects[1].children[0].reference);
    // A reference holds the index of its target in objects, not a copy of the target.
    EXPECT_EQ(binary.objects[binary.objects[1].children[0].object].name, "named");
}

TEST(XFileReader, KeepsValuesInTemplateOrder) {
    const char text[] = "xof 0303txt 0032\n"
                        "template Pair { DWORD n; array SWORD v[n][2]; STRING s; }\n"
                        "Pair named { 2; -1, 2, 3, 4; \"hi\"; }\n";
    gfx::XFile file;
    std::string error;
    // sizeof counts the terminating zero, which is not part of the file.
    ASSERT_TRUE(gfx::ParseXFile(text, sizeof text - 1, &file, &error)) << error;
    ASSERT_EQ(file.topLevel.size(), 1u);
    const gfx::XObject& o = file.objects[file.topLevel[0]];
    EXPECT_EQ(o.name, "named");
    // n is 2, so v has 2 * 2 entries, and the flat list holds 1 + 4 + 1 = 6 values.
    ASSERT_EQ(o.values.size(), 6u);
    EXPECT_EQ(o.values[1].integer, 0xFFFFu);  // SWORD keeps its 16 bits
    EXPECT_EQ(o.values[4].integer, 4u);
    ASSERT_EQ(o.values[5].kind, gfx::XValue::kString);
    // A string value holds an index into the file's list of strings, not the text itself.
    EXPECT_EQ(file.strings[o.values[5].string], "hi");
}

}  // namespace
