/*
 * Passes a launch's link from one process to another through a local packet socket. The listener's
 * constructor takes the lock, clears a leftover socket, then binds and listens, in that order,
 * because only the lock's holder may remove the socket file. Poll then has to be called
 * repeatedly: it accepts connections into a fixed set of slots, and reads and answers each.
 * HandOffLink is the sending side, which connects, checks the peer's user, sends one packet and
 * blocks for the answer.
 */
#include "backends/desktop/LinkSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "backends/desktop/FileCalls.h"

namespace desktop {

namespace fs = std::filesystem;

namespace {

constexpr auto kSilentLimit = std::chrono::seconds(1);
constexpr auto kRetryPause = std::chrono::milliseconds(50);

// False when the path and its closing null do not fit: a text as long as sun_path itself is
// refused, as the copy takes size() + 1 bytes.
bool FillAddress(const fs::path& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// The uid of the process at the other end, or -1 when the kernel will not say.
long PeerUid(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return -1;
    return static_cast<long>(credentials.uid);
}

// A timeout of zero would mean waiting for ever, so time already used up is raised to 1000
// microseconds. With 2.5 s left, the timeval is 2 s and 500000 microseconds.
void SetTimeout(int fd, std::chrono::steady_clock::duration left) {
    const auto micros =
        std::max<long long>(1000, std::chrono::duration_cast<std::chrono::microseconds>(left).count());
    timeval tv{static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000)};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

void Answer(int fd, std::string_view answer) {
    // The launch may be gone already; that is its business.
    (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

} // namespace

fs::path RuntimeFolder() {
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || folder[0] != '/')
        return {};
    return folder;
}

LinkListener::LinkListener(const fs::path& folder) {
    if (folder.empty()) {
        problem_ = "XDG_RUNTIME_DIR is not set to an absolute path, so no other launch can reach this game";
        return;
    }
    lock_.emplace(folder / LinkSocketFiles::Lock, FileLock::Mode::DontWait);
    // Only a busy lock means that another game runs; a lock that fails in some other way leaves
    // the state at Failed.
    if (lock_->GetState() == FileLock::State::Busy) {
        state_ = State::AnotherGame;
        problem_ = lock_->Problem();
        lock_.reset();
        return;
    }
    if (!lock_->Held()) {
        problem_ = lock_->Problem();
        lock_.reset();
        return;
    }
    const fs::path path = folder / LinkSocketFiles::Socket;
    sockaddr_un address;
    if (!FillAddress(path, address)) {
        problem_ = "the socket path " + path.string() + " is too long for a Unix socket";
        return;
    }
    // Holding the lock means no game listens there: a socket left behind is a crashed game's. Anything
    // else at that path is not ours to remove.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        // lstat looks at a symbolic link itself, so a link that points to a socket is left alone
        // too.
        if (!S_ISSOCK(info.st_mode)) {
            problem_ = path.string() + " is there and is not a socket; it is left alone";
            return;
        }
        if (::unlink(path.c_str()) != 0) {
            problem_ = "could not remove the stale socket " + path.string() + ": " + ErrorText(errno);
            return;
        }
    }
    fd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        problem_ = "could not make a socket: " + ErrorText(errno);
        return;
    }
    // The socket file is made with the process's umask: made 0600 from the start, never wider.
    const mode_t oldMask = ::umask(0177);
    const int bound = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Kept at once, since later calls may overwrite errno; listen's own error is read directly
    // below.
    const int bindError = errno;
    ::umask(oldMask);
    if (bound != 0 || ::listen(fd_, 8) != 0) {
        problem_ = "could not listen on " + path.string() + ": " + ErrorText(bound != 0 ? bindError : errno);
        // If bind failed, the file at this path was not made here and must stay.
        if (bound == 0)
            ::unlink(path.c_str());
        ::close(fd_);
        fd_ = -1;
        return;
    }
    socketPath_ = path;
    state_ = State::Listening;
}

LinkListener::~LinkListener() {
    for (Pending& pending : pending_)
        if (pending.fd >= 0)
            ::close(pending.fd);
    // Members are destroyed after this body, so lock_ still exists while the socket file is
    // removed. Releasing the lock first could let the next game bind its socket and then lose it
    // to this unlink.
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(socketPath_.c_str());
    }
}

void LinkListener::Poll(const OnLink& onLink, const std::function<void(const std::string&)>& log) {
    if (fd_ < 0)
        return;
    Accept(log);
    for (Pending& pending : pending_) {
        if (pending.fd >= 0 && Read(pending, onLink, log)) {
            ::close(pending.fd);
            pending.fd = -1;
        }
    }
}

