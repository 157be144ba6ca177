#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "backends/sdl/RasterJob.h"

namespace sdl {

// A fixed number of threads that run raster jobs beside the main thread. RunAll hands out a batch and
// takes jobs itself until none is left, then waits for the workers' last ones, so no job outlives the
// call and the workers hold nothing between batches. The threads start with the first batch of two
// jobs or more, and stop and join when this goes.
class RasterWorkers {
public:
    RasterWorkers(int threads, const RasterDiskCache& disk) : threads_(threads), disk_(disk) {}
    ~RasterWorkers();
    RasterWorkers(const RasterWorkers&) = delete;
    RasterWorkers& operator=(const RasterWorkers&) = delete;

    void RunAll(std::span<RasterJob> jobs);

private:
    void Work();
    // The next job of the batch, or null when all are handed out; called with mutex_ held.
    RasterJob* Take();

    int threads_;
    const RasterDiskCache& disk_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable jobsReady_, batchDone_;
    std::span<RasterJob> batch_;
    size_t next_ = 0, running_ = 0;
    bool stopping_ = false;
};

} // namespace sdl
