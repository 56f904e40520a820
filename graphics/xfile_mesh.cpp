// The X mesh builder: from the objects of a parsed X file to one triangle mesh, every
// Mesh placed by the frames above it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "graphics/d3dx_math.h"
#include "graphics/mesh_data.h"
#include "graphics/xfile.h"

namespace gfx {
namespace {

// Turns the bytes of an X file into one welded triangle mesh in world space. LoadXMesh parses the
// file and hands the objects to an XMeshBuilder, whose Build walks the frames with Visit and runs
// Instantiate for each Mesh it reaches: faces first, then the child objects with their normals,
// coordinates, colours and materials, then welding and triangulation. The results of all meshes
// pile up in the builder's members, and only after the walk does Build settle the vertex format,
// pack the vertices and fill the outputs. A builder serves one Build, since its lists are moved
// out at the end.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Writes `n` floats at byte `offset` of vertex `v`. The offset must not be negative, which is how
// the layout marks an absent component; Build tests the optional ones first. The vertex number is
// widened before it is multiplied, so a large mesh does not wrap 32 bits.
void SetFloats(MeshData* m, uint32_t v, int offset, const float* in, int n) {
    std::memcpy(&m->vertices[size_t(v) * m->stride + size_t(offset)], in, size_t(n) * 4);
}

D3DXMATRIX Identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

bool IsIdentity(const D3DXMATRIX& m) {
    D3DXMATRIX id = Identity();
    return std::memcmp(&m, &id, sizeof m) == 0;
}

// Reads an object's values in order; remembers where the last value it looked at is, so
// that a refusal can point at it.
class ValueReader {
public:
    // Keeps a reference, so the object must outlive the reader. Starting at the object's own place
    // gives an object without values a place to report.
    explicit ValueReader(const XObject& o) : o_(o), where_(o.where) {}
    const XObject& Object() const { return o_; }
    uint32_t Where() const { return where_; }
    // Strict about the kind, since these values are counts and indices: a float is refused, not
    // rounded. On failure the cursor stays and `v` is untouched.
    bool Int(uint32_t* v) {
        Look();
        if (i_ >= o_.values.size() || o_.values[i_].kind != XValue::kInteger) return false;
        *v = o_.values[i_++].integer;
        return true;
    }
    // Takes integers as well, so a 1 written without a decimal point still reads as a number.
    bool Float(float* v) {
        Look();
        if (i_ >= o_.values.size()) return false;
        const XValue& x = o_.values[i_];
        if (x.kind == XValue::kFloat) {
            *v = x.real;
        } else if (x.kind == XValue::kInteger) {
            *v = static_cast<float>(x.integer);
        } else {
            return false;
        }
        ++i_;
        return true;
    }
    bool Floats(float* v, int n) {
        for (int k = 0; k < n; ++k) {
            if (!Float(&v[k])) return false;
        }
        return true;
    }
    bool String(const XFile& f, std::string* s) {
        Look();
        if (i_ >= o_.values.size() || o_.values[i_].kind != XValue::kString) return false;
        *s = f.strings[o_.values[i_++].string];
        return true;
    }
    // Readers hold a count against this before they allocate, so a count cannot ask for more than
    // the object's values can fill.
    size_t Remaining() const { return o_.values.size() - i_; }

private:
    // Past the last value the place stays where it was, so a list that ends early is reported at
    // its last value.
    void Look() {
        if (i_ < o_.values.size()) where_ = o_.values[i_].where;
    }
    const XObject& o_;
    size_t i_ = 0;
    uint32_t where_;
};

// Holds every component whether or not its mesh has it, because the final format is known only
// after the last mesh has been read.
struct BuiltVertex {
    float position[3];
    float normal[3];
    uint32_t color;
    float uv[2];
};

class XMeshBuilder {
public:
    XMeshBuilder(const XFile& file, uint32_t options) : file_(file), options_(options) {}