void LinkListener::Accept(const std::function<void(const std::string&)>& log) {
    // Tries one accept for each free slot and stops when none is waiting. A refused connection
    // uses up its slot's turn, and the slot stays free until the next Poll.
    for (Pending& pending : pending_) {
        if (pending.fd >= 0)
            continue;
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // An unknown uid comes back as -1 and is refused as well.
        if (const long uid = PeerUid(fd); uid != static_cast<long>(::geteuid())) {
            log("Attribution: refused a connection to the link socket from another user (uid " +
                std::to_string(uid) + ")");
            ::close(fd);
            continue;
        }
        pending.fd = fd;
        pending.since = std::chrono::steady_clock::now();
    }
}

bool LinkListener::Read(Pending& pending, const OnLink& onLink,
                        const std::function<void(const std::string&)>& log) {
    // With MSG_TRUNC the result is the packet's full length, even when the buffer took only part
    // of it; that is how an overlong message is recognised.
    const ssize_t got = ::recv(pending.fd, buffer_.data(), buffer_.size(), MSG_DONTWAIT | MSG_TRUNC);
    // The silence is measured from when the connection was accepted, not from when the launch
    // connected.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        if (std::chrono::steady_clock::now() - pending.since < kSilentLimit)
            return false;
        log("Attribution: a launch connected to the link socket and sent nothing; dropped");
        return true;
    }
    // Zero means the launch hung up or sent an empty packet, and a negative value is a real error
    // here; neither can be answered.
    if (got <= 0)
        return true;
    // got can exceed the buffer for a cut packet, so the view is limited to the bytes that were
    // stored.
    const std::string_view message(buffer_.data(), std::min(static_cast<size_t>(got), buffer_.size()));
    if (static_cast<size_t>(got) > LinkSocketFiles::MaxMessage ||
        message.substr(0, LinkSocketFiles::Greeting.size()) != LinkSocketFiles::Greeting) {
        log(static_cast<size_t>(got) > LinkSocketFiles::MaxMessage
                ? "Attribution: refused a message on the link socket longer than " +
                      std::to_string(LinkSocketFiles::MaxMessage) + " bytes"
                : std::string(
                      "Attribution: refused a message on the link socket that is not a launch's link"));
        Answer(pending.fd, LinkSocketFiles::Refused);
        return true;
    }
    const LaunchLink link = ReadDeepLinkValue(message.substr(LinkSocketFiles::Greeting.size()));
    // Answered before onLink runs, so the waiting launch is not held up by what the game does with
    // the link. onLink gets refused links too.
    Answer(pending.fd, link.Ok() ? LinkSocketFiles::Taken : LinkSocketFiles::Refused);
    onLink(link);
    return true;
}

HandOff HandOffLink(const fs::path& folder, std::string_view value, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const fs::path path = folder / LinkSocketFiles::Socket;
    sockaddr_un address;
    if (folder.empty() || !FillAddress(path, address))
        return {HandOff::Result::NoGame, "no socket path to reach a running game on"};
    int fd = -1;
    for (;;) {
        // Each try needs a fresh socket, as the state of one whose connect failed is not
        // specified.
        fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return {HandOff::Result::Failed, "could not make a socket: " + ErrorText(errno)};
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        const int err = errno;
        ::close(fd);
        // No socket file, or a file nobody listens on, may be a game still starting, so both are
        // retried; any other error ends the attempt at once. A timeout of 200 ms with pauses of 50
        // ms allows about five tries.
        if ((err != ENOENT && err != ECONNREFUSED) || std::chrono::steady_clock::now() >= deadline)
            return {err == ENOENT || err == ECONNREFUSED ? HandOff::Result::NoGame : HandOff::Result::Failed,
                    "could not reach the running game at " + path.string() + ": " + ErrorText(err)};
        std::this_thread::sleep_for(kRetryPause);
    }
    // Closes the connection on every return from here on.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (PeerUid(fd) != static_cast<long>(::geteuid()))
        return {HandOff::Result::Failed,
                path.string() + " is held by another user; the link is not sent there"};
    SetTimeout(fd, deadline - std::chrono::steady_clock::now());
    std::string message(LinkSocketFiles::Greeting);
    message += value;
    // The length is not checked here; the listener refuses a message that is too long.
    if (::send(fd, message.data(), message.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(message.size()))
        return {HandOff::Result::Failed, "could not send the link to the running game: " + ErrorText(errno)};
    char answer[16];
    const ssize_t got = ::recv(fd, answer, sizeof answer, 0);
    if (got < 0)
        return {HandOff::Result::Failed, "the running game did not answer: " + ErrorText(errno)};
    // A game that closes the connection without answering gives an empty view, which also ends
    // here.
    if (std::string_view(answer, static_cast<size_t>(got)) != LinkSocketFiles::Taken)
        return {HandOff::Result::Failed, "the running game refused the link"};
    return {HandOff::Result::Delivered, {}};
}

} // namespace desktop
