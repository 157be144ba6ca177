#pragma once
// An flock on a lock file, held while the object lives: it marks which running game may write a file
// that several games could share. The kernel drops it when the process ends, however it ends.
#include <filesystem>
#include <string>

namespace desktop {

class FileLock {
public:
    enum class Mode { Wait, DontWait };
    enum class State { Held, Busy, Failed };

    // Creates the lock file when missing. With DontWait a lock held elsewhere gives Busy at once.
    FileLock(const std::filesystem::path& lockFile, Mode mode);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State GetState() const { return state_; }
    bool Held() const { return state_ == State::Held; }
    // Why the lock is not held, naming the lock file; empty when it is.
    const std::string& Problem() const { return problem_; }

private:
    int fd_ = -1;
    State state_ = State::Failed;
    std::string problem_;
};

} // namespace desktop
