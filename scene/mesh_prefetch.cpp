/*
 * Runs PrepareXMesh over a list of meshes on one worker thread and hands the results out by id. No
 * lock guards the entries: the worker has them to itself until Take, Drop or the destructor joins
 * it. The first Take therefore waits for the whole list.
 */
#include "scene/mesh_prefetch.h"

#include <exception>
#include <utility>

MeshPrefetch::~MeshPrefetch() {
    if (worker.joinable()) worker.join();
}

void MeshPrefetch::Start(std::vector<Source> sources, uint32_t fvf) {
    if (started) return;
    started = true;
    // Filled completely before the thread starts, since growing the vector later could move
    // entries under the worker.
    for (const Source& source : sources) entries.push_back(Entry{source, {}, false});
    try {
        worker = std::thread([this, fvf] {
            for (Entry& entry : entries) {
                try {
                    entry.prepared = PrepareXMesh(entry.source.data, entry.source.size, fvf, &entry.mesh);
                } catch (const std::exception&) {
                    entry.prepared = false;  // no memory for it: the caller's own load may still succeed
                    entry.mesh = PreparedMesh();
                }
            }
        });
    } catch (const std::exception&) {
        // No thread: every Take answers false.
    }
}

bool MeshPrefetch::Take(int id, PreparedMesh* mesh) {
    if (worker.joinable()) worker.join();
    for (Entry& entry : entries) {
        if (entry.source.id != id || !entry.prepared) continue;
        *mesh = std::move(entry.mesh);
        entry.mesh = PreparedMesh();
        // A further Take of this id now passes over the entry.
        entry.prepared = false;
        return true;
    }
    return false;
}

void MeshPrefetch::Drop() {
    if (worker.joinable()) worker.join();
    for (Entry& entry : entries) {
        entry.mesh = PreparedMesh();
        entry.prepared = false;
    }
}