    // Every failure returns before the first write to `adjacency`, `report` or `mesh`, so on
    // failure those keep what they held. The first two may be null.
    HRESULT Build(MeshData* mesh, std::vector<uint32_t>* adjacency, XMeshReport* report, std::string* error) {
        // A top-level mesh or frame that a frame refers to is drawn where the frame puts
        // it, not once more in place. Other references (an animation naming the frame
        // it moves, a material list naming its materials) instantiate nothing.
        std::vector<bool> referenced(file_.objects.size(), false);
        used_.assign(file_.objects.size(), false);
        for (const XObject& o : file_.objects) {
            if (!XNameEquals(o.templateName, "Frame")) continue;
            for (const XChild& c : o.children) {
                if (c.reference) referenced[c.object] = true;
            }
        }
        for (size_t top : file_.topLevel) {
            if (referenced[top]) continue;
            HRESULT hr = Visit(top, Identity(), 0);
            if (FAILED(hr)) {
                *error = error_;
                return hr;
            }
        }
        // A mesh whose faces all have fewer than three corners counts as an instance but yields no
        // triangle, hence the second test.
        if (instances_ == 0 || indices_.empty()) {
            *error = HoldsOnlyAnimations() ? "no mesh: the file holds only animation sets"
                                           : "the file holds no mesh with faces";
            return D3DXERR_LOADEDMESHASNODATA;
        }
        if (!materials_.empty()) {
            // Meshes without a material list still need an attribute: a plain grey one.
            bool needDefault = false;
            // kNone marks triangles of a mesh without a material list. With two materials read,
            // they get attribute 2, the slot the grey one then takes; the size does not change
            // during the loop, so they all share it.
            for (uint32_t& a : attributes_) {
                if (a == kNone) {
                    a = static_cast<uint32_t>(materials_.size());
                    needDefault = true;
                }
            }
            if (needDefault) materials_.push_back(DefaultMaterial());
        } else {
            // With no material at all each attribute is still kNone, so all triangles form one
            // group 0.
            std::fill(attributes_.begin(), attributes_.end(), 0u);
        }

        MeshData m;
        // The format is the union over all meshes: one mesh with normals gives every vertex a
        // normal. Vertices from meshes that lack a component keep the defaults of WeldAndFan: a
        // zero normal, zero coordinates and white.
        m.fvf = D3DFVF_XYZ | (hadNormals_ ? D3DFVF_NORMAL : 0u) | (hadColors_ ? D3DFVF_DIFFUSE : 0u) |
                (hadTexCoords_ ? D3DFVF_TEX1 : 0u);
        FvfLayout layout;
        DescribeFvf(m.fvf, &layout);
        m.stride = layout.stride;
        m.index32 = (options_ & D3DXMESH_32BIT) != 0;
        m.vertices.assign(vertices_.size() * m.stride, 0);
        for (uint32_t v = 0; v < vertices_.size(); ++v) {
            const BuiltVertex& b = vertices_[v];
            SetFloats(&m, v, layout.position, b.position, 3);
            if (layout.normal >= 0) SetFloats(&m, v, layout.normal, b.normal, 3);
            if (layout.diffuse >= 0) {
                std::memcpy(&m.vertices[size_t(v) * m.stride + size_t(layout.diffuse)], &b.color, 4);
            }
            if (layout.tex[0] >= 0) SetFloats(&m, v, layout.tex[0], b.uv, 2);
        }
        m.indices = std::move(indices_);
        m.attributes = std::move(attributes_);
        m.materials = std::move(materials_);
        // Comes after the moves because it works on the finished mesh. pointReps_ passes on which
        // vertices are one point split by differing normals, so that faces can be neighbours
        // across such a seam.
        if (adjacency != nullptr) ComputeAdjacency(m, pointReps_.data(), adjacency);
        if (report != nullptr) {
            report->meshes = instances_;
            report->hadNormals = hadNormals_;
            report->hadTexCoords = hadTexCoords_;
            report->hadColors = hadColors_;
            report->skipped.clear();
            // Objects are stored as they close, children first: list them as they open.
            std::vector<size_t> order(file_.objects.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return file_.objects[a].where < file_.objects[b].where; });
            for (size_t i : order) {
                if (used_[i]) continue;
                const std::string& t = file_.objects[i].templateName;
                // Counts by template name regardless of case, under the first spelling met: unused
                // objects AnimationKey, animationkey and AnimationKey give one entry with 3.
                auto it = std::find_if(report->skipped.begin(), report->skipped.end(),
                                       [&](const std::pair<std::string, uint32_t>& s) { return XNameEquals(s.first, t.c_str()); });
                if (it == report->skipped.end()) {
                    report->skipped.emplace_back(t, 1u);
                } else {
                    ++it->second;
                }
            }
        }
        *mesh = std::move(m);
        return S_OK;
    }

private:
    // "line 9, in MeshNormals of Mesh \"hull\": normal index 4 out of range (3 normals)".
    HRESULT Invalid(const ValueReader& r, const std::string& why, const XObject* owner = nullptr) {
        // Only the first fault is written; later calls return the code and keep the message.
        if (error_.empty()) {
            error_ = XWhere(file_, r.Where()) + ", in " + XLabel(r.Object().templateName, r.Object().name);
            if (owner != nullptr) error_ += " of " + XLabel(owner->templateName, owner->name);
            error_ += ": " + why;
        }
        return D3DXERR_INVALIDDATA;
    }

