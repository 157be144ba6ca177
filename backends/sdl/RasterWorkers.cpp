#include "backends/sdl/RasterWorkers.h"

namespace sdl {

RasterWorkers::~RasterWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    jobsReady_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

RasterJob* RasterWorkers::Take() {
    if (next_ >= batch_.size())
        return nullptr;
    ++running_;
    return &batch_[next_++];
}

void RasterWorkers::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        jobsReady_.wait(lock, [&] { return stopping_ || next_ < batch_.size(); });
        if (stopping_)
            return;
        RasterJob* job = Take();
        lock.unlock();
        RunRasterJob(*job, disk_);
        lock.lock();
        if (--running_ == 0 && next_ >= batch_.size())
            batchDone_.notify_all();
    }
}

void RasterWorkers::RunAll(std::span<RasterJob> jobs) {
    if (jobs.size() > 1 && workers_.empty())
        for (int i = 0; i < threads_; ++i)
            workers_.emplace_back([this] { Work(); });
    std::unique_lock lock(mutex_);
    batch_ = jobs;
    next_ = 0;
    if (!workers_.empty())
        jobsReady_.notify_all();
    while (RasterJob* job = Take()) {
        lock.unlock();
        RunRasterJob(*job, disk_);
        lock.lock();
        --running_;
    }
    batchDone_.wait(lock, [&] { return running_ == 0; });
    batch_ = {};
    next_ = 0;
}

} // namespace sdl
