#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

// The engine's log: the game's fixed diagnostic lines and the engine's own ERROR lines. It may be
// written from any thread; a line from another thread is queued and appears at the start of the next
// frame.
class Log {
public:
    Log();

    void Write(std::string line);
    void Error(std::string_view owner, std::string_view operation, std::string_view message);
    // Moves lines queued by other threads into the log (phase 1 of a frame).
    void TakeQueued();

    const std::vector<std::string>& Lines() const { return lines_; }
    // Where each line also goes as it is written (stderr, a file); may be empty.
    std::function<void(const std::string&)> sink;
    // Keep at most this many lines in memory (0: all, as the scenario runner needs).
    std::size_t keep = 0;

private:
    void Append(std::string line);
    std::thread::id mainThread_;
    std::mutex queueMutex_;
    std::vector<std::string> queued_;
    std::vector<std::string> lines_;
};

} // namespace engine