    // No Mesh anywhere, and nothing at the top but animations and the header and
    // tick-rate objects that come with them.
    bool HoldsOnlyAnimations() const {
        bool animations = false;
        for (const XObject& o : file_.objects) {
            if (XNameEquals(o.templateName, "Mesh")) return false;
        }
        for (size_t top : file_.topLevel) {
            if (Is(top, "AnimationSet") || Is(top, "Animation")) {
                animations = true;
            } else if (!Is(top, "Header") && !Is(top, "AnimTicksPerSecond")) {
                return false;
            }
        }
        return animations;
    }

    static MeshMaterial DefaultMaterial() {
        MeshMaterial mm{};
        mm.material.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
        return mm;
    }

    // Marks an object as one the mesh is built from. Such an object must not hold a
    // reference to an object the file lacks; in any other object that does not matter.
    HRESULT Use(size_t object, const XObject* owner = nullptr) {
        used_[object] = true;
        const XObject& o = file_.objects[object];
        if (o.unresolved.empty()) return S_OK;
        if (error_.empty()) {
            error_ = XWhere(file_, o.unresolved.front().where) + ", in " + XLabel(o.templateName, o.name);
            if (owner != nullptr) error_ += " of " + XLabel(owner->templateName, owner->name);
            error_ += ": " + o.unresolved.front().what;
        }
        return D3DXERR_INVALIDDATA;
    }

    bool Is(size_t object, const char* templ) const {
        return XNameEquals(file_.objects[object].templateName, templ);
    }

    // Depth-first walk with `parent` as the matrix from the enclosing space to the world. A mesh
    // is built anew at each visit, so one that two frames refer to appears twice, placed by each.
    // Objects of other templates are passed over and stay unmarked.
    HRESULT Visit(size_t object, const D3DXMATRIX& parent, int depth) {
        const XObject& o = file_.objects[object];
        // The depth bounds the recursion, the visit count the total work: 17 levels of frames that
        // each refer twice to the next would make 131071 visits at a modest depth. visits_ runs
        // over the whole build, not one branch.
        if (depth > 64 || ++visits_ > 65536) return Invalid(ValueReader(o), "frames nest or repeat too often");
        if (Is(object, "Mesh")) {
            HRESULT hr = Use(object);
            return FAILED(hr) ? hr : Instantiate(o, parent);
        }
        if (!Is(object, "Frame")) return S_OK;
        HRESULT used = Use(object);
        if (FAILED(used)) return used;
        D3DXMATRIX local = Identity();
        // The frame's matrix applies to the whole frame, wherever it is written.
        for (const XChild& c : o.children) {
            if (Is(c.object, "FrameTransformMatrix")) {
                ValueReader r(file_.objects[c.object]);
                if (!r.Floats(&local.m[0][0], 16)) return Invalid(r, "expected 16 numbers", &o);
                HRESULT hr = Use(c.object, &o);
                if (FAILED(hr)) return hr;
                // Later matrices of the same frame are ignored; without any, the local matrix
                // stays the identity.
                break;
            }
        }
        D3DXMATRIX world;
        // Local first, parent second, as row vectors need. With a local shift of 2 in x and a
        // parent scale of 3, x = 1 goes to (1 + 2) * 3 = 9; the other order would give 5.
        D3DXMatrixMultiply(&world, &local, &parent);
        for (const XChild& c : o.children) {
            if (Is(c.object, "Frame") || Is(c.object, "Mesh")) {
                HRESULT hr = Visit(c.object, world, depth + 1);
                if (FAILED(hr)) return hr;
            }
        }
        return S_OK;
    }

