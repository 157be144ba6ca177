/*
 * Collects log lines on the thread that constructed the log. Other threads only append to a locked
 * queue, which TakeQueued later empties into the log, so it must run on the constructing thread.
 */
#include "engine/Log.h"

namespace engine {

Log::Log() : mainThread_(std::this_thread::get_id()) {}

void Log::Write(std::string line) {
    if (std::this_thread::get_id() != mainThread_) {
        std::lock_guard lock(queueMutex_);
        queued_.push_back(std::move(line));
        return;
    }
    Append(std::move(line));
}

void Log::Error(std::string_view owner, std::string_view operation, std::string_view message) {
    std::string line = "ERROR ";
    line.append(owner).append(".").append(operation).append(": ").append(message);
    Write(std::move(line));
}

void Log::TakeQueued() {
    std::vector<std::string> taken;
    {
        std::lock_guard lock(queueMutex_);
        if (queued_.empty())
            return;
        // Taken out under the lock, so the sink runs without holding it.
        taken.swap(queued_);
    }
    for (auto& line : taken)
        Append(std::move(line));
}

void Log::Append(std::string line) {
    if (sink)
        sink(line);
    // Makes room for the new line: with keep 3 and 3 lines stored, one is erased.
    if (keep != 0 && lines_.size() >= keep)
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(lines_.size() - keep + 1));
    lines_.push_back(std::move(line));
}

} // namespace engine
