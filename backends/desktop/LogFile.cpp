/*
 * Appends log lines to a file and starts a new one, keeping the old as ".1", at construction and
 * when the size limit would be passed. Once opening fails, writes do nothing.
 */
#include "backends/desktop/LogFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include "backends/desktop/HomeFolder.h"

namespace desktop {

namespace fs = std::filesystem;

fs::path DefaultStateFolder() {
    return XdgFolder("XDG_STATE_HOME", fs::path(".local") / "state");
}

LogFile::LogFile(fs::path folder) : path_(std::move(folder) / FileName) {
    Begin();
}

LogFile::~LogFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

void LogFile::Begin() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    bytes_ = 0;
    std::error_code ec;
    // The error is ignored because a first run has no file to move.
    fs::rename(path_, fs::path(path_).concat(".1"), ec);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (fd_ < 0)
        problem_ = std::string("cannot keep the log in ") + path_.string() + ": " + std::strerror(errno);
}

void LogFile::Write(std::string_view line) {
    if (fd_ < 0)
        return;
    const auto size = static_cast<long long>(line.size()) + 1;
    // An empty file is not rotated, so a line longer than MaxBytes is still written.
    if (bytes_ > 0 && bytes_ + size > MaxBytes)
        Begin();
    if (fd_ < 0)
        return;
    char newline = '\n';
    iovec parts[] = {{const_cast<char*>(line.data()), line.size()}, {&newline, 1}};
    if (::writev(fd_, parts, 2) > 0)
        bytes_ += size;
}

} // namespace desktop