    HRESULT ReadMaterial(size_t object, MeshMaterial* out) {
        const XObject& o = file_.objects[object];
        HRESULT used = Use(object);
        if (FAILED(used)) return used;
        ValueReader r(o);
        float face[4], power, specular[3], emissive[3];
        // The values come in this order: four of the face colour, the power, three specular and
        // three emissive, 4 + 1 + 3 + 3 = 11. The || chain keeps it, as its operands are evaluated
        // left to right.
        if (!r.Floats(face, 4) || !r.Float(&power) || !r.Floats(specular, 3) || !r.Floats(emissive, 3)) {
            return Invalid(r, "expected 11 numbers");
        }
        *out = MeshMaterial{};
        out->material.Diffuse = {face[0], face[1], face[2], face[3]};
        out->material.Specular = {specular[0], specular[1], specular[2], 1.0f};
        out->material.Emissive = {emissive[0], emissive[1], emissive[2], 1.0f};
        out->material.Power = power;
        for (const XChild& c : o.children) {
            if (Is(c.object, "TextureFilename")) {
                ValueReader t(file_.objects[c.object]);
                if (!t.String(file_, &out->textureFilename)) return Invalid(t, "expected a string", &o);
                HRESULT hr = Use(c.object, &o);
                if (FAILED(hr)) return hr;
                break;
            }
        }
        return S_OK;
    }

    // One Mesh object as the steps of Instantiate read it.
    struct MeshParts {
        uint32_t vertexCount = 0;
        uint32_t faceCount = 0;
        std::vector<float> positions;     // 3 per vertex
        std::vector<uint32_t> faceStart;  // faceCount + 1 offsets into `corners`
        std::vector<uint32_t> corners;    // the vertex of each face corner
        const XObject* normals = nullptr;
        const XObject* texCoords = nullptr;
        const XObject* colors = nullptr;
        const XObject* materialList = nullptr;
        std::vector<float> normalValues;      // 3 per normal
        std::vector<uint32_t> cornerNormals;  // the normal of each face corner
        std::vector<float> uv;                // 2 per vertex, or none
        std::vector<uint32_t> vertexColors;   // 1 per vertex, or none
        std::vector<uint32_t> faceMaterial;   // 1 per face: an index into materials_, or kNone
    };

    // The order matters: ReadFaces sets the counts and face bounds that later readers check
    // against, FindChildren sets the pointers they read from, and WeldAndFan needs the results.
    // The first failure skips the remaining steps. Materials already appended to materials_ are
    // not taken back, as the whole build then fails.
    HRESULT Instantiate(const XObject& o, const D3DXMATRIX& world) {
        MeshParts mesh;
        HRESULT hr = ReadFaces(o, &mesh);
        if (SUCCEEDED(hr)) hr = FindChildren(o, &mesh);
        if (SUCCEEDED(hr)) hr = ReadNormals(o, &mesh);
        if (SUCCEEDED(hr)) hr = ReadTexCoords(o, &mesh);
        if (SUCCEEDED(hr)) hr = ReadColors(o, &mesh);
        if (SUCCEEDED(hr)) hr = ReadMaterials(o, &mesh);
        if (SUCCEEDED(hr)) hr = WeldAndFan(mesh, world);
        if (SUCCEEDED(hr)) ++instances_;
        return hr;
    }

