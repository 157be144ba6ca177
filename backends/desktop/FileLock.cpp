/*
 * Takes an exclusive flock in the constructor and releases it by closing the descriptor in the
 * destructor, so the outcome is settled once and read from the state.
 */
#include "backends/desktop/FileLock.h"

#include "backends/desktop/FileCalls.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace desktop {

FileLock::FileLock(const std::filesystem::path& lockFile, Mode mode) {
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        problem_ = "could not open " + lockFile.string() + ": " + ErrorText(errno);
        return;
    }
    const int operation = mode == Mode::Wait ? LOCK_EX : LOCK_EX | LOCK_NB;
    int rc;
    do
        rc = ::flock(fd_, operation);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        state_ = State::Held;
        return;
    }
    // Only LOCK_NB leads here; a waiting lock blocks instead.
    if (errno == EWOULDBLOCK) {
        state_ = State::Busy;
        problem_ = "another running Tessarin holds " + lockFile.string();
    } else {
        problem_ = "could not lock " + lockFile.string() + ": " + ErrorText(errno);
    }
    ::close(fd_);
    // Keeps the destructor from closing this number again, which may by then be another file's.
    fd_ = -1;
}

FileLock::~FileLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace desktop
