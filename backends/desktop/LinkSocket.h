#pragma once
// A second launch of the game hands its link to the game already running, over a Unix socket in
// $XDG_RUNTIME_DIR. The first game holds tessarin-link.lock and listens on tessarin-link.socket (mode
// 0600); the kernel drops the lock when a game ends however it ends, so a socket left by a crashed game
// is known to be stale and is replaced by the next holder of the lock. Each side checks that the other
// runs as the same user (SO_PEERCRED). A connection carries one bounded message, the link's value, and
// one answer; message boundaries are the socket's own (SOCK_SEQPACKET).
#include <array>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backends/desktop/DeepLinkUrl.h"
#include "backends/desktop/FileLock.h"

namespace desktop {

// $XDG_RUNTIME_DIR, or empty when it is unset or not an absolute path: then there is no hand-off.
std::filesystem::path RuntimeFolder();

struct LinkSocketFiles {
    static constexpr const char* Lock = "tessarin-link.lock";
    static constexpr const char* Socket = "tessarin-link.socket";
    // The message opens with this line; anything else is not a launch of this game.
    static constexpr std::string_view Greeting = "tessarin-link 1\n";
    static constexpr std::size_t MaxMessage = Greeting.size() + DeepLinkUrl::MaxBytes;
    static constexpr std::string_view Taken = "taken";
    static constexpr std::string_view Refused = "refused";
};

class LinkListener {
public:
    enum class State { Listening, AnotherGame, Failed };
    // A link another launch sent, read with ReadDeepLinkValue (a refusal carries its problem).
    using OnLink = std::function<void(const LaunchLink&)>;

    // Claims the folder's lock and listens; never blocks. State() says how it went.
    explicit LinkListener(const std::filesystem::path& folder);
    ~LinkListener();
    LinkListener(const LinkListener&) = delete;
    LinkListener& operator=(const LinkListener&) = delete;

    State GetState() const { return state_; }
    // Why it does not listen, naming the file and the system's error; empty when it does.
    const std::string& Problem() const { return problem_; }

    // Non-blocking: takes the launches that connected, reads their messages, answers each and hands the
    // link to onLink. Connections from another user are closed at once, and ones that send nothing for
    // a second are dropped; problems go to log.
    void Poll(const OnLink& onLink, const std::function<void(const std::string&)>& log);

private:
    struct Pending {
        int fd = -1;
        std::chrono::steady_clock::time_point since;
    };
    void Accept(const std::function<void(const std::string&)>& log);
    // True when the connection is done with (answered or dropped).
    bool Read(Pending& pending, const OnLink& onLink, const std::function<void(const std::string&)>& log);

    State state_ = State::Failed;
    std::string problem_;
    std::optional<FileLock> lock_;
    std::filesystem::path socketPath_;
    int fd_ = -1;
    // A few launches at once is already more than a person makes; more wait in the listen queue.
    std::array<Pending, 8> pending_;
    std::array<char, LinkSocketFiles::MaxMessage + 1> buffer_{};
};

struct HandOff {
    enum class Result { Delivered, NoGame, Failed };
    Result result = Result::NoGame;
    std::string problem; // for NoGame and Failed
};

// Sends value to the game listening in folder and waits for its answer, at most timeout in all (a game
// that holds the lock may still be binding its socket, so a missing socket is tried again until then).
HandOff HandOffLink(const std::filesystem::path& folder, std::string_view value,
                    std::chrono::milliseconds timeout);

} // namespace desktop