    // The positions and the faces, each a list of corners naming a position.
    HRESULT ReadFaces(const XObject& o, MeshParts* mesh) {
        ValueReader r(o);
        uint32_t nVertices = 0, nFaces = 0;
        // Each vertex takes three values, so with 10 left at most 3 vertices pass. Dividing what
        // is left, not multiplying the count, keeps the test free of overflow.
        if (!r.Int(&nVertices) || nVertices > r.Remaining() / 3) return Invalid(r, "bad vertex count");
        mesh->vertexCount = nVertices;
        mesh->positions.resize(size_t(nVertices) * 3);
        if (!r.Floats(mesh->positions.data(), static_cast<int>(mesh->positions.size()))) {
            return Invalid(r, "expected a vertex");
        }
        if (!r.Int(&nFaces) || nFaces > r.Remaining()) return Invalid(r, "bad face count");
        mesh->faceCount = nFaces;
        mesh->faceStart.assign(size_t(nFaces) + 1, 0);
        for (uint32_t f = 0; f < nFaces; ++f) {
            uint32_t n = 0;
            if (!r.Int(&n) || n > r.Remaining()) return Invalid(r, "bad corner count of face " + std::to_string(f));
            for (uint32_t k = 0; k < n; ++k) {
                uint32_t index = 0;
                if (!r.Int(&index)) return Invalid(r, "expected a vertex index");
                // Checked here once; WeldAndFan later indexes positions, colours and coordinates
                // with it unchecked.
                if (index >= nVertices) {
                    return Invalid(r, "face " + std::to_string(f) + " names vertex " + std::to_string(index) + " of " +
                                          std::to_string(nVertices));
                }
                mesh->corners.push_back(index);
            }
            // Faces of 3 and 4 corners give faceStart 0, 3, 7, so face 1 owns corners 3 to 6.
            mesh->faceStart[f + 1] = static_cast<uint32_t>(mesh->corners.size());
        }
        return S_OK;
    }

    // The first child of each kind the mesh reads; others of the same kind are passed over.
    HRESULT FindChildren(const XObject& o, MeshParts* mesh) {
        for (const XChild& c : o.children) {
            const XObject& child = file_.objects[c.object];
            const XObject** slot = Is(c.object, "MeshNormals")         ? &mesh->normals
                                   : Is(c.object, "MeshTextureCoords") ? &mesh->texCoords
                                   : Is(c.object, "MeshVertexColors")  ? &mesh->colors
                                   : Is(c.object, "MeshMaterialList")  ? &mesh->materialList
                                                                       : nullptr;
            // A second child of a kind is not marked here and so, unless used elsewhere, turns up
            // in the report's skipped list.
            if (slot != nullptr && *slot == nullptr) {
                *slot = &child;
                HRESULT hr = Use(c.object, &o);
                if (FAILED(hr)) return hr;
            }
        }
        return S_OK;
    }

    // Normals: one index per face corner, so a vertex may get several.
    HRESULT ReadNormals(const XObject& o, MeshParts* mesh) {
        if (mesh->normals == nullptr) return S_OK;
        ValueReader n(*mesh->normals);
        uint32_t count = 0, faceCount = 0;
        if (!n.Int(&count) || count > n.Remaining() / 3) return Invalid(n, "bad normal count", &o);
        mesh->normalValues.resize(size_t(count) * 3);
        if (!n.Floats(mesh->normalValues.data(), static_cast<int>(mesh->normalValues.size()))) {
            return Invalid(n, "expected a normal", &o);
        }
        if (!n.Int(&faceCount) || faceCount != mesh->faceCount) {
            return Invalid(n, "normals for " + std::to_string(faceCount) + " faces, the mesh has " +
                                  std::to_string(mesh->faceCount), &o);
        }
        for (uint32_t f = 0; f < mesh->faceCount; ++f) {
            uint32_t k = 0;
            // Equal corner counts keep cornerNormals parallel to `corners`, so WeldAndFan can use
            // one subscript for both. The normal index itself may differ from the vertex index.
            if (!n.Int(&k) || k != mesh->faceStart[f + 1] - mesh->faceStart[f]) {
                return Invalid(n, "face " + std::to_string(f) + " has other corners than in the mesh", &o);
            }
            for (uint32_t c = 0; c < k; ++c) {
                uint32_t index = 0;
                if (!n.Int(&index) || index >= count) {
                    return Invalid(n, "face " + std::to_string(f) + " names normal " + std::to_string(index) + " of " +
                                          std::to_string(count), &o);
                }
                mesh->cornerNormals.push_back(index);
            }
        }
        hadNormals_ = true;
        return S_OK;
    }

