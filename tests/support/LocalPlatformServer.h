/*
 * Runs an HTTPS server as a child process whose life is tied to an object. The certificates have
 * to exist first, so a test runs the script to its end and then constructs the server on the same
 * folder. The constructor blocks until the child has printed its port through a pipe, so the port
 * and URLs are usable once it returns. Failures to start surface as std::runtime_error.
 */
#pragma once
// The local tournament platform of tools/, started by a test on loopback and stopped at the end of
// scope, with the throw-away certificates its script makes. The tool and the script are the ones the
// test target names in TESSARIN_PLATFORM_TOOL and TESSARIN_CERT_SCRIPT.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

// Runs a program to its end; its exit status.
inline int RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so args must hold at least the program's path. It returns
    // an error number instead of setting errno.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A program killed by a signal has no exit status and yields -1, which callers comparing with
    // 0 see as failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Makes the certificates (see tools/platform/make_test_certificates.sh) into folder.
inline void MakeTestCertificates(const std::filesystem::path& folder) {
    if (RunProgram({TESSARIN_CERT_SCRIPT, folder.string()}) != 0)
        throw std::runtime_error("the test certificates could not be made");
}

class LocalPlatformServer {
public:
    // certName: server, wrong-host, expired or unknown; extra: more options of the tool.
    LocalPlatformServer(const std::filesystem::path& certs, const std::string& certName,
                        std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {TESSARIN_PLATFORM_TOOL,
                                         "--cert",
                                         (certs / (certName + ".pem")).string(),
                                         "--key",
                                         (certs / (certName + ".key")).string(),
                                         "--port",
                                         "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must be complete before this loop
        // and unchanged until the spawn.
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("no pipe for the platform's output");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int started = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its copy of the write end; otherwise the pipe would stay open after
        // the child's death and ReadPort would wait out its deadline instead of seeing the end.
        close(out[1]);
        output_ = out[0];
        if (started != 0)
            throw std::runtime_error("cannot start the local platform");
        ReadPort();
    }
    // Waiting after the signal reaps the child, so none outlives the scope. The pipe closes last,
    // so output written during shutdown still has a reader.
    ~LocalPlatformServer() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        close(output_);
    }
    LocalPlatformServer(const LocalPlatformServer&) = delete;
    LocalPlatformServer& operator=(const LocalPlatformServer&) = delete;

    int Port() const { return port_; }
    // https://HOST:PORT followed by path.
    std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return "https://" + host + ":" + std::to_string(port_) + path;
    }

private:
    // Takes one byte at a time to stop exactly at the first newline. Polling in 100 ms slices lets
    // the 20-second deadline be checked even when the child stays silent.
    void ReadPort() {
        const std::string ready = "listening on https://127.0.0.1:";
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.find('\n') == std::string::npos) {
            pollfd wait{output_, POLLIN, 0};
            if (std::chrono::steady_clock::now() > deadline || poll(&wait, 1, 100) < 0)
                throw std::runtime_error("the local platform did not start");
            // A hang-up must also reach read, whose result of 0 then reports the stopped child at
            // once.
            if (!(wait.revents & (POLLIN | POLLHUP)))
                continue;
            char c = 0;
            if (read(output_, &c, 1) != 1)
                throw std::runtime_error("the local platform stopped before it was ready");
            line += c;
        }
        const size_t at = line.find(ready);
        if (at == std::string::npos)
            throw std::runtime_error("the local platform said: " + line);
        // stoi stops at the first character that is not a digit, so "40123" followed by the
        // newline gives 40123.
        port_ = std::stoi(line.substr(at + ready.size()));
    }

    pid_t pid_ = 0;
    int output_ = -1;
    int port_ = 0;
};

} // namespace test_support
