#include "graphics/mesh_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "graphics/xfile.h"

namespace gfx {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

void GetFloats(const MeshData& m, uint32_t v, int offset, float* out, int n) {
    std::memcpy(out, &m.vertices[size_t(v) * m.stride + size_t(offset)], size_t(n) * 4);
}

void SetFloats(MeshData* m, uint32_t v, int offset, const float* in, int n) {
    std::memcpy(&m->vertices[size_t(v) * m->stride + size_t(offset)], in, size_t(n) * 4);
}

bool IndicesValid(const MeshData& m) {
    uint32_t count = m.VertexCount();
    for (uint32_t i : m.indices) {
        if (i >= count) return false;
    }
    return m.indices.size() % 3 == 0 && m.attributes.size() == m.indices.size() / 3;
}

// ---------------------------------------------------------------------------------------
// X file to mesh.

struct Matrix {
    float m[16];
    static Matrix Identity() {
        Matrix r{};
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }
    bool IsIdentity() const {
        Matrix id = Identity();
        return std::memcmp(m, id.m, sizeof m) == 0;
    }
};

// a * b with row vectors: a is applied first.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
            r.m[i * 4 + j] = s;
        }
    }
    return r;
}

class ValueReader {
public:
    explicit ValueReader(const XObject& o) : o_(o) {}
    bool Int(uint32_t* v) {
        if (i_ >= o_.values.size() || o_.values[i_].kind != XValue::kInteger) return false;
        *v = o_.values[i_++].integer;
        return true;
    }
    bool Float(float* v) {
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
        if (i_ >= o_.values.size() || o_.values[i_].kind != XValue::kString) return false;
        *s = f.strings[o_.values[i_++].string];
        return true;
    }
    size_t Remaining() const { return o_.values.size() - i_; }

private:
    const XObject& o_;
    size_t i_ = 0;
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
        std::vector<bool> referenced(file_.objects.size(), false);
        for (const XObject& o : file_.objects) {
            for (const XChild& c : o.children) {
                if (c.reference) referenced[c.object] = true;
            }
        }
        for (size_t top : file_.topLevel) {
            if (referenced[top]) continue;
            HRESULT hr = Visit(top, Matrix::Identity(), 0);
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
        }
        *mesh = std::move(m);
        return S_OK;
    }