    // One pair per vertex; a list longer than the vertices is cut.
    HRESULT ReadTexCoords(const XObject& o, MeshParts* mesh) {
        if (mesh->texCoords == nullptr) return S_OK;
        ValueReader t(*mesh->texCoords);
        uint32_t count = 0;
        // Too few pairs are refused because each vertex index must find one. Surplus pairs are
        // read but never looked up.
        if (!t.Int(&count) || count > t.Remaining() / 2 || count < mesh->vertexCount) {
            return Invalid(t, "texture coordinates for " + std::to_string(count) + " of " +
                                  std::to_string(mesh->vertexCount) + " vertices", &o);
        }
        mesh->uv.resize(size_t(count) * 2);
        if (!t.Floats(mesh->uv.data(), static_cast<int>(mesh->uv.size()))) {
            return Invalid(t, "expected a coordinate", &o);
        }
        hadTexCoords_ = true;
        return S_OK;
    }

    // Indexed colours, packed as D3DCOLOR; vertices the list leaves out stay white.
    HRESULT ReadColors(const XObject& o, MeshParts* mesh) {
        if (mesh->colors == nullptr) return S_OK;
        ValueReader c(*mesh->colors);
        uint32_t count = 0;
        if (!c.Int(&count) || count > c.Remaining() / 5) return Invalid(c, "bad colour count", &o);
        mesh->vertexColors.assign(mesh->vertexCount, 0xFFFFFFFFu);
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t index = 0;
            float rgba[4];
            if (!c.Int(&index) || index >= mesh->vertexCount || !c.Floats(rgba, 4)) {
                return Invalid(c, "colour " + std::to_string(k) + " names no vertex of " +
                                      std::to_string(mesh->vertexCount), &o);
            }
            uint32_t packed = 0;
            // Red, green, blue and alpha go to bits 16, 8, 0 and 24. After clamping to 0..1, the
            // colour 1, 0.5, 0, 1 becomes 255, 128, 0, 255 (127.5 rounds up), packed 0xFFFF8000.
            const int shifts[4] = {16, 8, 0, 24};
            for (int i = 0; i < 4; ++i) {
                float v = std::min(1.0f, std::max(0.0f, rgba[i]));
                packed |= static_cast<uint32_t>(std::lround(v * 255.0f)) << shifts[i];
            }
            // If a vertex is listed twice, the later colour replaces the earlier.
            mesh->vertexColors[index] = packed;
        }
        hadColors_ = true;
        return S_OK;
    }

