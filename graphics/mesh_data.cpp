/*
 * Works on triangle meshes held in plain arrays: it decodes vertex formats, finds neighbouring
 * faces, reorders faces and vertices, converts between formats, and computes normals and bounds.
 * Optimising runs as a pipeline: the call is checked, a face order is chosen, a vertex order is
 * derived from it, a new mesh is built from both, and attribute ranges and adjacency are then
 * derived from that result. The maps between the steps are lists of old ids indexed by new id,
 * plus the inverse where indices must be renumbered. Optimising and cloning build their result in
 * a local mesh and move it out at the end, so a refused call leaves the target as it was.
 */
#include "graphics/mesh_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace gfx {
namespace {

// Marks "no neighbour" in adjacency arrays and "not assigned yet" in the id maps below, so it
// can't be a real face or vertex id.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Copies bytes because vertices are stored as raw bytes with a stride known at run time. There is
// no bounds check: v must be below the vertex count, and the offset must come from a layout that
// has the element.
void GetFloats(const MeshData& m, uint32_t v, int offset, float* out, int n) {
    std::memcpy(out, &m.vertices[size_t(v) * m.stride + size_t(offset)], size_t(n) * 4);
}

void SetFloats(MeshData* m, uint32_t v, int offset, const float* in, int n) {
    std::memcpy(&m->vertices[size_t(v) * m->stride + size_t(offset)], in, size_t(n) * 4);
}

// The other functions index vertices and attributes without checks of their own, so this has to
// pass first. It wants whole triangles, indices below the vertex count and exactly one attribute
// per face; a mesh with no faces passes.
bool IndicesValid(const MeshData& m) {
    uint32_t count = m.VertexCount();
    for (uint32_t i : m.indices) {
        if (i >= count) return false;
    }
    return m.indices.size() % 3 == 0 && m.attributes.size() == m.indices.size() / 3;
}

// ---------------------------------------------------------------------------------------
// Vertex-cache ordering: Tom Forsyth's linear-speed greedy method. Each vertex scores by
// its place in a simulated LRU cache and by how few faces still need it; the next face is
// the best-scoring one among the faces of cached vertices.

constexpr int kCacheSize = 32;

// A vertex with no faces left gets -1, but no waiting face refers to it, so that value reaches no
// face score. Example: cache position 3 with 4 faces left gives 1.0 + 2/sqrt(4) = 2.0; outside the
// cache the same vertex scores 1.0.
float VertexScore(int cachePosition, uint32_t remaining) {
    if (remaining == 0) return -1.0f;
    float score = 0.0f;
    if (cachePosition >= 0) {
        if (cachePosition < 3) {
            // The front three places normally hold the corners of the face just added. They score
            // alike, and below place 3, so the order of corners inside a face has no influence.
            score = 0.75f;
        } else {
            // Falls from 1 at place 3 to about 0.006 at place 31, the last one in the cache.
            float s = 1.0f - float(cachePosition - 3) / float(kCacheSize - 3);
            score = std::pow(s, 1.5f);
        }
    }
    // Favours vertices that are nearly used up (2.0 for one face left, 1.0 for four), so that
    // single faces are not left behind to be fetched again later.
    return score + 2.0f / std::sqrt(float(remaining));
}

// Orders `count` faces given by local vertex ids (< vertexCount).
std::vector<uint32_t> CacheOrder(const std::vector<uint32_t>& idx, uint32_t count, uint32_t vertexCount) {
    // Builds face lists per vertex, then repeatedly takes the best face, updates the simulated
    // cache and rescores only the vertices that moved. The result holds positions within the given
    // faces, not mesh face ids; the caller maps them back.
    std::vector<uint32_t> order;
    order.reserve(count);
    std::vector<uint32_t> offset(size_t(vertexCount) + 1, 0);
    // A counting sort: count the uses of v in slot v + 1, then sum up, so the faces of v lie in
    // faces[offset[v]] up to offset[v + 1]. Indices 0 1 2, 0 2 3 give the offsets 0, 2, 3, 5, 6.
    for (uint32_t i : idx) ++offset[i + 1];
    for (uint32_t v = 0; v < vertexCount; ++v) offset[v + 1] += offset[v];
    std::vector<uint32_t> remaining(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v) remaining[v] = offset[v + 1] - offset[v];
    std::vector<uint32_t> faces(idx.size());
    {
        std::vector<uint32_t> fill(offset.begin(), offset.end() - 1);
        for (uint32_t f = 0; f < count; ++f) {
            // A face that names a vertex twice is listed twice for it, which matches both the
            // count in remaining and the vertex's double share in the face score.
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
    // Full scan for the starting face; later choices look only at faces around cached vertices.
    for (uint32_t f = 0; f < count; ++f) {
        if (fScore[f] > bestScore) {
            bestScore = fScore[f];
            best = f;
        }
    }
    for (uint32_t n = 0; n < count; ++n) {
        // No cached vertex has a face left, as when a separate part of the mesh is finished. The
        // lowest waiting face is taken instead; the cursor only moves forward, so all these
        // searches together cost one pass over the faces.
        if (best < 0) {
            while (cursor < count && added[cursor]) ++cursor;
            best = cursor;
        }
        uint32_t f = static_cast<uint32_t>(best);
        added[f] = true;
        order.push_back(f);
        const uint32_t* tri = &idx[size_t(f) * 3];
        // The first remaining[v] entries of a vertex's list are its waiting faces. The added face
        // is overwritten by the last of them before the count drops, which keeps that true without
        // shifting the list. One entry goes per corner, so a repeated vertex loses both of its
        // entries.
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
        // The new cache order: this face's corners first without repeats, then the old entries in
        // their old order. It can briefly exceed the cache size by three.
        std::vector<uint32_t> next;
        next.reserve(kCacheSize + 3);
        for (int k = 0; k < 3; ++k) {
            if (std::find(next.begin(), next.end(), tri[k]) == next.end()) next.push_back(tri[k]);
        }
        for (uint32_t v : cache) {
            if (std::find(next.begin(), next.end(), v) == next.end()) next.push_back(v);
        }
        // Must run before the list is cut to the cache size: vertices pushed out need position -1
        // and their lower score, or their faces would keep counting them as cached.
        for (size_t i = 0; i < next.size(); ++i) {
            uint32_t v = next[i];
            cachePos[v] = i < size_t(kCacheSize) ? static_cast<int>(i) : -1;
            float s = VertexScore(cachePos[v], remaining[v]);
            float delta = s - vScore[v];
            vScore[v] = s;
            // Adding the change keeps each waiting face's score equal to the sum of its corners,
            // up to rounding, without visiting its other vertices.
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

// Elements are laid out in the fixed order of the Direct3D format: position, normal, point size,
// diffuse, specular, texture coordinates. XYZ with a normal and one 2-float texture set gives the
// offsets 0, 12, 24 and a stride of 32. Users of the layout read a negative offset as "element
// absent". On false the layout must not be used, as it may be partly filled.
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
    // The count field can hold values above 8, the number of texture sets the format allows, so
    // this check has to come before the loop fills the arrays.
    if (tex > 8) return false;
    layout->texCount = tex;
    for (int i = 0; i < tex; ++i) {
        // Two bits per texture set, from bit 16 up, select the size. Zero means 2 floats, which is
        // why a format that sets no size bits has ordinary 2D coordinates.
        static const int kSizes[4] = {2, 3, 4, 1};
        int n = kSizes[(fvf >> (16 + 2 * i)) & 3];
        layout->tex[i] = offset;
        layout->texFloats[i] = n;
        offset += n * 4;
    }
    layout->stride = static_cast<uint32_t>(offset);
    return true;
}

// Entry f * 3 + e names the face across edge e of face f, where edge e runs from corner e to the
// next one. Edges are compared through representative vertices, so faces that duplicate a vertex
// along a seam still count as neighbours.
void ComputeAdjacency(const MeshData& mesh, const uint32_t* pointReps, std::vector<uint32_t>* adjacency) {
    uint32_t faces = mesh.FaceCount();
    uint32_t vertexCount = mesh.VertexCount();
    adjacency->assign(size_t(faces) * 3, kNone);
    std::vector<uint32_t> rep(vertexCount);
    if (pointReps != nullptr) {
        // A representative outside the mesh is ignored and the vertex stands for itself.
        for (uint32_t v = 0; v < vertexCount; ++v) rep[v] = pointReps[v] < vertexCount ? pointReps[v] : v;
    } else {
        std::unordered_map<std::string, uint32_t> first;
        for (uint32_t v = 0; v < vertexCount; ++v) {
            // The 12 position bytes are the key, so only bit-identical positions are joined; there
            // is no tolerance, and 0.0 and -0.0 differ. The first vertex at a position represents
            // the rest.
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
            // Both ends coincide, so this is no real edge and its entry stays empty.
            if (a == b) continue;
            // Looks for the opposite direction among edges still waiting. Faces 0 1 2 and 2 1 3:
            // edge 1->2 waits as slot 1, then 2->1 in slot 3 finds it, giving entry 3 = face 0 and
            // entry 1 = face 1.
            auto it = open.find((uint64_t(b) << 32) | a);
            bool paired = false;
            if (it != open.end()) {
                for (size_t k = 0; k < it->second.size(); ++k) {
                    uint32_t slot = it->second[k];
                    // A face whose corners partly coincide can contain both directions of one
                    // edge; it must not become its own neighbour.
                    if (slot / 3 == f) continue;
                    (*adjacency)[f * 3 + e] = slot / 3;
                    (*adjacency)[slot] = f;
                    // A paired edge stops waiting, so where three or more faces meet at one edge
                    // they pair off two by two in face order and a leftover one has no neighbour.
                    it->second.erase(it->second.begin() + static_cast<std::ptrdiff_t>(k));
                    paired = true;
                    break;
                }
            }
            if (!paired) open[(uint64_t(a) << 32) | b].push_back(f * 3 + e);
        }
    }
}

namespace {

// The calls OptimizeInplace refuses: unknown flags, two face orders at once, indices or
// attributes that do not fit the mesh, adjacency naming a face it does not have.
bool OptimizeCallValid(const MeshData& mesh, uint32_t flags, const uint32_t* adjacencyIn) {
    const uint32_t known = D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE |
                           D3DXMESHOPT_STRIPREORDER | D3DXMESHOPT_IGNOREVERTS | D3DXMESHOPT_SHAREVB;
    if ((flags & ~known) != 0) return false;
    if ((flags & D3DXMESHOPT_VERTEXCACHE) && (flags & D3DXMESHOPT_STRIPREORDER)) return false;
    if (!IndicesValid(mesh)) return false;
    const uint32_t faces = mesh.FaceCount();
    // These entries later index a table with one slot per face, so anything but the "no neighbour"
    // mark has to be in range.
    if (adjacencyIn != nullptr) {
        for (size_t i = 0; i < size_t(faces) * 3; ++i) {
            if (adjacencyIn[i] != kNone && adjacencyIn[i] >= faces) return false;
        }
    }
    return true;
}

// Reorders each run of one attribute in `order` (old face ids) for the vertex cache.
void CacheOrderRuns(const MeshData& mesh, std::vector<uint32_t>* order) {
    // Runs are cut where the attribute changes and are never mixed, so faces stay in their
    // attribute's stretch and the ranges built later remain valid. Without a preceding sort, one
    // attribute may have several runs, each ordered separately.
    std::vector<uint32_t> local(mesh.VertexCount(), kNone);
    size_t start = 0;
    while (start < order->size()) {
        size_t end = start;
        uint32_t attribute = mesh.attributes[(*order)[start]];
        while (end < order->size() && mesh.attributes[(*order)[end]] == attribute) ++end;
        // The run's faces on vertex ids of their own, in order of first use.
        std::vector<uint32_t> used;
        std::vector<uint32_t> idx;
        idx.reserve((end - start) * 3);
        for (size_t i = start; i < end; ++i) {
            for (int k = 0; k < 3; ++k) {
                uint32_t v = mesh.indices[size_t((*order)[i]) * 3 + size_t(k)];
                if (local[v] == kNone) {
                    local[v] = static_cast<uint32_t>(used.size());
                    used.push_back(v);
                }
                idx.push_back(local[v]);
            }
        }
        std::vector<uint32_t> runOrder =
            CacheOrder(idx, static_cast<uint32_t>(end - start), static_cast<uint32_t>(used.size()));
        // A copy is needed because the order is overwritten while it is being read.
        std::vector<uint32_t> run(order->begin() + static_cast<std::ptrdiff_t>(start),
                                  order->begin() + static_cast<std::ptrdiff_t>(end));
        for (size_t i = 0; i < runOrder.size(); ++i) (*order)[start + i] = run[runOrder[i]];
        // Clears just the entries this run set, so many small runs don't each cost a pass over the
        // whole mesh.
        for (uint32_t v : used) local[v] = kNone;
        start = end;
    }
}

// The faces to keep, in their new order (new face -> old face).
std::vector<uint32_t> OptimizedFaceOrder(const MeshData& mesh, uint32_t flags) {
    const uint32_t faces = mesh.FaceCount();
    std::vector<uint32_t> order;
    order.reserve(faces);
    for (uint32_t f = 0; f < faces; ++f) {
        const uint32_t* t = &mesh.indices[size_t(f) * 3];
        // COMPACT drops faces that repeat a vertex index. Different vertices at the same position
        // don't count as repeated.
        if ((flags & D3DXMESHOPT_COMPACT) && (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])) continue;
        order.push_back(f);
    }
    if (flags & D3DXMESHOPT_ATTRSORT) {
        // Must come before the cache ordering, which works on runs of equal attributes. Being
        // stable, it keeps the old order among faces of one attribute.
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return mesh.attributes[a] < mesh.attributes[b]; });
    }
    if (flags & (D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER)) CacheOrderRuns(mesh, &order);
    return order;
}

// Vertices in order of first use by the faces in `order`; without COMPACT the unused
// ones follow. Fills both directions of the map.
void OptimizedVertexOrder(const MeshData& mesh, uint32_t flags, const std::vector<uint32_t>& order,
                          std::vector<uint32_t>* newOfOld, std::vector<uint32_t>* oldOfNew) {
    const uint32_t vertexCount = mesh.VertexCount();
    newOfOld->assign(vertexCount, kNone);
    oldOfNew->clear();
    // Sorting by attribute alone leaves the vertices in place, and IGNOREVERTS does so whatever
    // else is asked, even with COMPACT.
    bool reorderVertices = (flags & D3DXMESHOPT_IGNOREVERTS) == 0 &&
                           (flags & (D3DXMESHOPT_COMPACT | D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER));
    if (!reorderVertices) {
        for (uint32_t v = 0; v < vertexCount; ++v) {
            (*newOfOld)[v] = v;
            oldOfNew->push_back(v);
        }
        return;
    }
    auto take = [&](uint32_t v) {
        if ((*newOfOld)[v] != kNone) return;
        (*newOfOld)[v] = static_cast<uint32_t>(oldOfNew->size());
        oldOfNew->push_back(v);
    };
    // Faces using vertices 5 2 7 and then 7 2 9 give the new order 5, 2, 7, 9, so vertex 5 becomes
    // 0 and vertex 9 becomes 3.
    for (uint32_t f : order) {
        for (int k = 0; k < 3; ++k) take(mesh.indices[size_t(f) * 3 + size_t(k)]);
    }
    // With COMPACT, unused vertices keep the "not assigned" mark and are dropped. No kept face
    // refers to them, so the mark can't end up in an index.
    if (!(flags & D3DXMESHOPT_COMPACT)) {
        for (uint32_t v = 0; v < vertexCount; ++v) take(v);
    }
}

// One range a run of faces with one attribute, with the span of vertices they use.
std::vector<D3DXATTRIBUTERANGE> AttributeRanges(const MeshData& mesh) {
    std::vector<D3DXATTRIBUTERANGE> table;
    const size_t faces = mesh.attributes.size();
    size_t start = 0;
    while (start < faces) {
        size_t end = start;
        uint32_t attribute = mesh.attributes[start];
        uint32_t lo = kNone, hi = 0;
        while (end < faces && mesh.attributes[end] == attribute) {
            for (int k = 0; k < 3; ++k) {
                lo = std::min(lo, mesh.indices[end * 3 + size_t(k)]);
                hi = std::max(hi, mesh.indices[end * 3 + size_t(k)]);
            }
            ++end;
        }
        // Each run has at least one face, so lo and hi are set by now. Vertices 4 to 9 give start
        // 4 and count 6; the span may include vertices the run does not use.
        table.push_back(D3DXATTRIBUTERANGE{attribute, static_cast<DWORD>(start), static_cast<DWORD>(end - start),
                                           lo, hi - lo + 1});
        start = end;
    }
    return table;
}

// `mesh` with its faces in `order` and its vertices in `oldOfNew`, indices renumbered.
MeshData RemappedMesh(const MeshData& mesh, const std::vector<uint32_t>& order,
                      const std::vector<uint32_t>& newOfOld, const std::vector<uint32_t>& oldOfNew) {
    // The attribute table is not carried over, since its ranges describe the old face and vertex
    // order.
    MeshData out;
    out.fvf = mesh.fvf;
    out.stride = mesh.stride;
    out.index32 = mesh.index32;
    out.materials = mesh.materials;
    out.vertices.resize(oldOfNew.size() * mesh.stride);
    for (size_t v = 0; v < oldOfNew.size(); ++v) {
        std::memcpy(&out.vertices[v * mesh.stride], &mesh.vertices[size_t(oldOfNew[v]) * mesh.stride], mesh.stride);
    }
    out.indices.reserve(order.size() * 3);
    out.attributes.reserve(order.size());
    for (uint32_t f : order) {
        for (int k = 0; k < 3; ++k) out.indices.push_back(newOfOld[mesh.indices[size_t(f) * 3 + size_t(k)]]);
        out.attributes.push_back(mesh.attributes[f]);
    }
    return out;
}

// The given adjacency (of the `oldFaces` faces before reordering) carried over to the
// faces in `order`, or, without one, the adjacency of `optimized` computed anew.
void OptimizedAdjacency(const MeshData& optimized, uint32_t oldFaces, const std::vector<uint32_t>& order,
                        const uint32_t* adjacencyIn, std::vector<uint32_t>* adjacencyOut) {
    adjacencyOut->assign(order.size() * 3, kNone);
    if (adjacencyIn == nullptr) {
        ComputeAdjacency(optimized, nullptr, adjacencyOut);
        return;
    }
    std::vector<uint32_t> newFaceOfOld(oldFaces, kNone);
    // Faces that were dropped keep the "none" mark, so a neighbour that is gone turns into "no
    // neighbour". With order 2, 0 the old faces 0, 1, 2 map to 1, none, 0.
    for (uint32_t i = 0; i < order.size(); ++i) newFaceOfOld[order[i]] = i;
    for (size_t i = 0; i < order.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            uint32_t g = adjacencyIn[size_t(order[i]) * 3 + size_t(k)];
            (*adjacencyOut)[i * 3 + size_t(k)] = g == kNone ? kNone : newFaceOfOld[g];
        }
    }
}

}  // namespace

// Both remaps list old ids by new position. adjacencyIn needs three entries per old face and must
// not point into *adjacencyOut, which is reset before the input is read.
HRESULT OptimizeMesh(MeshData* mesh, uint32_t flags, const uint32_t* adjacencyIn,
                     std::vector<uint32_t>* adjacencyOut, std::vector<uint32_t>* faceRemap,
                     std::vector<uint32_t>* vertexRemap) {
    if (!OptimizeCallValid(*mesh, flags, adjacencyIn)) return D3DERR_INVALIDCALL;
    std::vector<uint32_t> order = OptimizedFaceOrder(*mesh, flags);
    std::vector<uint32_t> newOfOld, oldOfNew;
    OptimizedVertexOrder(*mesh, flags, order, &newOfOld, &oldOfNew);
    MeshData out = RemappedMesh(*mesh, order, newOfOld, oldOfNew);
    if (flags & (D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER)) {
        // Ranges are taken from the new mesh because their vertex spans use the new numbering.
        // With none of these flags the mesh ends up without a table.
        out.attributeTable = AttributeRanges(out);
    }
    // Has to happen before the mesh is replaced, as it needs the old face count.
    if (adjacencyOut != nullptr) OptimizedAdjacency(out, mesh->FaceCount(), order, adjacencyIn, adjacencyOut);
    if (faceRemap != nullptr) *faceRemap = order;
    if (vertexRemap != nullptr) *vertexRemap = oldOfNew;
    *mesh = std::move(out);
    return S_OK;
}

HRESULT CloneMeshFvf(const MeshData& source, uint32_t fvf, bool index32, MeshData* clone) {
    FvfLayout from, to;
    // The stored stride must match the format, or the offsets worked out here would point into the
    // wrong vertex.
    if (!DescribeFvf(source.fvf, &from) || from.stride != source.stride || !DescribeFvf(fvf, &to)) {
        return D3DERR_INVALIDCALL;
    }
    if (!IndicesValid(source)) return D3DERR_INVALIDCALL;
    uint32_t count = source.VertexCount();
    // With 16-bit indices, 65535 vertices are the most allowed, so the highest index is 65534 and
    // 0xFFFF stays unused.
    if (!index32 && count > 0xFFFFu) return D3DXERR_INVALIDMESH;
    MeshData out;
    out.fvf = fvf;
    out.stride = to.stride;
    out.index32 = index32;
    // Zero is the default for whatever the source can't supply, such as a normal, extra blend
    // weights or a third texture coordinate.
    out.vertices.assign(size_t(count) * to.stride, 0);
    const uint32_t white = 0xFFFFFFFFu;
    for (uint32_t v = 0; v < count; ++v) {
        const uint8_t* s = &source.vertices[size_t(v) * from.stride];
        uint8_t* d = &out.vertices[size_t(v) * to.stride];
        // xyz always; RHW and blend weights only as far as both formats have them.
        int posFloats = std::min(from.positionFloats, to.positionFloats);
        // RHW and the first blend weight share the same place after xyz but mean different things.
        // XYZRHW to XYZB1 therefore copies 3 floats although both formats have 4, while XYZB2 to
        // XYZB4 copies 5.
        bool sameKind = ((source.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW) ==
                        ((fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW);
        std::memcpy(d, s, size_t(sameKind ? posFloats : 3) * 4);
        if (to.normal >= 0 && from.normal >= 0) std::memcpy(d + to.normal, s + from.normal, 12);
        if (to.pointSize >= 0 && from.pointSize >= 0) std::memcpy(d + to.pointSize, s + from.pointSize, 4);
        // Missing colours become opaque white rather than zero.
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
    // Still valid for the clone, because faces and vertices keep their order.
    out.attributeTable = source.attributeTable;
    *clone = std::move(out);
    return S_OK;
}

// Sums face normals per group of joined vertices, then normalises. Without adjacency, faces smooth
// together only through shared vertex indices; with it, vertices duplicated along a shared edge
// are joined too. Transformed (RHW) positions are refused.
HRESULT ComputeNormals(MeshData* mesh, const uint32_t* adjacency) {
    FvfLayout layout;
    if (!DescribeFvf(mesh->fvf, &layout) || layout.stride != mesh->stride || layout.normal < 0 ||
        (mesh->fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW) {
        return D3DERR_INVALIDCALL;
    }
    if (!IndicesValid(*mesh)) return D3DERR_INVALIDCALL;
    const uint32_t count = mesh->VertexCount();
    const uint32_t faces = mesh->FaceCount();
    // A union-find forest: each vertex starts as its own group, and the root found by following
    // parents identifies the group. Lookups shorten the path as they go.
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
                // Also skips the "no neighbour" mark, which is larger than any face number.
                if (g >= faces) continue;
                for (uint32_t end = 0; end < 2; ++end) {
                    uint32_t a = mesh->indices[f * 3 + (e + end) % 3];
                    for (uint32_t k = 0; k < 3; ++k) {
                        uint32_t b = mesh->indices[g * 3 + k];
                        // Joins just the two ends of the shared edge. Vertices that meet at a
                        // point without such a link keep separate normals, so a hard edge survives
                        // if the adjacency leaves it out.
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
        // Vertices without faces, or whose face normals cancel out, get a zero normal instead of a
        // division by zero.
        if (len > 0.0f) {
            for (int j = 0; j < 3; ++j) n[j] = s[j] / len;
        }
        SetFloats(mesh, v, layout.normal, n, 3);
    }
    return S_OK;
}

// The first vertex sets both corners, so the caller need not initialise them. They are left
// untouched when it returns false, for an empty mesh or a stride too small for a position.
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
