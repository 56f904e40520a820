/*
 * Decodes JPEG pictures on several threads and hands each out by id, as often as its use count
 * allows. Start fills the list and launches the workers, which claim entries in order under the
 * mutex, decode unlocked, then publish under the mutex again. Take waits for its own entry only,
 * so early pictures can be used while later ones are still being decoded.
 */
#include "scene/picture_prefetch.h"

#include <exception>
#include <string>
#include <utility>

PicturePrefetch::~PicturePrefetch() { Join(); }

void PicturePrefetch::Start(std::vector<Source> sources, unsigned workers) {
    std::lock_guard<std::mutex> lock(mutex);
    if (started) return;
    started = true;
    for (const Source& source : sources) entries.push_back(Entry{source, {}, {}, false, false});
    if (workers == 0) workers = 1;
    // Five workers for three pictures become three; an empty list starts none.
    if (workers > entries.size()) workers = static_cast<unsigned>(entries.size());
    for (unsigned i = 0; i < workers; ++i) {
        try {
            threads.emplace_back([this] { Work(); });
            ++workerCount;
        } catch (const std::exception&) {
            break;  // what no worker decodes, Take leaves to its caller
        }
    }
}

void PicturePrefetch::Work() {
    for (;;) {
        Entry* entry;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (next >= entries.size()) return;
            // The pointer stays valid after unlocking because the list no longer grows once Start
            // has filled it.
            entry = &entries[next++];
        }
        // The decoding itself runs unlocked: each worker writes only its own entry.
        gfx::Image image;
        std::vector<gfx::Image> cubeLevels;
        bool decoded = false;
        try {
            std::string error;
            decoded = gfx::DecodeJpeg(entry->source.data, entry->source.size, &image, &error);
            const uint32_t edge = entry->source.cubeEdge;
            // A failed mip chain costs only the levels; the picture still counts as decoded.
            if (decoded && edge != 0 &&
                !gfx::MipChain(image, edge, edge, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, D3DX_FILTER_BOX,
                               &cubeLevels))
                cubeLevels.clear();
        } catch (const std::exception&) {
            decoded = false;  // no memory for it: the caller's own decoding may still succeed later
            cubeLevels.clear();
        }
        std::lock_guard<std::mutex> lock(mutex);
        entry->image = std::move(image);
        entry->cubeLevels = std::move(cubeLevels);
        entry->decoded = decoded;
        // Set after a failed decoding too, or Take would wait for this entry forever.
        entry->done = true;
        finished.notify_all();
    }
}

bool PicturePrefetch::Take(int id, gfx::Image* image, std::vector<gfx::Image>* cubeLevels) {
    std::unique_lock<std::mutex> lock(mutex);
    for (Entry& entry : entries) {
        // Skipping a used-up entry lets a later one with the same id serve.
        if (entry.source.id != id || entry.source.uses <= 0) continue;
        // Without a worker nothing will ever be decoded here.
        if (workerCount == 0) return false;
        // Waiting releases the mutex, which the workers need to publish.
        finished.wait(lock, [&] { return entry.done; });
        if (!entry.decoded) return false;
        if (--entry.source.uses == 0) {
            *image = std::move(entry.image);
            entry.image = gfx::Image();
            if (cubeLevels) *cubeLevels = std::move(entry.cubeLevels);
            entry.cubeLevels.clear();
        } else {
            *image = entry.image;
            if (cubeLevels) *cubeLevels = entry.cubeLevels;
        }
        return true;
    }
    return false;
}

void PicturePrefetch::Drop() {
    // Joins before locking: a worker needs the mutex to finish, so joining with it held would
    // deadlock.
    Join();
    std::lock_guard<std::mutex> lock(mutex);
    for (Entry& entry : entries) {
        entry.image = gfx::Image();
        entry.cubeLevels.clear();
        entry.source.uses = 0;
    }
}

void PicturePrefetch::Join() {
    for (std::thread& thread : threads)
        if (thread.joinable()) thread.join();
    threads.clear();
}