    // The material of each face, the materials appended to the mesh's list.
    HRESULT ReadMaterials(const XObject& o, MeshParts* mesh) {
        mesh->faceMaterial.assign(mesh->faceCount, kNone);
        if (mesh->materialList == nullptr) return S_OK;
        const XObject& list = *mesh->materialList;
        ValueReader m(list);
        uint32_t nMaterials = 0, nIndexes = 0;
        if (!m.Int(&nMaterials) || !m.Int(&nIndexes) || nIndexes > m.Remaining()) {
            return Invalid(m, "bad counts", &o);
        }
        std::vector<uint32_t> indexes(nIndexes);
        for (uint32_t& i : indexes) {
            if (!m.Int(&i) || i >= nMaterials) {
                return Invalid(m, "material index " + std::to_string(i) + " of " + std::to_string(nMaterials), &o);
            }
        }
        // One index is meant for every face (some exporters write that).
        if (nIndexes == 1) {
            indexes.assign(mesh->faceCount, indexes[0]);
        } else if (nIndexes < mesh->faceCount) {
            return Invalid(m, std::to_string(nIndexes) + " material indexes for " + std::to_string(mesh->faceCount) +
                                  " faces", &o);
        }
        std::vector<MeshMaterial> found;
        for (const XChild& c : list.children) {
            if (!Is(c.object, "Material")) continue;
            MeshMaterial mm;
            HRESULT hr = ReadMaterial(c.object, &mm);
            if (FAILED(hr)) return hr;
            found.push_back(std::move(mm));
        }
        if (found.size() < nMaterials) {
            return Invalid(m, std::to_string(nMaterials) + " materials announced, " + std::to_string(found.size()) +
                                  " given", &o);
        }
        // Drops surplus materials; no index can refer to them, since all are below nMaterials.
        found.resize(nMaterials);
        // Indices in the file count from 0 in each mesh. If earlier meshes left 3 materials, index
        // 1 here becomes 4. The base must be taken before this mesh's materials are appended.
        uint32_t base = static_cast<uint32_t>(materials_.size());
        for (uint32_t f = 0; f < mesh->faceCount; ++f) mesh->faceMaterial[f] = base + indexes[f];
        for (MeshMaterial& mm : found) materials_.push_back(std::move(mm));
        return S_OK;
    }

