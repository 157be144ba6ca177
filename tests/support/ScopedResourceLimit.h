#pragma once
// Lowers one of the process's resource limits for a scope and puts the old one back: a way to make file
// calls fail that works for root too, which folder permissions do not stop.
#include <csignal>
#include <stdexcept>

#include <sys/resource.h>
#include <unistd.h>

namespace test_support {

class ScopedResourceLimit {
public:
    ScopedResourceLimit(int resource, rlim_t limit) : resource_(resource) {
        if (::getrlimit(resource_, &old_) != 0)
            throw std::runtime_error("getrlimit failed");
        rlimit lowered = old_;
        lowered.rlim_cur = limit;
        // A write past the file size limit would raise SIGXFSZ and end the test; ignored, it fails with
        // EFBIG.
        oldXfsz_ = std::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(resource_, &lowered) != 0)
            throw std::runtime_error("setrlimit failed");
    }
    ~ScopedResourceLimit() {
        ::setrlimit(resource_, &old_);
        std::signal(SIGXFSZ, oldXfsz_);
    }
    ScopedResourceLimit(const ScopedResourceLimit&) = delete;
    ScopedResourceLimit& operator=(const ScopedResourceLimit&) = delete;

    // The lowest file descriptor not in use: as a limit on open files, the next open fails with EMFILE.
    static rlim_t NextFreeDescriptor() {
        const int fd = ::dup(0);
        if (fd < 0)
            throw std::runtime_error("dup failed");
        ::close(fd);
        return static_cast<rlim_t>(fd);
    }

private:
    int resource_;
    rlimit old_{};
    void (*oldXfsz_)(int) = SIG_DFL;
};

} // namespace test_support
