/*
 * Thin wrappers over write, fsync and open that retry calls a signal interrupted and leave the
 * failure's errno to the caller.
 */
#include "backends/desktop/FileCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace desktop {

std::string ErrorText(int err) {
    return std::generic_category().message(err);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // A write may take fewer bytes than asked: 4 of 10 leaves 6 for the next round.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool SyncFd(int fd) {
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

int SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // errno is read before close can change it.
    int err = SyncFd(fd) ? 0 : errno;
    ::close(fd);
    return err;
}

} // namespace desktop
