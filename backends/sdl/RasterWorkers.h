#pragma once
#include <SDL2/SDL_pixels.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backends/sdl/RasterJob.h"

namespace sdl {

// A fixed number of threads that run raster jobs beside the main thread. RunAll hands out a batch and
// takes jobs itself until none is left, then waits for the workers' last ones, so no job outlives the
// call. Between batches the workers write fresh rasters to the disk cache (encoding a PNG and syncing
// it to disk would otherwise hold up the frame that needs the picture). The threads start with the first
// batch of two jobs or the first write, and stop and join when this goes: a write under way is finished,
// those not begun are dropped (the cache only costs a raster on the next start).
class RasterWorkers {
public:
    RasterWorkers(int threads, const RasterDiskCache& disk);
    ~RasterWorkers();
    RasterWorkers(const RasterWorkers&) = delete;
    RasterWorkers& operator=(const RasterWorkers&) = delete;

    // `prepare`, when given, is called on the caller's thread for each job in order before the job is
    // handed out (to give it its place), while the workers already run the jobs prepared before it.
    void RunAll(std::span<RasterJob> jobs, const std::function<void(RasterJob&)>& prepare = {});
    // Hands one job to the workers now, ahead of the next RunAll, which also waits for it; the job
    // stays where it is until then.
    void Start(RasterJob& job);
    // Keeps fresh pixels in the disk cache, on a worker, the largest waiting first; takes the surface and
    // frees it once encoded. A surface over pixels of another's (a texture's), given with that `holder`,
    // reads them until then: Reading(holder) says whether it still may.
    void Write(std::string_view file, uint64_t key, SDL_Surface* pixels, const void* holder = nullptr);
    bool Reading(const void* holder);
    // Why a write failed, the first time one did since the last call; empty otherwise.
    std::string TakeWriteProblem();

private:
    struct Pending {
        std::string file;
        uint64_t key;
        SDL_Surface* pixels;
        const void* holder;
    };
    void StartThreads();
    void Work();
    // The next job of the batch, or null when all those prepared are handed out; called with mutex_ held.
    RasterJob* Take();

    int threads_;
    const RasterDiskCache& disk_;
    std::array<SDL_PixelFormat*, 2> formats_{};
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable jobsReady_, batchDone_;
    std::span<RasterJob> batch_;
    std::deque<RasterJob*> early_;
    size_t next_ = 0, ready_ = 0, running_ = 0;
    std::deque<Pending> writes_;
    std::vector<const void*> encoding_; // the holders of the pixels being encoded now
    std::string writeProblem_;
    bool stopping_ = false;
};

} // namespace sdl
