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

constexpr uint32_t kNone = 0xFFFFFFFFu;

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

// "Mesh \"hull\"", or just the template name for an unnamed object.
std::string Label(const XObject& o) {
    std::string l = o.templateName.substr(0, 40);
    if (!o.name.empty()) l += " \"" + o.name.substr(0, 40) + "\"";
    return l;
}

// Reads an object's values in order; remembers where the last value it looked at is, so
// that a refusal can point at it.
class ValueReader {
public:
    explicit ValueReader(const XObject& o) : o_(o), where_(o.where) {}
    const XObject& Object() const { return o_; }
    uint32_t Where() const { return where_; }
    bool Int(uint32_t* v) {
        Look();
        if (i_ >= o_.values.size() || o_.values[i_].kind != XValue::kInteger) return false;
        *v = o_.values[i_++].integer;
        return true;
    }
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
    size_t Remaining() const { return o_.values.size() - i_; }

private:
    void Look() {
        if (i_ < o_.values.size()) where_ = o_.values[i_].where;
    }
    const XObject& o_;
    size_t i_ = 0;
    uint32_t where_;
};

struct BuiltVertex {
    float position[3];
    float normal[3];
    uint32_t color;
    float uv[2];
};

class XMeshBuilder {
public:
    XMeshBuilder(const XFile& file, uint32_t options) : file_(file), options_(options) {}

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
        if (instances_ == 0 || indices_.empty()) {
            *error = "the file holds no mesh with faces";
            return D3DXERR_LOADEDMESHASNODATA;
        }
        if (!materials_.empty()) {
            // Meshes without a material list still need an attribute: a plain grey one.
            bool needDefault = false;
            for (uint32_t& a : attributes_) {
                if (a == kNone) {
                    a = static_cast<uint32_t>(materials_.size());
                    needDefault = true;
                }
            }
            if (needDefault) materials_.push_back(DefaultMaterial());
        } else {
            std::fill(attributes_.begin(), attributes_.end(), 0u);
        }

