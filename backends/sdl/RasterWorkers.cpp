#include "backends/sdl/RasterWorkers.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace sdl {

RasterWorkers::RasterWorkers(int threads, const RasterDiskCache& disk) : threads_(threads), disk_(disk) {
    // The formats of the rasteriser's surfaces and of the pictures' pixels (the decoder's too) stay made
    // while the workers run. Else SDL makes and frees a format as surfaces come and go on any thread,
    // behind a lock of its own that a thread checker cannot see, and each of its runs reports races.
    formats_ = {SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32), SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888)};
}

RasterWorkers::~RasterWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    jobsReady_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
    for (Pending& pending : writes_)
        SDL_FreeSurface(pending.pixels);
    for (SDL_PixelFormat* format : formats_)
        SDL_FreeFormat(format);
}

void RasterWorkers::StartThreads() {
    if (workers_.empty())
        for (int i = 0; i < threads_; ++i)
            workers_.emplace_back([this] { Work(); });
}

void RasterWorkers::Write(std::string_view file, uint64_t key, SDL_Surface* pixels, const void* holder) {
    StartThreads();
    {
        // The largest first: each raster is freed once written, so fewer pixels wait at once.
        const auto area = [](const SDL_Surface* s) { return int64_t{s->w} * s->h; };
        std::lock_guard lock(mutex_);
        const auto smaller = std::find_if(writes_.begin(), writes_.end(),
                                          [&](const Pending& p) { return area(p.pixels) < area(pixels); });
        writes_.insert(smaller, {std::string(file), key, pixels, holder});
    }
    jobsReady_.notify_one();
}

bool RasterWorkers::Reading(const void* holder) {
    std::lock_guard lock(mutex_);
    return std::find(encoding_.begin(), encoding_.end(), holder) != encoding_.end() ||
           std::any_of(writes_.begin(), writes_.end(), [&](const Pending& p) { return p.holder == holder; });
}

std::string RasterWorkers::TakeWriteProblem() {
    std::lock_guard lock(mutex_);
    return std::exchange(writeProblem_, {});
}

RasterJob* RasterWorkers::Take() {
    RasterJob* job = nullptr;
    if (next_ < ready_) {
        job = &batch_[next_++];
    } else if (!early_.empty()) {
        job = early_.front();
        early_.pop_front();
    } else {
        return nullptr;
    }
    ++running_;
    return job;
}

void RasterWorkers::Start(RasterJob& job) {
    StartThreads();
    {
        std::lock_guard lock(mutex_);
        early_.push_back(&job);
    }
    jobsReady_.notify_one();
}

void RasterWorkers::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // While a batch is being prepared its next job is awaited, not a write begun.
        jobsReady_.wait(lock, [&] {
            return stopping_ || next_ < ready_ || !early_.empty() ||
                   (!writes_.empty() && next_ >= batch_.size());
        });
        if (stopping_)
            return;
        // A batch holds up a frame: its jobs go first.
        if (RasterJob* job = Take()) {
            lock.unlock();
            RunRasterJob(*job, disk_);
            lock.lock();
            if (--running_ == 0 && next_ >= batch_.size() && early_.empty())
                batchDone_.notify_all();
            continue;
        }
        Pending pending = writes_.front();
        writes_.pop_front();
        encoding_.push_back(pending.holder);
        lock.unlock();
        const int width = pending.pixels->w, height = pending.pixels->h;
        const EncodedPng png = EncodePng(*pending.pixels);
        SDL_FreeSurface(pending.pixels);
        lock.lock();
        encoding_.erase(std::find(encoding_.begin(), encoding_.end(), pending.holder));
        lock.unlock();
        // The pixels are free to go while the file is written and synced.
        std::string problem = disk_.WriteEncoded(pending.file, pending.key, width, height, png);
        lock.lock();
        if (!problem.empty() && writeProblem_.empty())
            writeProblem_ = std::move(problem);
    }
}

void RasterWorkers::RunAll(std::span<RasterJob> jobs, const std::function<void(RasterJob&)>& prepare) {
    if (jobs.size() > 1)
        StartThreads();
    std::unique_lock lock(mutex_);
    batch_ = jobs;
    next_ = 0;
    ready_ = prepare ? 0 : jobs.size();
    if (!workers_.empty())
        jobsReady_.notify_all();
    if (prepare)
        for (RasterJob& job : jobs) {
            lock.unlock();
            prepare(job);
            lock.lock();
            ++ready_;
            jobsReady_.notify_one();
        }
    while (RasterJob* job = Take()) {
        lock.unlock();
        RunRasterJob(*job, disk_);
        lock.lock();
        --running_;
    }
    batchDone_.wait(lock, [&] { return running_ == 0; });
    batch_ = {};
    next_ = ready_ = 0;
}

} // namespace sdl
