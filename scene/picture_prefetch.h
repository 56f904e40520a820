// Decoding the scene's pictures ahead, on worker threads, while the program waits for
// Direct3D and its device: the decoded picture is what the texture loader would decode
// itself (gfx::DecodeJpeg of the same bytes), so the textures come out the same.
//
// The decoder keeps no state between pictures: stb_image's one global, its failure
// reason, is thread-local in C++, and its other settings (flipping, unpremultiplying)
// are never changed here.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "graphics/image.h"

class PicturePrefetch {
public:
    // One picture to decode: its resource id, its bytes (which must outlive the
    // prefetch, as a module's resources do), how many loads will take it, and the
    // edge of the cube-map face made from it (0: none), whose full mip chain is then
    // made too, as D3DX fills a 32-bit cube from the picture (gfx::MipChain with
    // the default filters).
    struct Source {
        int id;
        const void* data;
        size_t size;
        int uses;
        uint32_t cubeEdge;
    };

    PicturePrefetch() = default;
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;
    // Waits for the workers.
    ~PicturePrefetch();

    // Decodes the sources, in list order, on `workers` threads (at least one). Only
    // the first call starts anything; a failure to start a thread leaves the pictures
    // still to be decoded to the callers of Take.
    void Start(std::vector<Source> sources, unsigned workers);

    // The picture of `id`, waiting for its worker if need be. False when `id` is not
    // prefetched, its uses are all taken, or it could not be decoded: the caller
    // then decodes it itself, as it would without a prefetch. The last use moves the
    // picture out; earlier ones copy it. `cubeLevels`, when given, receives the cube
    // face's levels (empty when the source asked for none or they could not be made).
    bool Take(int id, gfx::Image* image, std::vector<gfx::Image>* cubeLevels = nullptr);

    // Lets go of every picture not yet taken (after waiting for the workers).
    void Drop();

private:
    struct Entry {
        Source source;
        gfx::Image image;
        std::vector<gfx::Image> cubeLevels;
        bool done = false;
        bool decoded = false;
    };
    void Work();
    void Join();

    std::mutex mutex;
    std::condition_variable finished;
    std::vector<Entry> entries;
    size_t next = 0;  // the first entry no worker has taken
    std::vector<std::thread> threads;
    unsigned workerCount = 0;
    bool started = false;
};