        MeshData m;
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
        if (error_.empty()) {
            error_ = XWhere(file_, r.Where()) + ", in " + Label(r.Object());
            if (owner != nullptr) error_ += " of " + Label(*owner);
            error_ += ": " + why;
        }
        return D3DXERR_INVALIDDATA;
    }

    static MeshMaterial DefaultMaterial() {
        MeshMaterial mm{};
        mm.material.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
        return mm;
    }

    bool Is(size_t object, const char* templ) const {
        return XNameEquals(file_.objects[object].templateName, templ);
    }

    HRESULT Visit(size_t object, const D3DXMATRIX& parent, int depth) {
        const XObject& o = file_.objects[object];
        if (depth > 64 || ++visits_ > 65536) return Invalid(ValueReader(o), "frames nest or repeat too often");
        if (Is(object, "Mesh")) {
            used_[object] = true;
            return Instantiate(o, parent);
        }
        if (!Is(object, "Frame")) return S_OK;
        used_[object] = true;
        D3DXMATRIX local = Identity();
        // The frame's matrix applies to the whole frame, wherever it is written.
        for (const XChild& c : o.children) {
            if (Is(c.object, "FrameTransformMatrix")) {
                ValueReader r(file_.objects[c.object]);
                if (!r.Floats(&local.m[0][0], 16)) return Invalid(r, "expected 16 numbers", &o);
                used_[c.object] = true;
                break;
            }
        }
        D3DXMATRIX world;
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
        used_[object] = true;
        ValueReader r(o);
        float face[4], power, specular[3], emissive[3];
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
                used_[c.object] = true;
                break;
            }
        }
        return S_OK;
    }

    HRESULT Instantiate(const XObject& o, const D3DXMATRIX& world) {
        ValueReader r(o);
        uint32_t nVertices = 0, nFaces = 0;
        if (!r.Int(&nVertices) || nVertices > r.Remaining() / 3) return Invalid(r, "bad vertex count");
        std::vector<float> positions(size_t(nVertices) * 3);
        if (!r.Floats(positions.data(), static_cast<int>(positions.size()))) return Invalid(r, "expected a vertex");
        if (!r.Int(&nFaces) || nFaces > r.Remaining()) return Invalid(r, "bad face count");
        std::vector<uint32_t> faceStart(size_t(nFaces) + 1, 0);
        std::vector<uint32_t> corners;
        for (uint32_t f = 0; f < nFaces; ++f) {
            uint32_t n = 0;
            if (!r.Int(&n) || n > r.Remaining()) return Invalid(r, "bad corner count of face " + std::to_string(f));
            for (uint32_t k = 0; k < n; ++k) {
                uint32_t index = 0;
                if (!r.Int(&index)) return Invalid(r, "expected a vertex index");
                if (index >= nVertices) {
                    return Invalid(r, "face " + std::to_string(f) + " names vertex " + std::to_string(index) + " of " +
                                          std::to_string(nVertices));
                }
                corners.push_back(index);
            }
            faceStart[f + 1] = static_cast<uint32_t>(corners.size());
        }

        const XObject* normals = nullptr;
        const XObject* texCoords = nullptr;
        const XObject* colors = nullptr;
        const XObject* materialList = nullptr;
        for (const XChild& c : o.children) {
            const XObject& child = file_.objects[c.object];
            const XObject** slot = Is(c.object, "MeshNormals")         ? &normals
                                   : Is(c.object, "MeshTextureCoords") ? &texCoords
                                   : Is(c.object, "MeshVertexColors")  ? &colors
                                   : Is(c.object, "MeshMaterialList")  ? &materialList
                                                                       : nullptr;
            if (slot != nullptr && *slot == nullptr) {
                *slot = &child;
                used_[c.object] = true;
            }
        }

        // Normals: one index per face corner, so a vertex may get several.
        std::vector<float> normalValues;
        std::vector<uint32_t> cornerNormals;
        if (normals != nullptr) {
            ValueReader n(*normals);
            uint32_t count = 0, faceCount = 0;
            if (!n.Int(&count) || count > n.Remaining() / 3) return Invalid(n, "bad normal count", &o);
            normalValues.resize(size_t(count) * 3);
            if (!n.Floats(normalValues.data(), static_cast<int>(normalValues.size()))) {
                return Invalid(n, "expected a normal", &o);
            }
            if (!n.Int(&faceCount) || faceCount != nFaces) {
                return Invalid(n, "normals for " + std::to_string(faceCount) + " faces, the mesh has " +
                                      std::to_string(nFaces), &o);
            }
            for (uint32_t f = 0; f < nFaces; ++f) {
                uint32_t k = 0;
                if (!n.Int(&k) || k != faceStart[f + 1] - faceStart[f]) {
                    return Invalid(n, "face " + std::to_string(f) + " has other corners than in the mesh", &o);
                }
                for (uint32_t c = 0; c < k; ++c) {
                    uint32_t index = 0;
                    if (!n.Int(&index) || index >= count) {
                        return Invalid(n, "face " + std::to_string(f) + " names normal " + std::to_string(index) +
                                              " of " + std::to_string(count), &o);
                    }
                    cornerNormals.push_back(index);
                }
            }
            hadNormals_ = true;
        }
        std::vector<float> uv;
        if (texCoords != nullptr) {
            ValueReader t(*texCoords);
            uint32_t count = 0;
            if (!t.Int(&count) || count > t.Remaining() / 2 || count < nVertices) {
                return Invalid(t, "texture coordinates for " + std::to_string(count) + " of " +
                                      std::to_string(nVertices) + " vertices", &o);
            }
            uv.resize(size_t(count) * 2);
            if (!t.Floats(uv.data(), static_cast<int>(uv.size()))) return Invalid(t, "expected a coordinate", &o);
            hadTexCoords_ = true;
        }
        std::vector<uint32_t> vertexColors;
        if (colors != nullptr) {
            ValueReader c(*colors);
            uint32_t count = 0;
            if (!c.Int(&count) || count > c.Remaining() / 5) return Invalid(c, "bad colour count", &o);
            vertexColors.assign(nVertices, 0xFFFFFFFFu);
            for (uint32_t k = 0; k < count; ++k) {
                uint32_t index = 0;
                float rgba[4];
                if (!c.Int(&index) || index >= nVertices || !c.Floats(rgba, 4)) {
                    return Invalid(c, "colour " + std::to_string(k) + " names no vertex of " + std::to_string(nVertices), &o);
                }
                uint32_t packed = 0;
                const int shifts[4] = {16, 8, 0, 24};
                for (int i = 0; i < 4; ++i) {
                    float v = std::min(1.0f, std::max(0.0f, rgba[i]));
                    packed |= static_cast<uint32_t>(std::lround(v * 255.0f)) << shifts[i];
                }
                vertexColors[index] = packed;
            }
            hadColors_ = true;
        }
        std::vector<uint32_t> faceMaterial(nFaces, kNone);
        if (materialList != nullptr) {
            ValueReader m(*materialList);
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
                indexes.assign(nFaces, indexes[0]);
            } else if (nIndexes < nFaces) {
                return Invalid(m, std::to_string(nIndexes) + " material indexes for " + std::to_string(nFaces) + " faces", &o);
            }
            std::vector<MeshMaterial> found;
            for (const XChild& c : materialList->children) {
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
            found.resize(nMaterials);
            uint32_t base = static_cast<uint32_t>(materials_.size());
            for (uint32_t f = 0; f < nFaces; ++f) faceMaterial[f] = base + indexes[f];
            for (MeshMaterial& mm : found) materials_.push_back(std::move(mm));
        }

        // Make the vertices: one per (position, normal) pair that a face corner uses.
        size_t limit = (options_ & D3DXMESH_32BIT) ? (1u << 24) : 0xFFFFu;
        bool transform = !IsIdentity(world);
        float cof[9];
        float sign = 1.0f;
        if (transform) {
            const float* a = &world.m[0][0];  // rows 0..2, columns 0..2 at a[row*4 + col]
            auto at = [&](int r, int c) { return a[r * 4 + c]; };
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
                    cof[r * 3 + c] = at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1);
                }
            }
            float det = at(0, 0) * cof[0] + at(0, 1) * cof[1] + at(0, 2) * cof[2];
            sign = det < 0.0f ? -1.0f : 1.0f;
        }
        std::unordered_map<uint64_t, uint32_t> made;
        std::vector<uint32_t> cornerVertex(corners.size());
        std::unordered_map<uint32_t, uint32_t> repOfPosition;
        for (size_t c = 0; c < corners.size(); ++c) {
            uint32_t p = corners[c];
            uint32_t n = normals ? cornerNormals[c] : kNone;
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
            const float* src = &positions[size_t(p) * 3];
            if (transform) {
                for (int j = 0; j < 3; ++j) {
                    v.position[j] = src[0] * world.m[0][j] + src[1] * world.m[1][j] + src[2] * world.m[2][j] +
                                    world.m[3][j];
                }
            } else {
                std::memcpy(v.position, src, 12);
            }
            if (n != kNone) {
                const float* sn = &normalValues[size_t(n) * 3];
                if (transform) {
                    // Normals go through the inverse transpose, which is the cofactor
                    // matrix up to a scale the normalisation removes.
                    float t[3];
                    for (int j = 0; j < 3; ++j) t[j] = sign * (sn[0] * cof[j] + sn[1] * cof[3 + j] + sn[2] * cof[6 + j]);
                    float len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
                    for (int j = 0; j < 3; ++j) v.normal[j] = len > 0.0f ? t[j] / len : 0.0f;
                } else {
                    std::memcpy(v.normal, sn, 12);
                }
            }
            v.color = vertexColors.empty() ? 0xFFFFFFFFu : vertexColors[p];
            if (!uv.empty()) {
                v.uv[0] = uv[size_t(p) * 2];
                v.uv[1] = uv[size_t(p) * 2 + 1];
            }
            uint32_t index = static_cast<uint32_t>(vertices_.size());
            vertices_.push_back(v);
            auto rep = repOfPosition.emplace(p, index).first;
            pointReps_.push_back(rep->second);
            made.emplace(key, index);
            cornerVertex[c] = index;
        }
        for (uint32_t f = 0; f < nFaces; ++f) {
            uint32_t s = faceStart[f], e = faceStart[f + 1];
            for (uint32_t k = s + 1; k + 1 < e; ++k) {
                if (indices_.size() / 3 >= (1u << 24)) {
                    if (error_.empty()) error_ = "too many faces";
                    return D3DXERR_INVALIDMESH;
                }
                indices_.push_back(cornerVertex[s]);
                indices_.push_back(cornerVertex[k]);
                indices_.push_back(cornerVertex[k + 1]);
                attributes_.push_back(faceMaterial[f]);
            }
        }
        ++instances_;
        return S_OK;
    }

    const XFile& file_;
    uint32_t options_;
    std::string error_;
    std::vector<BuiltVertex> vertices_;
    std::vector<uint32_t> pointReps_;
    std::vector<uint32_t> indices_;
    std::vector<uint32_t> attributes_;
    std::vector<MeshMaterial> materials_;
    bool hadNormals_ = false, hadTexCoords_ = false, hadColors_ = false;
    uint32_t instances_ = 0;
    uint32_t visits_ = 0;
    std::vector<bool> used_;  // objects the mesh was built from, by index
};

}  // namespace

HRESULT LoadXMesh(const void* data, size_t size, uint32_t options, MeshData* mesh,
                  std::vector<uint32_t>* adjacency, XMeshReport* report, std::string* error) {
    std::string localError;
    std::string& err = error ? *error : localError;
    XFile file;
    if (!ParseXFile(data, size, &file, &err)) return D3DXERR_INVALIDDATA;
    XMeshBuilder builder(file, options);
    return builder.Build(mesh, adjacency, report, &err);
}

}  // namespace gfx