    // Makes the vertices, one per (position, normal) pair that a face corner uses, placed
    // by `world`, and splits every face into a fan of triangles.
    HRESULT WeldAndFan(const MeshParts& mesh, const D3DXMATRIX& world) {
        // 65535 vertices use the indices 0 to 65534, so 0xFFFF itself never appears as a 16-bit
        // index.
        size_t limit = (options_ & D3DXMESH_32BIT) ? (1u << 24) : 0xFFFFu;
        bool transform = !IsIdentity(world);
        float normalMatrix[3][3] = {};
        if (transform) NormalMatrixOf(&world, normalMatrix);
        const bool hasNormals = mesh.normals != nullptr;
        // The map lives for one call, so vertices are shared within one placed mesh but not
        // between meshes, even where their positions coincide.
        std::unordered_map<uint64_t, uint32_t> made;
        std::vector<uint32_t> cornerVertex(mesh.corners.size());
        std::unordered_map<uint32_t, uint32_t> repOfPosition;
        for (size_t c = 0; c < mesh.corners.size(); ++c) {
            uint32_t p = mesh.corners[c];
            uint32_t n = hasNormals ? mesh.cornerNormals[c] : kNone;
            // Position index in the upper half, normal index in the lower: position 2 with normal
            // 5 gives 0x200000005. Without normals the lower half is kNone throughout and the
            // position alone decides.
            uint64_t key = (uint64_t(p) << 32) | n;
            auto it = made.find(key);
            if (it != made.end()) {
                cornerVertex[c] = it->second;
                continue;
            }
            if (vertices_.size() >= limit) {
                if (error_.empty()) {
                    error_ = limit == 0xFFFFu ? "the meshes need more than 65535 vertices, more than 16-bit indices "
                                                "address; load with D3DXMESH_32BIT"
                                              : "the meshes need more than 16777216 vertices";
                }
                return D3DXERR_INVALIDMESH;
            }
            BuiltVertex v{};
            const float* src = &mesh.positions[size_t(p) * 3];
            if (transform) {
                for (int j = 0; j < 3; ++j) {
                    // Row vector times matrix: the fourth row is the translation, and the fourth
                    // column is not used.
                    v.position[j] = src[0] * world.m[0][j] + src[1] * world.m[1][j] + src[2] * world.m[2][j] +
                                    world.m[3][j];
                }
            } else {
                std::memcpy(v.position, src, 12);
            }
            if (n != kNone) {
                const float* sn = &mesh.normalValues[size_t(n) * 3];
                if (transform) {
                    // The inverse transpose up to a scale that the normalisation removes.
                    float t[3];
                    for (int j = 0; j < 3; ++j) {
                        t[j] = sn[0] * normalMatrix[0][j] + sn[1] * normalMatrix[1][j] + sn[2] * normalMatrix[2][j];
                    }
                    float len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
                    // A normal of zero length stays zero; dividing would give NaN.
                    for (int j = 0; j < 3; ++j) v.normal[j] = len > 0.0f ? t[j] / len : 0.0f;
                } else {
                    // Without a transform the normal keeps the length it has in the file.
                    std::memcpy(v.normal, sn, 12);
                }
            }
            // Colour and coordinates go by position, so they need no part in the key.
            v.color = mesh.vertexColors.empty() ? 0xFFFFFFFFu : mesh.vertexColors[p];
            if (!mesh.uv.empty()) {
                v.uv[0] = mesh.uv[size_t(p) * 2];
                v.uv[1] = mesh.uv[size_t(p) * 2 + 1];
            }
            uint32_t index = static_cast<uint32_t>(vertices_.size());
            vertices_.push_back(v);
            // emplace leaves an existing entry alone, so the representative is the first vertex
            // made for the position. Position 7 with two normals making vertices 10 and 11 appends
            // 10 both times.
            auto rep = repOfPosition.emplace(p, index).first;
            pointReps_.push_back(rep->second);
            made.emplace(key, index);
            cornerVertex[c] = index;
        }
        for (uint32_t f = 0; f < mesh.faceCount; ++f) {
            uint32_t s = mesh.faceStart[f], e = mesh.faceStart[f + 1];
            // A face with corners 0 to 3 gives 0 1 2 and 0 2 3; n corners give n - 2 triangles, in
            // the face's own winding. Fewer than three give none, and testing `k + 1 < e` keeps an
            // empty face from wrapping, as `e - 1` would at 0.
            for (uint32_t k = s + 1; k + 1 < e; ++k) {
                if (indices_.size() / 3 >= (1u << 24)) {
                    if (error_.empty()) error_ = "too many faces";
                    return D3DXERR_INVALIDMESH;
                }
                indices_.push_back(cornerVertex[s]);
                indices_.push_back(cornerVertex[k]);
                indices_.push_back(cornerVertex[k + 1]);
                attributes_.push_back(mesh.faceMaterial[f]);
            }
        }
        return S_OK;
    }

    const XFile& file_;
    uint32_t options_;
    std::string error_;
    std::vector<BuiltVertex> vertices_;
    // One entry per vertex, in step with vertices_; the first vertex made for a position names
    // itself.
    std::vector<uint32_t> pointReps_;
    std::vector<uint32_t> indices_;
    // One per triangle, so a third as long as indices_. May hold kNone until Build settles the
    // materials.
    std::vector<uint32_t> attributes_;
    std::vector<MeshMaterial> materials_;
    bool hadNormals_ = false, hadTexCoords_ = false, hadColors_ = false;
    // Meshes built to the end, each placement counted.
    uint32_t instances_ = 0;
    uint32_t visits_ = 0;
    std::vector<bool> used_;  // objects the mesh was built from, by index
};

}  // namespace

// `error` may be null; the messages then go to a local string. A failed parse and malformed mesh
// data both return D3DXERR_INVALIDDATA, so only the message tells them apart.
HRESULT LoadXMesh(const void* data, size_t size, uint32_t options, MeshData* mesh,
                  std::vector<uint32_t>* adjacency, XMeshReport* report, std::string* error) {
    std::string localError;
    std::string& err = error ? *error : localError;
    XFile file;
    if (!ParseXFile(data, size, &file, &err)) return D3DXERR_INVALIDDATA;
    // The builder keeps a reference to `file`, which therefore has to stay in place until Build
    // returns.
    XMeshBuilder builder(file, options);
    return builder.Build(mesh, adjacency, report, &err);
}

}  // namespace gfx