private:
    HRESULT Invalid(const std::string& why) {
        if (error_.empty()) error_ = why;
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

    HRESULT Visit(size_t object, const Matrix& parent, int depth) {
        if (depth > 64 || ++visits_ > 65536) return Invalid("frames nest or repeat too often");
        const XObject& o = file_.objects[object];
        if (Is(object, "Mesh")) return Instantiate(o, parent);
        if (!Is(object, "Frame")) return S_OK;
        Matrix local = Matrix::Identity();
        // The frame's matrix applies to the whole frame, wherever it is written.
        for (const XChild& c : o.children) {
            if (Is(c.object, "FrameTransformMatrix")) {
                ValueReader r(file_.objects[c.object]);
                if (!r.Floats(local.m, 16)) return Invalid("bad FrameTransformMatrix");
                break;
            }
        }
        Matrix world = Multiply(local, parent);
        for (const XChild& c : o.children) {
            if (Is(c.object, "Frame") || Is(c.object, "Mesh")) {
                HRESULT hr = Visit(c.object, world, depth + 1);
                if (FAILED(hr)) return hr;
            }
        }
        return S_OK;
    }

    HRESULT ReadMaterial(const XObject& o, MeshMaterial* out) {
        ValueReader r(o);
        float face[4], power, specular[3], emissive[3];
        if (!r.Floats(face, 4) || !r.Float(&power) || !r.Floats(specular, 3) || !r.Floats(emissive, 3)) {
            return Invalid("bad Material");
        }
        *out = MeshMaterial{};
        out->material.Diffuse = {face[0], face[1], face[2], face[3]};
        out->material.Specular = {specular[0], specular[1], specular[2], 1.0f};
        out->material.Emissive = {emissive[0], emissive[1], emissive[2], 1.0f};
        out->material.Power = power;
        for (const XChild& c : o.children) {
            if (Is(c.object, "TextureFilename")) {
                ValueReader t(file_.objects[c.object]);
                if (!t.String(file_, &out->textureFilename)) return Invalid("bad TextureFilename");
                break;
            }
        }
        return S_OK;
    }

    HRESULT Instantiate(const XObject& o, const Matrix& world) {
        ValueReader r(o);
        uint32_t nVertices = 0, nFaces = 0;
        if (!r.Int(&nVertices) || nVertices > r.Remaining() / 3) return Invalid("bad vertex list");
        std::vector<float> positions(size_t(nVertices) * 3);
        if (!r.Floats(positions.data(), static_cast<int>(positions.size()))) return Invalid("bad vertex list");
        if (!r.Int(&nFaces) || nFaces > r.Remaining()) return Invalid("bad face list");
        std::vector<uint32_t> faceStart(size_t(nFaces) + 1, 0);
        std::vector<uint32_t> corners;
        for (uint32_t f = 0; f < nFaces; ++f) {
            uint32_t n = 0;
            if (!r.Int(&n) || n > r.Remaining()) return Invalid("bad face list");
            for (uint32_t k = 0; k < n; ++k) {
                uint32_t index = 0;
                if (!r.Int(&index) || index >= nVertices) return Invalid("face index out of range");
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
            if (Is(c.object, "MeshNormals") && normals == nullptr) normals = &child;
            if (Is(c.object, "MeshTextureCoords") && texCoords == nullptr) texCoords = &child;
            if (Is(c.object, "MeshVertexColors") && colors == nullptr) colors = &child;
            if (Is(c.object, "MeshMaterialList") && materialList == nullptr) materialList = &child;
        }

        // Normals: one index per face corner, so a vertex may get several.
        std::vector<float> normalValues;
        std::vector<uint32_t> cornerNormals;
        if (normals != nullptr) {
            ValueReader n(*normals);
            uint32_t count = 0, faceCount = 0;
            if (!n.Int(&count) || count > n.Remaining() / 3) return Invalid("bad MeshNormals");
            normalValues.resize(size_t(count) * 3);
            if (!n.Floats(normalValues.data(), static_cast<int>(normalValues.size()))) return Invalid("bad MeshNormals");
            if (!n.Int(&faceCount) || faceCount != nFaces) return Invalid("MeshNormals face count differs");
            for (uint32_t f = 0; f < nFaces; ++f) {
                uint32_t k = 0;
                if (!n.Int(&k) || k != faceStart[f + 1] - faceStart[f]) {
                    return Invalid("MeshNormals face differs from its mesh face");
                }
                for (uint32_t c = 0; c < k; ++c) {
                    uint32_t index = 0;
                    if (!n.Int(&index) || index >= count) return Invalid("normal index out of range");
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
                return Invalid("bad MeshTextureCoords");
            }
            uv.resize(size_t(count) * 2);
            if (!t.Floats(uv.data(), static_cast<int>(uv.size()))) return Invalid("bad MeshTextureCoords");
            hadTexCoords_ = true;
        }
        std::vector<uint32_t> vertexColors;
        if (colors != nullptr) {
            ValueReader c(*colors);
            uint32_t count = 0;
            if (!c.Int(&count) || count > c.Remaining() / 5) return Invalid("bad MeshVertexColors");
            vertexColors.assign(nVertices, 0xFFFFFFFFu);
            for (uint32_t k = 0; k < count; ++k) {
                uint32_t index = 0;
                float rgba[4];
                if (!c.Int(&index) || index >= nVertices || !c.Floats(rgba, 4)) return Invalid("bad MeshVertexColors");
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
                return Invalid("bad MeshMaterialList");
            }
            std::vector<uint32_t> indexes(nIndexes);
            for (uint32_t& i : indexes) {
                if (!m.Int(&i) || i >= nMaterials) return Invalid("material index out of range");
            }
            // One index is meant for every face (some exporters write that).
            if (nIndexes == 1) {
                indexes.assign(nFaces, indexes[0]);
            } else if (nIndexes < nFaces) {
                return Invalid("MeshMaterialList has fewer indexes than faces");
            }
            std::vector<MeshMaterial> found;
            for (const XChild& c : materialList->children) {
                if (!Is(c.object, "Material")) continue;
                MeshMaterial mm;
                HRESULT hr = ReadMaterial(file_.objects[c.object], &mm);
                if (FAILED(hr)) return hr;
                found.push_back(std::move(mm));
            }
            if (found.size() < nMaterials) return Invalid("MeshMaterialList lacks materials");
            found.resize(nMaterials);
            uint32_t base = static_cast<uint32_t>(materials_.size());
            for (uint32_t f = 0; f < nFaces; ++f) faceMaterial[f] = base + indexes[f];
            for (MeshMaterial& mm : found) materials_.push_back(std::move(mm));
        }

        // Make the vertices: one per (position, normal) pair that a face corner uses.
        size_t limit = (options_ & D3DXMESH_32BIT) ? (1u << 24) : 0xFFFFu;
        bool transform = !world.IsIdentity();
        float cof[9];
        float sign = 1.0f;
        if (transform) {
            const float* a = world.m;  // rows 0..2, columns 0..2 at a[row*4 + col]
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
                if (error_.empty()) error_ = "too many vertices for the index size";
                return D3DXERR_INVALIDMESH;
            }
            BuiltVertex v{};
            const float* src = &positions[size_t(p) * 3];
            if (transform) {
                for (int j = 0; j < 3; ++j) {
                    v.position[j] = src[0] * world.m[j] + src[1] * world.m[4 + j] + src[2] * world.m[8 + j] +
                                    world.m[12 + j];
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
};

// ---------------------------------------------------------------------------------------
// Vertex-cache ordering: Tom Forsyth's linear-speed greedy method. Each vertex scores by
// its place in a simulated LRU cache and by how few faces still need it; the next face is
// the best-scoring one among the faces of cached vertices.

constexpr int kCacheSize = 32;

float VertexScore(int cachePosition, uint32_t remaining) {
    if (remaining == 0) return -1.0f;
    float score = 0.0f;
    if (cachePosition >= 0) {
        if (cachePosition < 3) {
            score = 0.75f;
        } else {
            float s = 1.0f - float(cachePosition - 3) / float(kCacheSize - 3);
            score = std::pow(s, 1.5f);
        }
    }
    return score + 2.0f / std::sqrt(float(remaining));
}

// Orders `count` faces given by local vertex ids (< vertexCount).
std::vector<uint32_t> CacheOrder(const std::vector<uint32_t>& idx, uint32_t count, uint32_t vertexCount) {
    std::vector<uint32_t> order;
    order.reserve(count);
    std::vector<uint32_t> offset(size_t(vertexCount) + 1, 0);
    for (uint32_t i : idx) ++offset[i + 1];
    for (uint32_t v = 0; v < vertexCount; ++v) offset[v + 1] += offset[v];
    std::vector<uint32_t> remaining(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v) remaining[v] = offset[v + 1] - offset[v];
    std::vector<uint32_t> faces(idx.size());
    {
        std::vector<uint32_t> fill(offset.begin(), offset.end() - 1);
        for (uint32_t f = 0; f < count; ++f) {
            for (int k = 0; k < 3; ++k) faces[fill[idx[f * 3 + k]]++] = f;
        }
    }
    std::vector<int> cachePos(vertexCount, -1);
    std::vector<float> vScore(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v) vScore[v] = VertexScore(-1, remaining[v]);
    std::vector<float> fScore(count);
    std::vector<bool> added(count, false);
    for (uint32_t f = 0; f < count; ++f) {
        fScore[f] = vScore[idx[f * 3]] + vScore[idx[f * 3 + 1]] + vScore[idx[f * 3 + 2]];
    }
    std::vector<uint32_t> cache;
    cache.reserve(kCacheSize + 3);
    uint32_t cursor = 0;
    int64_t best = -1;
    float bestScore = -1.0f;
    for (uint32_t f = 0; f < count; ++f) {
        if (fScore[f] > bestScore) {
            bestScore = fScore[f];
            best = f;
        }
    }
    for (uint32_t n = 0; n < count; ++n) {
        if (best < 0) {
            while (cursor < count && added[cursor]) ++cursor;
            best = cursor;
        }
        uint32_t f = static_cast<uint32_t>(best);
        added[f] = true;
        order.push_back(f);
        const uint32_t* tri = &idx[size_t(f) * 3];
        for (int k = 0; k < 3; ++k) {
            uint32_t v = tri[k];
            uint32_t* list = &faces[offset[v]];
            for (uint32_t j = 0; j < remaining[v]; ++j) {
                if (list[j] == f) {
                    list[j] = list[remaining[v] - 1];
                    break;
                }
            }
            --remaining[v];
        }
        std::vector<uint32_t> next;
        next.reserve(kCacheSize + 3);
        for (int k = 0; k < 3; ++k) {
            if (std::find(next.begin(), next.end(), tri[k]) == next.end()) next.push_back(tri[k]);
        }
        for (uint32_t v : cache) {
            if (std::find(next.begin(), next.end(), v) == next.end()) next.push_back(v);
        }
        for (size_t i = 0; i < next.size(); ++i) {
            uint32_t v = next[i];
            cachePos[v] = i < size_t(kCacheSize) ? static_cast<int>(i) : -1;
            float s = VertexScore(cachePos[v], remaining[v]);
            float delta = s - vScore[v];
            vScore[v] = s;
            for (uint32_t j = 0; j < remaining[v]; ++j) fScore[faces[offset[v] + j]] += delta;
        }
        if (next.size() > size_t(kCacheSize)) next.resize(kCacheSize);
        cache.swap(next);
        best = -1;
        bestScore = -1.0f;
        for (uint32_t v : cache) {
            for (uint32_t j = 0; j < remaining[v]; ++j) {
                uint32_t g = faces[offset[v] + j];
                if (!added[g] && fScore[g] > bestScore) {
                    bestScore = fScore[g];
                    best = g;
                }
            }
        }
    }
    return order;
}

}  // namespace

bool DescribeFvf(uint32_t fvf, FvfLayout* layout) {
    *layout = FvfLayout();
    if (fvf & (D3DFVF_RESERVED0 | D3DFVF_RESERVED2)) return false;
    uint32_t pos = fvf & D3DFVF_POSITION_MASK;
    int floats = 0;
    switch (pos) {
        case D3DFVF_XYZ: floats = 3; break;
        case D3DFVF_XYZRHW: floats = 4; break;
        case D3DFVF_XYZB1: floats = 4; break;
        case D3DFVF_XYZB2: floats = 5; break;
        case D3DFVF_XYZB3: floats = 6; break;
        case D3DFVF_XYZB4: floats = 7; break;
        case D3DFVF_XYZB5: floats = 8; break;
        default: return false;
    }
    int offset = 0;
    layout->position = 0;
    layout->positionFloats = floats;
    offset += floats * 4;
    if (fvf & D3DFVF_NORMAL) {
        layout->normal = offset;
        offset += 12;
    }
    if (fvf & D3DFVF_PSIZE) {
        layout->pointSize = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        layout->diffuse = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        layout->specular = offset;
        offset += 4;
    }
    int tex = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    if (tex > 8) return false;
    layout->texCount = tex;
    for (int i = 0; i < tex; ++i) {
        static const int kSizes[4] = {2, 3, 4, 1};
        int n = kSizes[(fvf >> (16 + 2 * i)) & 3];
        layout->tex[i] = offset;
        layout->texFloats[i] = n;
        offset += n * 4;
    }
    layout->stride = static_cast<uint32_t>(offset);
    return true;
}

HRESULT LoadXMesh(const void* data, size_t size, uint32_t options, MeshData* mesh,
                  std::vector<uint32_t>* adjacency, XMeshReport* report, std::string* error) {
    std::string localError;
    std::string& err = error ? *error : localError;
    XFile file;
    if (!ParseXFile(data, size, &file, &err)) return D3DXERR_INVALIDDATA;
    XMeshBuilder builder(file, options);
    return builder.Build(mesh, adjacency, report, &err);
}

void ComputeAdjacency(const MeshData& mesh, const uint32_t* pointReps, std::vector<uint32_t>* adjacency) {
    uint32_t faces = mesh.FaceCount();
    uint32_t vertexCount = mesh.VertexCount();
    adjacency->assign(size_t(faces) * 3, kNone);
    std::vector<uint32_t> rep(vertexCount);
    if (pointReps != nullptr) {
        for (uint32_t v = 0; v < vertexCount; ++v) rep[v] = pointReps[v] < vertexCount ? pointReps[v] : v;
    } else {
        std::unordered_map<std::string, uint32_t> first;
        for (uint32_t v = 0; v < vertexCount; ++v) {
            std::string key(reinterpret_cast<const char*>(&mesh.vertices[size_t(v) * mesh.stride]), 12);
            rep[v] = first.emplace(key, v).first->second;
        }
    }
    // An edge a->b of one face meets the edge b->a of its neighbour.
    std::unordered_map<uint64_t, std::vector<uint32_t>> open;
    for (uint32_t f = 0; f < faces; ++f) {
        for (uint32_t e = 0; e < 3; ++e) {
            uint32_t ia = mesh.indices[f * 3 + e], ib = mesh.indices[f * 3 + (e + 1) % 3];
            if (ia >= vertexCount || ib >= vertexCount) continue;
            uint32_t a = rep[ia], b = rep[ib];
            if (a == b) continue;
            auto it = open.find((uint64_t(b) << 32) | a);
            bool paired = false;
            if (it != open.end()) {
                for (size_t k = 0; k < it->second.size(); ++k) {
                    uint32_t slot = it->second[k];
                    if (slot / 3 == f) continue;
                    (*adjacency)[f * 3 + e] = slot / 3;
                    (*adjacency)[slot] = f;
                    it->second.erase(it->second.begin() + static_cast<std::ptrdiff_t>(k));
                    paired = true;
                    break;
                }
            }
            if (!paired) open[(uint64_t(a) << 32) | b].push_back(f * 3 + e);
        }
    }
}

HRESULT OptimizeMesh(MeshData* mesh, uint32_t flags, const uint32_t* adjacencyIn,
                     std::vector<uint32_t>* adjacencyOut, std::vector<uint32_t>* faceRemap,
                     std::vector<uint32_t>* vertexRemap) {
    const uint32_t known = D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE |
                           D3DXMESHOPT_STRIPREORDER | D3DXMESHOPT_IGNOREVERTS | D3DXMESHOPT_SHAREVB;
    if ((flags & ~known) != 0) return D3DERR_INVALIDCALL;
    if ((flags & D3DXMESHOPT_VERTEXCACHE) && (flags & D3DXMESHOPT_STRIPREORDER)) return D3DERR_INVALIDCALL;
    if (!IndicesValid(*mesh)) return D3DERR_INVALIDCALL;
    const uint32_t faces = mesh->FaceCount();
    const uint32_t vertexCount = mesh->VertexCount();
    if (adjacencyIn != nullptr) {
        for (size_t i = 0; i < size_t(faces) * 3; ++i) {
            if (adjacencyIn[i] != kNone && adjacencyIn[i] >= faces) return D3DERR_INVALIDCALL;
        }
    }

    std::vector<uint32_t> order;
    order.reserve(faces);
    for (uint32_t f = 0; f < faces; ++f) {
        const uint32_t* t = &mesh->indices[size_t(f) * 3];
        if ((flags & D3DXMESHOPT_COMPACT) && (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])) continue;
        order.push_back(f);
    }
    bool sorted = (flags & (D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER)) != 0;
    if (flags & D3DXMESHOPT_ATTRSORT) {
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return mesh->attributes[a] < mesh->attributes[b]; });
    }
    if (flags & (D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER)) {
        std::vector<uint32_t> local(vertexCount, kNone);
        size_t start = 0;
        while (start < order.size()) {
            size_t end = start;
            uint32_t attribute = mesh->attributes[order[start]];
            while (end < order.size() && mesh->attributes[order[end]] == attribute) ++end;
            std::vector<uint32_t> used;
            std::vector<uint32_t> idx;
            idx.reserve((end - start) * 3);
            for (size_t i = start; i < end; ++i) {
                for (int k = 0; k < 3; ++k) {
                    uint32_t v = mesh->indices[size_t(order[i]) * 3 + size_t(k)];
                    if (local[v] == kNone) {
                        local[v] = static_cast<uint32_t>(used.size());
                        used.push_back(v);
                    }
                    idx.push_back(local[v]);
                }
            }
            std::vector<uint32_t> runOrder =
                CacheOrder(idx, static_cast<uint32_t>(end - start), static_cast<uint32_t>(used.size()));
            std::vector<uint32_t> run(order.begin() + static_cast<std::ptrdiff_t>(start),
                                      order.begin() + static_cast<std::ptrdiff_t>(end));
            for (size_t i = 0; i < runOrder.size(); ++i) order[start + i] = run[runOrder[i]];
            for (uint32_t v : used) local[v] = kNone;
            start = end;
        }
    }

    // Vertices in order of first use; without COMPACT the unused ones follow.
    std::vector<uint32_t> newOfOld(vertexCount, kNone);
    std::vector<uint32_t> oldOfNew;
    bool reorderVertices = (flags & D3DXMESHOPT_IGNOREVERTS) == 0 &&
                           (flags & (D3DXMESHOPT_COMPACT | D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER));
    if (reorderVertices) {
        for (uint32_t f : order) {
            for (int k = 0; k < 3; ++k) {
                uint32_t v = mesh->indices[size_t(f) * 3 + size_t(k)];
                if (newOfOld[v] == kNone) {
                    newOfOld[v] = static_cast<uint32_t>(oldOfNew.size());
                    oldOfNew.push_back(v);
                }
            }
        }
        if (!(flags & D3DXMESHOPT_COMPACT)) {
            for (uint32_t v = 0; v < vertexCount; ++v) {
                if (newOfOld[v] == kNone) {
                    newOfOld[v] = static_cast<uint32_t>(oldOfNew.size());
                    oldOfNew.push_back(v);
                }
            }
        }
    } else {
        for (uint32_t v = 0; v < vertexCount; ++v) {
            newOfOld[v] = v;
            oldOfNew.push_back(v);
        }
    }

    std::vector<uint32_t> newFaceOfOld(faces, kNone);
    for (uint32_t i = 0; i < order.size(); ++i) newFaceOfOld[order[i]] = i;

    MeshData out;
    out.fvf = mesh->fvf;
    out.stride = mesh->stride;
    out.index32 = mesh->index32;
    out.materials = mesh->materials;
    out.vertices.resize(oldOfNew.size() * mesh->stride);
    for (size_t v = 0; v < oldOfNew.size(); ++v) {
        std::memcpy(&out.vertices[v * mesh->stride], &mesh->vertices[size_t(oldOfNew[v]) * mesh->stride], mesh->stride);
    }
    out.indices.reserve(order.size() * 3);
    out.attributes.reserve(order.size());
    for (uint32_t f : order) {
        for (int k = 0; k < 3; ++k) out.indices.push_back(newOfOld[mesh->indices[size_t(f) * 3 + size_t(k)]]);
        out.attributes.push_back(mesh->attributes[f]);
    }
    if (sorted) {
        size_t start = 0;
        while (start < order.size()) {
            size_t end = start;
            uint32_t attribute = out.attributes[start];
            uint32_t lo = kNone, hi = 0;
            while (end < order.size() && out.attributes[end] == attribute) {
                for (int k = 0; k < 3; ++k) {
                    lo = std::min(lo, out.indices[end * 3 + size_t(k)]);
                    hi = std::max(hi, out.indices[end * 3 + size_t(k)]);
                }
                ++end;
            }
            out.attributeTable.push_back(D3DXATTRIBUTERANGE{attribute, static_cast<DWORD>(start),
                                                            static_cast<DWORD>(end - start), lo, hi - lo + 1});
            start = end;
        }
    }
    if (adjacencyOut != nullptr) {
        adjacencyOut->assign(order.size() * 3, kNone);
        if (adjacencyIn != nullptr) {
            for (size_t i = 0; i < order.size(); ++i) {
                for (int k = 0; k < 3; ++k) {
                    uint32_t g = adjacencyIn[size_t(order[i]) * 3 + size_t(k)];
                    (*adjacencyOut)[i * 3 + size_t(k)] = g == kNone ? kNone : newFaceOfOld[g];
                }
            }
        } else {
            ComputeAdjacency(out, nullptr, adjacencyOut);
        }
    }
    if (faceRemap != nullptr) *faceRemap = order;
    if (vertexRemap != nullptr) *vertexRemap = oldOfNew;
    *mesh = std::move(out);
    return S_OK;
}

HRESULT CloneMeshFvf(const MeshData& source, uint32_t fvf, bool index32, MeshData* clone) {
    FvfLayout from, to;
    if (!DescribeFvf(source.fvf, &from) || from.stride != source.stride || !DescribeFvf(fvf, &to)) {
        return D3DERR_INVALIDCALL;
    }
    if (!IndicesValid(source)) return D3DERR_INVALIDCALL;
    uint32_t count = source.VertexCount();
    if (!index32 && count > 0xFFFFu) return D3DXERR_INVALIDMESH;
    MeshData out;
    out.fvf = fvf;
    out.stride = to.stride;
    out.index32 = index32;
    out.vertices.assign(size_t(count) * to.stride, 0);
    const uint32_t white = 0xFFFFFFFFu;
    for (uint32_t v = 0; v < count; ++v) {
        const uint8_t* s = &source.vertices[size_t(v) * from.stride];
        uint8_t* d = &out.vertices[size_t(v) * to.stride];
        // xyz always; RHW and blend weights only as far as both formats have them.
        int posFloats = std::min(from.positionFloats, to.positionFloats);
        bool sameKind = ((source.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW) ==
                        ((fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW);
        std::memcpy(d, s, size_t(sameKind ? posFloats : 3) * 4);
        if (to.normal >= 0 && from.normal >= 0) std::memcpy(d + to.normal, s + from.normal, 12);
        if (to.pointSize >= 0 && from.pointSize >= 0) std::memcpy(d + to.pointSize, s + from.pointSize, 4);
        if (to.diffuse >= 0) std::memcpy(d + to.diffuse, from.diffuse >= 0 ? s + from.diffuse : reinterpret_cast<const uint8_t*>(&white), 4);
        if (to.specular >= 0) {
            std::memcpy(d + to.specular, from.specular >= 0 ? s + from.specular : reinterpret_cast<const uint8_t*>(&white), 4);
        }
        for (int t = 0; t < to.texCount && t < from.texCount; ++t) {
            std::memcpy(d + to.tex[t], s + from.tex[t], size_t(std::min(to.texFloats[t], from.texFloats[t])) * 4);
        }
    }
    out.indices = source.indices;
    out.attributes = source.attributes;
    out.materials = source.materials;
    out.attributeTable = source.attributeTable;
    *clone = std::move(out);
    return S_OK;
}

HRESULT ComputeNormals(MeshData* mesh, const uint32_t* adjacency) {
    FvfLayout layout;
    if (!DescribeFvf(mesh->fvf, &layout) || layout.stride != mesh->stride || layout.normal < 0 ||
        (mesh->fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW) {
        return D3DERR_INVALIDCALL;
    }
    if (!IndicesValid(*mesh)) return D3DERR_INVALIDCALL;
    const uint32_t count = mesh->VertexCount();
    const uint32_t faces = mesh->FaceCount();
    std::vector<uint32_t> parent(count);
    for (uint32_t v = 0; v < count; ++v) parent[v] = v;
    auto find = [&](uint32_t v) {
        while (parent[v] != v) {
            parent[v] = parent[parent[v]];
            v = parent[v];
        }
        return v;
    };
    auto samePosition = [&](uint32_t a, uint32_t b) {
        return std::memcmp(&mesh->vertices[size_t(a) * mesh->stride], &mesh->vertices[size_t(b) * mesh->stride], 12) == 0;
    };
    if (adjacency != nullptr) {
        for (uint32_t f = 0; f < faces; ++f) {
            for (uint32_t e = 0; e < 3; ++e) {
                uint32_t g = adjacency[f * 3 + e];
                if (g >= faces) continue;
                for (uint32_t end = 0; end < 2; ++end) {
                    uint32_t a = mesh->indices[f * 3 + (e + end) % 3];
                    for (uint32_t k = 0; k < 3; ++k) {
                        uint32_t b = mesh->indices[g * 3 + k];
                        if (b != a && samePosition(a, b)) parent[find(a)] = find(b);
                    }
                }
            }
        }
    }
    std::vector<float> sum(size_t(count) * 3, 0.0f);
    for (uint32_t f = 0; f < faces; ++f) {
        float p[3][3];
        for (int k = 0; k < 3; ++k) GetFloats(*mesh, mesh->indices[f * 3 + uint32_t(k)], layout.position, p[k], 3);
        float e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        float e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        // The cross product's length is twice the face's area: that is the weight.
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        for (int k = 0; k < 3; ++k) {
            uint32_t root = find(mesh->indices[f * 3 + uint32_t(k)]);
            for (int j = 0; j < 3; ++j) sum[size_t(root) * 3 + size_t(j)] += n[j];
        }
    }
    for (uint32_t v = 0; v < count; ++v) {
        const float* s = &sum[size_t(find(v)) * 3];
        float len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        float n[3] = {0.0f, 0.0f, 0.0f};
        if (len > 0.0f) {
            for (int j = 0; j < 3; ++j) n[j] = s[j] / len;
        }
        SetFloats(mesh, v, layout.normal, n, 3);
    }
    return S_OK;
}

bool MeshBounds(const MeshData& mesh, float minimum[3], float maximum[3]) {
    uint32_t count = mesh.VertexCount();
    if (count == 0 || mesh.stride < 12) return false;
    for (uint32_t v = 0; v < count; ++v) {
        float p[3];
        GetFloats(mesh, v, 0, p, 3);
        for (int j = 0; j < 3; ++j) {
            if (v == 0 || p[j] < minimum[j]) minimum[j] = p[j];
            if (v == 0 || p[j] > maximum[j]) maximum[j] = p[j];
        }
    }
    return true;
}

}  // namespace gfx
