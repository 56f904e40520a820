// The X fixtures of tests/graphics/data/x, one per feature of the format, each in every
// encoding (make_fixtures.py writes the binary, 64-bit and compressed forms from the
// text one). Expected counts, bounds and values are worked out by hand from the
// fixtures' numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "graphics/mesh_data.h"
#include "graphics/xfile.h"

namespace {

using gfx::MeshData;

// Binary mode keeps the bytes as stored, which the offsets in the binary and compressed tests
// depend on. A missing file is recorded as a failure, but the function goes on and returns an
// empty string, so the caller's load then fails as well.
std::string ReadX(const std::string& name) {
    std::ifstream in(std::string(VELMARIS_TEST_DATA) + "/x/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The copy is destroyed on return, so whatever the loader leaves in the mesh, the report or the
// error must not point into it. An empty string arrives as size 0, perhaps with a null pointer;
// the cut tests rely on that being refused like other bad input.
HRESULT Load(const std::string& bytes, MeshData* mesh, gfx::XMeshReport* report = nullptr,
             std::string* error = nullptr, uint32_t options = D3DXMESH_SYSTEMMEM) {
    // An exact-size copy, so that the sanitizers see any read past the end.
    std::vector<char> copy(bytes.begin(), bytes.end());
    return gfx::LoadXMesh(copy.data(), copy.size(), options, mesh, nullptr, report, error);
}

// Reads n floats of vertex v, starting offset bytes into it; the vertex data is raw bytes laid out
// stride apart. Copying avoids reading floats through a byte pointer. Nothing is range-checked: v
// must be below the vertex count, and offset + 4 * n must stay within the stride.
std::vector<float> Floats(const MeshData& m, uint32_t v, int offset, int n) {
    std::vector<float> f(static_cast<size_t>(n));
    std::memcpy(f.data(), &m.vertices[size_t(v) * m.stride + size_t(offset)], size_t(n) * 4);
    return f;
}

// The bounds are compared exactly, without a tolerance, so a fixture added here needs coordinates
// that come out of its transforms without rounding.
struct Expected {
    const char* fixture;
    uint32_t fvf;
    uint32_t vertices, faces, materials, meshes;
    float minimum[3], maximum[3];
};

// The bounds cover all meshes of a file after their frame transforms: for "frames" the largest x,
// 12, comes from A, while the largest z, 5, comes from C.
const Expected kFixtures[] = {
    // A quad (2 triangles, one shared normal) in Root, moved up by 2.
    {"skinned", D3DFVF_XYZ | D3DFVF_NORMAL, 4, 2, 0, 1, {0, 2, 0}, {1, 3, 0}},
    // One triangle whose material list names Paint three times.
    {"references", D3DFVF_XYZ, 3, 1, 3, 1, {0, 0, 0}, {1, 1, 0}},
    // A: scaled by 2 in x then moved by 10 -> x 10..12; B: turned a quarter about z then
    // moved -> x 9..10; C at z = 5, x 0..1. Materials 2 + 1 + the default for C.
    {"frames", D3DFVF_XYZ | D3DFVF_NORMAL, 9, 3, 4, 3, {0, 0, 0}, {12, 1, 5}},
    {"extras", D3DFVF_XYZ | D3DFVF_DIFFUSE, 3, 1, 1, 1, {0, 0, 0}, {2, 3, 0}},
    {"own_templates", D3DFVF_XYZ, 3, 1, 0, 1, {0, 0, 0}, {4, 4, 0}},
    {"later_template", D3DFVF_XYZ, 3, 1, 0, 1, {0, 0, 0}, {1, 1, 0}},
    // 40 x 40 quads: 41 x 41 positions, 3200 triangles.
    {"grid", D3DFVF_XYZ, 1681, 3200, 0, 1, {0, 0, 0}, {40, 40, 0}},
};

// Each suffix goes between the fixture's name and ".x", as in "frames_bin64.x", so a new row in
// kFixtures needs the text file and these five beside it.
const char* const kEncodings[] = {"_bin", "_txt64", "_bin64", "_tzip", "_bzip"};

// Only the text form is checked against the hand-worked table. The other encodings are compared
// with the text form's mesh, which ties them to the same numbers and also covers vertices, indices
// and attributes that the table leaves out.
TEST(XFixtures, CountsAndBoundsInEveryEncoding) {
    for (const Expected& e : kFixtures) {
        MeshData text;
        gfx::XMeshReport report;
        std::string error;
        // A fatal check, because everything below reads this mesh; a failure ends the whole test,
        // so later fixtures are not reached in that run.
        ASSERT_EQ(Load(ReadX(std::string(e.fixture) + ".x"), &text, &report, &error), S_OK) << e.fixture << ": " << error;
        EXPECT_EQ(text.fvf, e.fvf) << e.fixture;
        EXPECT_EQ(text.VertexCount(), e.vertices) << e.fixture;
        EXPECT_EQ(text.FaceCount(), e.faces) << e.fixture;
        EXPECT_EQ(text.materials.size(), e.materials) << e.fixture;
        EXPECT_EQ(report.meshes, e.meshes) << e.fixture;
        float lo[3], hi[3];
        // The check is fatal because lo and hi start uninitialised and are compared next.
        ASSERT_TRUE(gfx::MeshBounds(text, lo, hi)) << e.fixture;
        // Wrapping the arrays in vectors makes the comparison go by value; two plain arrays would
        // be compared by address.
        EXPECT_EQ(std::vector<float>(lo, lo + 3), std::vector<float>(e.minimum, e.minimum + 3)) << e.fixture;
        EXPECT_EQ(std::vector<float>(hi, hi + 3), std::vector<float>(e.maximum, e.maximum + 3)) << e.fixture;

        for (const char* encoding : kEncodings) {
            const std::string name = std::string(e.fixture) + encoding + ".x";
            MeshData other;
            ASSERT_EQ(Load(ReadX(name), &other, nullptr, &error), S_OK) << name << ": " << error;
            EXPECT_EQ(other.fvf, text.fvf) << name;
            // This compares raw bytes, so numbers parsed from text and numbers stored in binary
            // must give bit-identical floats; even 0.0 against -0.0 would fail.
            EXPECT_EQ(other.vertices, text.vertices) << name;
            EXPECT_EQ(other.indices, text.indices) << name;
            EXPECT_EQ(other.attributes, text.attributes) << name;
            // The sizes must agree before the loop, which indexes both lists with the same i.
            ASSERT_EQ(other.materials.size(), text.materials.size()) << name;
            for (size_t i = 0; i < text.materials.size(); ++i) {
                // D3DMATERIAL8 is seventeen floats with no padding between them, so comparing its
                // memory compares exactly its fields.
                EXPECT_EQ(std::memcmp(&other.materials[i].material, &text.materials[i].material, sizeof(D3DMATERIAL8)), 0)
                    << name << " material " << i;
                EXPECT_EQ(other.materials[i].textureFilename, text.materials[i].textureFilename) << name;
            }
        }
    }
}

// The meshes are appended in file order with three vertices each: 0 to 2 are A's, 3 to 5 B's and 6
// to 8 C's.
TEST(XFixtures, FramesMultiplyInnerFirstAndTurnNormalsByTheInverseTranspose) {
    MeshData m;
    std::string error;
    ASSERT_EQ(Load(ReadX("frames.x"), &m, nullptr, &error), S_OK) << error;
    // A (Inner's x2 scale, then Outer's +10): applying the translation first would give x 20.
    EXPECT_EQ(Floats(m, 0, 0, 3), (std::vector<float>{10, 0, 0}));
    // Local x is 1, so scaling first gives 1 * 2 + 10 = 12; moving first would give (1 + 10) * 2 =
    // 22.
    EXPECT_EQ(Floats(m, 1, 0, 3), (std::vector<float>{12, 0, 0}));
    EXPECT_EQ(Floats(m, 2, 0, 3), (std::vector<float>{10, 1, 0}));
    // B, Side's quarter turn: (1,0,0) -> (0,1,0), (0,1,0) -> (-1,0,0); then +10.
    EXPECT_EQ(Floats(m, 4, 0, 3), (std::vector<float>{10, 1, 0}));
    EXPECT_EQ(Floats(m, 5, 0, 3), (std::vector<float>{9, 0, 0}));
    // Index 8 is C's last vertex, which neither A's nor B's transform may touch.
    EXPECT_EQ(Floats(m, 8, 0, 3), (std::vector<float>{0, 1, 5}));
    // The normal (1,1,0)/sqrt 2 through diag(1/2, 1, 1): (1, 2, 0)/sqrt 5. Through the
    // scale itself it would lean the other way, (2, 1, 0)/sqrt 5.
    for (uint32_t v = 0; v < 3; ++v) {
        // The normal starts at byte 12, after the three 4-byte floats of the position.
        std::vector<float> n = Floats(m, v, 12, 3);
        // The result has to be rescaled to length 1, which rounds, hence the tolerance; the
        // expected values are about 0.447 and 0.894.
        EXPECT_NEAR(n[0], 1.0 / std::sqrt(5.0), 1e-6) << v;
        EXPECT_NEAR(n[1], 2.0 / std::sqrt(5.0), 1e-6) << v;
        // Exact, since a zero z stays zero through both the transform and the rescaling.
        EXPECT_EQ(n[2], 0.0f) << v;
    }
    // Materials per mesh in file order: A's Red and Green, B's Blue, the default for C.
    EXPECT_EQ(m.attributes, (std::vector<uint32_t>{1, 2, 3}));
    // Material indices are shifted by the materials of the meshes before: B's own 0 becomes 0 + 2
    // = 2, and C's default lands at 3. Red stays in the list at 0 although no face uses it.
    ASSERT_EQ(m.materials.size(), 4u);
    EXPECT_EQ(m.materials[0].material.Diffuse.r, 1.0f);
    EXPECT_EQ(m.materials[1].material.Diffuse.g, 1.0f);
    EXPECT_EQ(m.materials[2].material.Diffuse.b, 1.0f);
    EXPECT_EQ(m.materials[3].material.Diffuse.r, 0.5f);
}

// The same bytes go through the parser, which must read the animation blocks in full, and then
// through the loader, which must leave them out of the mesh and count them.
TEST(XFixtures, AnimationsAndSkinsAreReadAndPassedOver) {
    const std::string bytes = ReadX("skinned.x");
    gfx::XFile file;
    std::string error;
    ASSERT_TRUE(gfx::ParseXFile(bytes.data(), bytes.size(), &file, &error)) << error;
    // Key types 0 to 4; values: type, count, then per key time, nValues and the values.
    std::map<uint32_t, size_t> valuesByType;
    // The object list is flat and includes nested objects, so one loop finds the keys inside each
    // Animation. Two keys of one type would share a map entry; the fixture has five keys of five
    // types, so none is hidden.
    for (const gfx::XObject& o : file.objects) {
        if (gfx::XNameEquals(o.templateName, "AnimationKey")) valuesByType[o.values.at(0).integer] = o.values.size();
    }
    // The leading 2 is the type and the key count. Type 0 has two keys of 6 values (time, nValues
    // and four numbers), 14 in all; types 1 to 3 have one key with three numbers, 7 in all; type 4
    // has one key with sixteen, 20 in all.
    EXPECT_EQ(valuesByType, (std::map<uint32_t, size_t>{{0, 2 + 2 * 6}, {1, 2 + 5}, {2, 2 + 5}, {3, 2 + 5}, {4, 2 + 18}}));

    MeshData mesh;
    gfx::XMeshReport report;
    ASSERT_EQ(Load(bytes, &mesh, &report, &error), S_OK) << error;
    // Going through a map makes the comparison independent of the order in which blocks were
    // skipped. Equality also means that a block missing from the list, or an extra one, fails the
    // test.
    std::map<std::string, uint32_t> skipped(report.skipped.begin(), report.skipped.end());
    EXPECT_EQ(skipped, (std::map<std::string, uint32_t>{{"AnimTicksPerSecond", 1}, {"XSkinMeshHeader", 1},
                                                        {"VertexDuplicationIndices", 1}, {"SkinWeights", 1},
                                                        {"AnimationSet", 1}, {"Animation", 3}, {"AnimationKey", 5},
                                                        {"AnimationOptions", 1}}));
}

// The text and the binary form are both parsed, because a reference is written differently in
// each; all three children of the list must resolve to the same object.
TEST(XFixtures, ReferencesByNameByGuidAndByBoth) {
    const std::string bytes = ReadX("references.x");
    for (const std::string& b : {bytes, ReadX("references_bin.x")}) {
        gfx::XFile file;
        std::string error;
        ASSERT_TRUE(gfx::ParseXFile(b.data(), b.size(), &file, &error)) << error;
        // This points into file.objects, so it is valid only while file is alive and unchanged.
        const gfx::XObject* list = nullptr;
        for (const gfx::XObject& o : file.objects) {
            if (gfx::XNameEquals(o.templateName, "MeshMaterialList")) list = &o;
        }
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->children.size(), 3u);
        for (const gfx::XChild& c : list->children) {
            // The reference flag tells a named object from one defined in place. Either way the
            // child holds an index into file.objects, not a copy.
            EXPECT_TRUE(c.reference);
            EXPECT_EQ(file.objects[c.object].name, "Paint");
        }
    }
    MeshData mesh;
    ASSERT_EQ(Load(bytes, &mesh), S_OK);
    // The only face uses the third entry, so the three references to Paint must remain three
    // materials; merging them would leave index 2 pointing past the list.
    EXPECT_EQ(mesh.attributes, (std::vector<uint32_t>{2}));
    EXPECT_EQ(mesh.materials.at(2).material.Diffuse.g, 0.5f);
}

TEST(XFixtures, OptionalMeshBlocksAndEffects) {
    MeshData mesh;
    gfx::XMeshReport report;
    std::string error;
    ASSERT_EQ(Load(ReadX("extras.x"), &mesh, &report, &error), S_OK) << error;
    // Packed as alpha, red, green, blue from the high byte down: opaque red, green and blue, one
    // for each vertex.
    const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (uint32_t v = 0; v < 3; ++v) {
        uint32_t c = 0;
        // This format has no normal, so the colour directly follows the 12 bytes of position.
        std::memcpy(&c, &mesh.vertices[v * mesh.stride + 12], 4);
        EXPECT_EQ(c, colours[v]) << v;
    }
    ASSERT_EQ(mesh.materials.size(), 1u);
    EXPECT_EQ(mesh.materials[0].textureFilename, "deck.jpg");  // found past the EffectInstance
    EXPECT_EQ(mesh.materials[0].material.Power, 4.0f);
    std::map<std::string, uint32_t> skipped(report.skipped.begin(), report.skipped.end());
    // Blocks the mesh does not use are counted by template name, nested ones included. The block
    // that supplied the vertex colours and the one that named the texture are absent because they
    // were used.
    EXPECT_EQ(skipped, (std::map<std::string, uint32_t>{
                           {"Header", 1}, {"MeshFaceWraps", 1}, {"FVFData", 1}, {"DeclData", 1},
                           {"EffectInstance", 1}, {"EffectParamFloats", 1}, {"EffectParamString", 1},
                           {"EffectParamDWord", 1}, {"KeyValuePair", 1}, {"ObjectMatrixComment", 1}}));
}

// Objects of templates declared in the file itself must be read by those declarations, including
// arrays whose length is an earlier member.
TEST(XFixtures, TemplatesOfTheFilesOwn) {
    for (const char* name : {"own_templates.x", "own_templates_bin.x"}) {
        const std::string bytes = ReadX(name);
        gfx::XFile file;
        std::string error;
        ASSERT_TRUE(gfx::ParseXFile(bytes.data(), bytes.size(), &file, &error)) << name << ": " << error;
        // topLevel holds indices into file.objects in file order, and the checks below pick
        // objects by that position.
        ASSERT_EQ(file.topLevel.size(), 3u) << name;
        const gfx::XObject& g1 = file.objects[file.topLevel[0]];
        EXPECT_EQ(g1.name, "g1");
        // n = 2, two Weights, m = 3, three ids.
        ASSERT_EQ(g1.values.size(), 7u) << name;
        // Values are stored flat, with array lengths in line: n at 0, the weights at 1 and 2, m at
        // 3 and the ids at 4 to 6. Index 2 is thus the last weight, index 3 the second length and
        // index 6 the last id, which also happens to be 3.
        EXPECT_EQ(g1.values[2].real, 0.25f);
        EXPECT_EQ(g1.values[3].integer, 3u);
        EXPECT_EQ(g1.values[6].integer, 3u);
        ASSERT_EQ(g1.children.size(), 1u);
        const gfx::XObject& inner = file.objects[g1.children[0].object];
        EXPECT_TRUE(gfx::XNameEquals(inner.templateName, "Tagged"));
        // A string value holds an index into file.strings rather than the text.
        EXPECT_EQ(file.strings.at(inner.values.at(0).string), "inner");
        const gfx::XObject& top = file.objects[file.topLevel[1]];
        ASSERT_EQ(top.children.size(), 1u);
        EXPECT_EQ(file.objects[top.children[0].object].values.size(), 4u);  // 1; 1.0; 1; 5;
        EXPECT_TRUE(gfx::XNameEquals(file.objects[file.topLevel[2]].templateName, "Mesh"));
    }
}

// The template's place in the file matters: an object ahead of its declaration keeps its name but
// gets no values, while one after it is read normally. The file is not refused for this; the table
// above expects its triangle to load.
TEST(XFixtures, AnObjectBeforeItsTemplateIsKeptUnread) {
    const std::string bytes = ReadX("later_template.x");
    gfx::XFile file;
    std::string error;
    ASSERT_TRUE(gfx::ParseXFile(bytes.data(), bytes.size(), &file, &error)) << error;
    ASSERT_EQ(file.topLevel.size(), 3u);
    const gfx::XObject& first = file.objects[file.topLevel[0]];
    const gfx::XObject& second = file.objects[file.topLevel[1]];
    EXPECT_FALSE(first.known);
    EXPECT_EQ(first.name, "first");
    EXPECT_TRUE(first.values.empty());
    EXPECT_TRUE(second.known);
    ASSERT_EQ(second.values.size(), 2u);
    EXPECT_EQ(second.values[0].integer, 8u);
}

// Each entry in mentions must occur somewhere in the message, in no particular order, so the
// wording around them can change freely.
struct Refusal {
    const char* what;
    std::string bytes;
    HRESULT expected;
    std::vector<std::string> mentions;  // parts of the message
};

// Writes the low byte first, as the binary form stores numbers. The braces build the string from
// two characters, so a zero byte is kept: U16(10) is the two bytes 0A 00.
std::string U16(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
// The low half goes first, so U32(4) is 04 00 00 00.
std::string U32(uint32_t v) { return U16(uint16_t(v & 0xFFFF)) + U16(uint16_t(v >> 16)); }
// Writes the float's own four bytes, without any conversion.
std::string F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return U32(u);
}
// An integer list is the token 6, a 32-bit count and the values, 6 + 4 * n bytes: IntList({3})
// takes 10, and its first value sits 6 bytes after its start. The offsets expected below are
// worked out from this.
std::string IntList(const std::vector<uint32_t>& v) {
    std::string s = U16(6) + U32(uint32_t(v.size()));
    for (uint32_t x : v) s += U32(x);
    return s;
}
// Same layout with token 7 and 32-bit floats, matching the 0032 in the header; nine floats take 6
// + 36 = 42 bytes.
std::string FloatList(const std::vector<float>& v) {
    std::string s = U16(7) + U32(uint32_t(v.size()));
    for (float x : v) s += F32(x);
    return s;
}
// Header, then NAME "Mesh" and '{' (bytes 16..27): the first list starts at offset 28.
const std::string kBinaryMeshHead = std::string("xof 0303bin 0032") + U16(1) + U32(4) + "Mesh" + U16(10);

TEST(XFixtures, RefusalsNameTheFaultAndWhereItIs) {
    const std::string head = "xof 0303txt 0032\n";
    const std::vector<float> tri = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Text faults are located by line and binary ones by byte offset. A list that runs out is
    // reported at its start, a wrong value at the value itself: 86 + 4 * 4 = 102 for the fifth
    // integer.
    const Refusal cases[] = {
        {"float where the face count goes", ReadX("fault.x"), D3DXERR_INVALIDDATA, {"line 4", "1.5", "Mesh \"Broken\""}},
        {"unknown reference", head + "Frame Root {\n  { Nowhere }\n}\n", D3DXERR_INVALIDDATA,
         {"line 3", "Frame \"Root\"", "'Nowhere'"}},
        {"face index out of range",
         head + "Mesh M {\n3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;\n1;\n3;0,1,7;;\n}\n", D3DXERR_INVALIDDATA,
         {"line 5", "Mesh \"M\"", "vertex 7"}},
        {"normals of another mesh",
         head + "Mesh M {\n3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;;\n"
                "MeshNormals {\n1; 0.0;0.0;1.0;;\n1; 3;0,0,4;;\n}\n}\n",
         D3DXERR_INVALIDDATA, {"line 6", "MeshNormals of Mesh \"M\"", "normal 4"}},
        {"unterminated template", head + "template T {\n DWORD a;\n", D3DXERR_INVALIDDATA, {"template T", "end of the file"}},
        // The float list at 38 promises 9 floats and holds 2.
        {"binary list past the end", kBinaryMeshHead + IntList({3}) + U16(7) + U32(9) + F32(0) + F32(0),
         D3DXERR_INVALIDDATA, {"offset 38"}},
        // Lists at 28 (10 bytes) and 38 (42 bytes); the faces' list at 80 holds its values
        // from 86, so the fifth, the index 7, sits at 102.
        {"binary face index out of range", kBinaryMeshHead + IntList({3}) + FloatList(tri) + IntList({1, 3, 0, 1, 7}) + U16(11),
         D3DXERR_INVALIDDATA, {"offset 102", "Mesh", "vertex 7"}},
        {"only an animation",
         head + "AnimationSet { Animation { AnimationKey { 2; 1; 0;3;0.0,0.0,0.0;;; } } }\n",
         D3DXERR_LOADEDMESHASNODATA, {"no mesh"}},
    };
    for (const Refusal& c : cases) {
        MeshData mesh;
        std::string error;
        EXPECT_EQ(Load(c.bytes, &mesh, nullptr, &error), c.expected) << c.what << ": " << error;
        for (const std::string& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << c.what << ": " << error;
    }
}

// A reference to an object the file lacks matters only inside an object the mesh is
// built from; an animation naming a frame that is not there is passed over like the
// rest of the animation.
TEST(XFixtures, UnresolvedReferencesRefuseOnlyWhatTheMeshNeeds) {
    const std::string head = "xof 0303txt 0032\n";
    const std::string triangle = "Mesh Tri {\n3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;\n1; 3;0,1,2;;\n";
    const std::string lostAnimation =
        "AnimationSet Moves {\n Animation {\n  { Lost_Frame }\n  AnimationKey { 2; 1; 0;3;0.0,0.0,0.0;;; }\n }\n}\n";
    struct Case {
        const char* what;
        std::string bytes;
        HRESULT expected;
        std::vector<std::string> mentions;  // parts of the message, when refused
    };
    // Two cases share an error code and differ only in the message: a file of nothing but
    // animation data says so, whereas a single empty Frame is enough to get the general message. A
    // bad reference in a Frame refuses the file even when a complete mesh follows it.
    const Case cases[] = {
        {"animation names a missing frame", head + triangle + "}\n" + lostAnimation, S_OK, {}},
        {"animation names a missing GUID",
         head + triangle + "}\nAnimation { { <01234567-89AB-CDEF-0123-456789ABCDEF> } }\n", S_OK, {}},
        {"only animation sets", head + "AnimTicksPerSecond { 30; }\n" + lostAnimation + lostAnimation,
         D3DXERR_LOADEDMESHASNODATA, {"no mesh: the file holds only animation sets"}},
        {"a frame and no mesh", head + "Frame Empty { }\n" + lostAnimation, D3DXERR_LOADEDMESHASNODATA,
         {"the file holds no mesh with faces"}},
        {"material list names a missing material",
         head + triangle + "MeshMaterialList {\n1; 1; 0;;\n{ Lost_Paint }\n}\n}\n", D3DXERR_INVALIDDATA,
         {"line 7", "MeshMaterialList of Mesh \"Tri\"", "'Lost_Paint'"}},
        {"mesh names a missing object", head + triangle + "{ Lost_Normals }\n}\n", D3DXERR_INVALIDDATA,
         {"line 5", "Mesh \"Tri\"", "'Lost_Normals'"}},
        {"frame names a missing GUID", head + "Frame Root {\n{ <01234567-89AB-CDEF-0123-456789ABCDEF> }\n}\n" + triangle + "}\n",
         D3DXERR_INVALIDDATA, {"line 3", "Frame \"Root\"", "unknown GUID"}},
        {"material names a missing texture",
         head + triangle + "MeshMaterialList { 1; 1; 0;;\nMaterial { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n"
                           "{ Lost_Texture } } }\n}\n",
         D3DXERR_INVALIDDATA, {"line 7", "in Material", "'Lost_Texture'"}},
    };
    for (const Case& c : cases) {
        MeshData mesh;
        gfx::XMeshReport report;
        std::string error;
        EXPECT_EQ(Load(c.bytes, &mesh, &report, &error), c.expected) << c.what << ": " << error;
        // Passing over the animation must not cost the mesh, so an accepted file still has its one
        // triangle.
        if (c.expected == S_OK) {
            EXPECT_EQ(mesh.FaceCount(), 1u) << c.what;
        }
        for (const std::string& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << c.what << ": " << error;
    }
}

// The second name token has length 0 and no characters, six bytes in all, and the reader must
// carry on to the brace right after it. The face list 1, 3, 0, 1, 2 reads as one face with three
// corners: 0, 1 and 2.
TEST(XFixtures, ABinaryObjectNameMayBeEmpty) {
    const std::vector<float> tri = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::string bytes = std::string("xof 0303bin 0032") + U16(1) + U32(4) + "Mesh" + U16(1) + U32(0) + U16(10) +
                              IntList({3}) + FloatList(tri) + IntList({1, 3, 0, 1, 2}) + U16(11);
    MeshData mesh;
    std::string error;
    EXPECT_EQ(Load(bytes, &mesh, nullptr, &error), S_OK) << error;
    EXPECT_EQ(mesh.FaceCount(), 1u);
}

// skinned_tzip.x is one chunk: the header, the inflated size at 16, the chunk's inflated
// size at 20, its stored size at 22, "CK" at 24.
TEST(XFixtures, CompressedFilesWhoseSizesDisagreeAreRefused) {
    const std::string good = ReadX("skinned_tzip.x");
    const std::string text = ReadX("skinned.x");
    uint32_t total = 0;
    uint16_t raw = 0, stored = 0;
    // Copying straight into the integers relies on the machine storing the low byte first, as the
    // file does.
    std::memcpy(&total, &good[16], 4);
    std::memcpy(&raw, &good[20], 2);
    std::memcpy(&stored, &good[22], 2);
    ASSERT_EQ(total, text.size());
    // The 16 header bytes count towards the size of the whole file but not towards the chunk's,
    // because they are not compressed.
    ASSERT_EQ(raw + 16u, text.size());
    // The stored size counts from the "CK", so the chunk ends at 24 + stored; these three checks
    // confirm the layout that the edits below depend on.
    ASSERT_EQ(size_t(stored) + 24, good.size());
    // Overwrites bytes in a copy of the good file without changing its length, so the other fields
    // keep their offsets.
    auto with = [&](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // The two inflated sizes lie next to each other, so writing a U32 and a U16 at 16 changes
    // both. Raising only the file's size makes the reader look for another chunk; raising both
    // leaves them in agreement and moves the fault to the inflated data.
    const struct {
        const char* what;
        std::string bytes;
        const char* mention;
    } cases[] = {
        {"whole file declared one byte longer", with(16, U32(total + 1)), "chunk header"},
        {"whole file declared one byte shorter", with(16, U32(total - 1)), "past the declared size"},
        {"chunk declared one byte longer than the file", with(20, U16(uint16_t(raw + 1))), "past the declared size"},
        {"chunk and file declared one byte longer", with(16, U32(total + 1) + U16(uint16_t(raw + 1))),
         "less than its declared size"},
        {"chunk and file declared one byte shorter", with(16, U32(total - 1) + U16(uint16_t(raw - 1))),
         "more than its declared size"},
        {"chunk stored size past the end", with(22, U16(uint16_t(stored + 1))), "does not fit"},
        {"no signature", with(25, "X"), "signature"},
        {"more than the limit", with(16, U32(gfx::kXMaxInflatedBytes + 1)), "limit"},
        {"bytes after the last chunk", good + "junk", "after the last chunk"},
        {"chunk of more than 32 KB", with(20, U16(32769)), "outside 1..32768"},
    };
    for (const auto& c : cases) {
        MeshData mesh;
        std::string error;
        EXPECT_EQ(Load(c.bytes, &mesh, nullptr, &error), D3DXERR_INVALIDDATA) << c.what;
        EXPECT_NE(error.find(c.mention), std::string::npos) << c.what << ": " << error;
    }
    // A damaged deflate stream is refused with a reason, or (where it still inflates to the
    // declared sizes) read like any other file; never read past its end.
    for (size_t at = 26; at < good.size(); at += 7) {
        std::string s = good;
        s[at] = char(s[at] ^ 0x5A);
        MeshData mesh;
        std::string error;
        HRESULT hr = Load(s, &mesh, nullptr, &error);
        if (FAILED(hr)) {
            EXPECT_FALSE(error.empty()) << at;
        }
    }
}

// Runs from the empty file up to one byte short of the whole, so cuts inside the header, the sizes
// and the data are all covered.
TEST(XFixtures, EveryCutOfACompressedFileIsRefused) {
    for (const char* name : {"skinned_tzip.x", "skinned_bzip.x"}) {
        const std::string whole = ReadX(name);
        for (size_t n = 0; n < whole.size(); ++n) {
            MeshData mesh;
            EXPECT_EQ(Load(whole.substr(0, n), &mesh), D3DXERR_INVALIDDATA) << name << " cut at " << n;
        }
    }
    // Two chunks: cut around the second chunk's header and through its data.
    const std::string grid = ReadX("grid_bzip.x");
    uint16_t firstStored = 0;
    std::memcpy(&firstStored, &grid[22], 2);
    // The second chunk begins where the first one's stored bytes end, counted from the "CK" at 24.
    const size_t second = 24 + size_t(firstStored);
    // Without a second chunk the loop below would not test what it is meant to.
    ASSERT_LT(second + 4, grid.size());
    // Cuts at each byte from 2 before the second chunk's header to 8 after its start, which covers
    // its four size bytes and the "CK"; beyond that a step of 997 keeps the number of loads small.
    for (size_t n = second - 2; n < grid.size(); n += (n < second + 8 ? 1 : 997)) {
        MeshData mesh;
        EXPECT_EQ(Load(grid.substr(0, n), &mesh), D3DXERR_INVALIDDATA) << "grid cut at " << n;
    }
}

// A binary mesh of `count` vertices along x and faces that use every one of them.
std::string WideMesh(uint32_t count) {
    std::vector<float> positions;
    for (uint32_t i = 0; i < count; ++i) positions.insert(positions.end(), {float(i), 0.0f, 0.0f});
    // Rounds up so that the last vertices are used too. 65535 vertices give exactly 21845 faces;
    // 65536 give 21846, whose last face wraps round to 65535, 0, 1.
    const uint32_t faces = (count + 2) / 3;
    std::vector<uint32_t> faceList = {faces};
    for (uint32_t f = 0; f < faces; ++f) {
        // Each face is its corner count followed by three indices. All points lie on one line, so
        // the triangles have no area, and the loader is expected to keep them.
        faceList.insert(faceList.end(), {3, (f * 3) % count, (f * 3 + 1) % count, (f * 3 + 2) % count});
    }
    return kBinaryMeshHead + IntList({count}) + FloatList(positions) + IntList(faceList) + U16(11);
}

// The limit is one below what 16 bits could number: with 65535 vertices the highest index is
// 65534, so 0xFFFF is never used as an index.
TEST(XFixtures, SixteenBitIndicesAddressAtMost65535Vertices) {
    MeshData mesh;
    std::string error;
    ASSERT_EQ(Load(WideMesh(65535), &mesh, nullptr, &error), S_OK) << error;
    EXPECT_EQ(mesh.VertexCount(), 65535u);
    EXPECT_FALSE(mesh.index32);
    // The message has to name the option that would let this same file load, which the next load
    // then passes.
    EXPECT_EQ(Load(WideMesh(65536), &mesh, nullptr, &error), D3DXERR_INVALIDMESH);
    EXPECT_NE(error.find("D3DXMESH_32BIT"), std::string::npos) << error;
    ASSERT_EQ(Load(WideMesh(65536), &mesh, nullptr, &error, D3DXMESH_32BIT), S_OK) << error;
    // The same MeshData is used for all three loads, so this count also shows that a load replaces
    // the earlier contents instead of adding to them.
    EXPECT_EQ(mesh.VertexCount(), 65536u);
    EXPECT_TRUE(mesh.index32);
}

}  // namespace
