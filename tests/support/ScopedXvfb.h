#pragma once
// An X server of its own for one test (Xvfb, on the first free display, with no window manager); it
// is stopped when the scope ends. Ok() is false when Xvfb cannot be started (not installed).
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace test_support {

class ScopedXvfb {
public:
    ScopedXvfb() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        const std::string fd = std::to_string(pipeFds[1]);
        const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen", "0",
                              "720x1280x24", "-nolisten",  "tcp",      nullptr};
        const bool spawned =
            posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        if (!spawned) {
            pid_ = -1;
            close(pipeFds[0]);
            return;
        }
        // The server writes its display number and a newline once it is ready; it may come in pieces.
        std::string number;
        char c = 0;
        for (;;) {
            ssize_t n = read(pipeFds[0], &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || c == '\n')
                break;
            number += c;
        }
        close(pipeFds[0]);
        if (c == '\n' && !number.empty())
            display_ = ":" + number;
    }
    ~ScopedXvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    ScopedXvfb(const ScopedXvfb&) = delete;
    ScopedXvfb& operator=(const ScopedXvfb&) = delete;

    bool Ok() const { return !display_.empty(); }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace test_support
