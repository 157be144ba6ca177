/*
 * Exercises the way a later launch passes its link to the game already running, first at the
 * socket and then through the provider on a real engine. HandOffLink sends a value and waits for
 * an answer, while LinkListener does its work when polled, so the tests run the sender on a second
 * thread (or a forked process) and poll on their own. In the provider tests the engine's frames do
 * that polling. Links wait there until Start, then reach the subscriber as events in a frame.
 */
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "backends/desktop/DesktopAttribution.h"
#include "backends/desktop/LinkSocket.h"
#include "engine/Engine.h"
#include "engine/Registry.h"
#include "platform/Services.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using desktop::LinkListener;
using desktop::LinkSocketFiles;

// Each test gets its own folder. Declare it before any listener, so that it is destroyed after the
// listener has removed its socket file.
struct Folder {
    test_support::TempFolder temp{"tessarin-links"};
    fs::path Socket() const { return temp.Path() / LinkSocketFiles::Socket; }
};

// A raw client of the link socket: connects and sends what a test gives, as a launch would or would not.
int Connect(const fs::path& socket) {
    // SOCK_SEQPACKET keeps message boundaries: one send arrives as one message, so a test controls
    // exactly what the listener reads at once. The caller owns the descriptor that is returned;
    // AnswerOf closes it.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << errno;
    return fd;
}

// Takes over fd and closes it. The result is empty when the peer closed the connection, when two
// seconds passed without an answer and when the read failed, so the timeout keeps a missing answer
// from hanging the test.
std::string AnswerOf(int fd) {
    timeval tv{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char answer[32];
    const ssize_t got = ::recv(fd, answer, sizeof answer, 0);
    ::close(fd);
    return got > 0 ? std::string(answer, static_cast<size_t>(got)) : std::string();
}

// Gathers what a listener reports over several polls. A refused value can land in links too, with
// its problem set, so a count of links is not a count of good ones.
struct Polled {
    std::vector<desktop::LaunchLink> links;
    std::vector<std::string> lines;
    void Poll(LinkListener& listener) {
        listener.Poll([this](const desktop::LaunchLink& link) { links.push_back(link); },
                      [this](const std::string& line) { lines.push_back(line); });
    }
};

// Hands value over on another thread, as a second launch does, while this thread polls as the game's
// frames do.
desktop::HandOff HandOverWhilePolling(const Folder& folder, LinkListener& listener, Polled& polled,
                                      const std::string& value) {
    // Written by the launch thread and read here only after join(), so it needs no lock of its
    // own; done merely ends the polling loop.
    desktop::HandOff result;
    std::atomic<bool> done = false;
    std::thread launch([&] {
        result = desktop::HandOffLink(folder.temp.Path(), value, std::chrono::seconds(3));
        done = true;
    });
    // Longer than the 3 seconds given to HandOffLink, so the hand-off's own timeout is reached
    // first and its result is what the test sees.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        polled.Poll(listener);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    launch.join();
    return result;
}

TEST(LinkSocket, TheFirstGameListensOnASocketOnlyItsUserMayUseAndLaterOnesFindIt) {
    Folder folder;
    {
        LinkListener first(folder.temp.Path());
        ASSERT_EQ(first.GetState(), LinkListener::State::Listening) << first.Problem();
        // lstat does not follow links, so the type and mode checked are those of the entry at the
        // path itself. Mode 0600 lets only the owner connect, as connecting needs write permission
        // on the socket file.
        struct stat info {};
        ASSERT_EQ(::lstat(folder.Socket().c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        LinkListener second(folder.temp.Path());
        EXPECT_EQ(second.GetState(), LinkListener::State::AnotherGame);
        // The later one leaves the first one's socket as it is.
        EXPECT_TRUE(fs::exists(fs::symlink_status(folder.Socket())));
    }
    // The listener's destructor has removed the file, which leaves the path free for the next
    // game.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.Socket())));
    LinkListener next(folder.temp.Path());
    EXPECT_EQ(next.GetState(), LinkListener::State::Listening) << next.Problem();
}

TEST(LinkSocket, ACrashedGamesSocketIsReplacedAndAnythingElseAtItsPathIsLeftAlone) {
    Folder folder;
    {
        // What a game killed in the middle leaves: a socket file nobody listens on.
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        // bind() creates the file and close() does not remove it. The path therefore exists, but a
        // connection to it is refused, and that is how it differs from a live game's socket.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", folder.Socket().c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    {
        LinkListener listener(folder.temp.Path());
        ASSERT_EQ(listener.GetState(), LinkListener::State::Listening) << listener.Problem();
        Polled polled;
        EXPECT_EQ(HandOverWhilePolling(folder, listener, polled, "1042_p77").result,
                  desktop::HandOff::Result::Delivered);
    }

    // The listener above is gone and its socket with it, so this makes a regular file. The
    // listener must fail and leave the bytes unchanged, since the file could belong to something
    // else.
    test_support::WriteBytes(folder.Socket(), "not a socket");
    LinkListener listener(folder.temp.Path());
    EXPECT_EQ(listener.GetState(), LinkListener::State::Failed);
    EXPECT_NE(listener.Problem().find("is not a socket"), std::string::npos) << listener.Problem();
    EXPECT_EQ(test_support::ReadBytes(folder.Socket()), "not a socket");

    // An empty path stands for having no folder to listen in; the problem then names the
    // environment variable concerned.
    LinkListener nowhere{fs::path()};
    EXPECT_EQ(nowhere.GetState(), LinkListener::State::Failed);
    EXPECT_NE(nowhere.Problem().find("XDG_RUNTIME_DIR"), std::string::npos) << nowhere.Problem();
}

TEST(LinkSocket, ALaunchHandsItsLinkOverAndIsAnsweredAndWithNoGameItIsTold) {
    Folder folder;
    EXPECT_EQ(desktop::HandOffLink(folder.temp.Path(), "1042_p77", std::chrono::milliseconds(200)).result,
              desktop::HandOff::Result::NoGame);

    LinkListener listener(folder.temp.Path());
    Polled polled;
    // The longest value has exactly MaxBytes bytes, and the greeting sent before it does not count
    // towards that limit.
    for (const std::string& value : {std::string("1042_p77"), std::string("caf\xc3\xa9_1"),
                                     std::string(desktop::DeepLinkUrl::MaxBytes, '9')}) {
        const desktop::HandOff handOff = HandOverWhilePolling(folder, listener, polled, value);
        EXPECT_EQ(handOff.result, desktop::HandOff::Result::Delivered) << handOff.problem;
    }
    ASSERT_EQ(polled.links.size(), 3u);
    EXPECT_EQ(polled.links[0].value, "1042_p77");
    EXPECT_EQ(polled.links[1].value, "caf\xc3\xa9_1");
    EXPECT_EQ(polled.links[2].value.size(), desktop::DeepLinkUrl::MaxBytes);
    EXPECT_TRUE(polled.lines.empty());

    // A value the game would refuse is refused by it, and the launch hears so.
    const desktop::HandOff refused = HandOverWhilePolling(folder, listener, polled, "1042_\xff");
    // The refusal shows on both sides: the launch gets Failed, and the listener still passes the
    // link on with its problem set, which makes it the fourth entry.
    EXPECT_EQ(refused.result, desktop::HandOff::Result::Failed);
    EXPECT_NE(refused.problem.find("refused"), std::string::npos) << refused.problem;
    ASSERT_EQ(polled.links.size(), 4u);
    EXPECT_NE(polled.links[3].problem.find("not valid UTF-8"), std::string::npos);
}

TEST(LinkSocket, MessagesThatAreNotALaunchsLinkAreRefusedAndSilentOnesDropped) {
    Folder folder;
    LinkListener listener(folder.temp.Path());
    // The first row is one byte over the limit behind a proper greeting, and the second is far
    // larger than any link. The last two are short enough but do not begin with the expected
    // greeting.
    struct Case {
        std::string message;
        const char* line;
    } cases[] = {
        {std::string(LinkSocketFiles::Greeting) + std::string(desktop::DeepLinkUrl::MaxBytes + 1, '1'),
         "longer than"},
        {std::string(64 * 1024, 'x'), "longer than"},
        {"GET / HTTP/1.1\r\n\r\n", "not a launch's link"},
        {"tessarin-link 2\n1042_p77", "not a launch's link"},
    };
    for (const Case& c : cases) {
        Polled polled;
        const int fd = Connect(folder.Socket());
        ASSERT_EQ(::send(fd, c.message.data(), c.message.size(), 0), static_cast<ssize_t>(c.message.size()));
        // One poll is enough: the kernel has already queued both the connection and its message,
        // so the listener can accept, read and answer in a single call.
        polled.Poll(listener);
        EXPECT_EQ(AnswerOf(fd), LinkSocketFiles::Refused);
        EXPECT_TRUE(polled.links.empty());
        ASSERT_EQ(polled.lines.size(), 1u) << c.message.substr(0, 20);
        EXPECT_NE(polled.lines[0].find(c.line), std::string::npos) << polled.lines[0];
    }

    Polled polled;
    const int silent = Connect(folder.Socket());
    // The first poll takes the connection and reports nothing, since a launch may not have sent
    // its message yet. Only a later poll, past the listener's time limit, drops it, hence the
    // sleep of 1.1 seconds.
    polled.Poll(listener);
    EXPECT_TRUE(polled.lines.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    polled.Poll(listener);
    EXPECT_EQ(AnswerOf(silent), "");
    ASSERT_EQ(polled.lines.size(), 1u);
    EXPECT_NE(polled.lines[0].find("sent nothing"), std::string::npos) << polled.lines[0];
}

TEST(LinkSocket, AConnectionFromAnotherUserIsClosedUnread) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to connect as another user past the socket's mode";
    Folder folder;
    LinkListener listener(folder.temp.Path());
    const pid_t child = ::fork();
    // The child reports through its exit code: 3 if it could not change user, 4 if it could not
    // connect, 5 if it was answered, 0 if it got no answer. It leaves by _exit so that destructors
    // inherited from the parent, such as the temporary folder's, do not run twice.
    if (child == 0) {
        // Another user (nobody) whose file access stays root's: only the peer check can stop it.
        if (::setresuid(static_cast<uid_t>(-1), 65534, 0) != 0)
            _exit(3);
        ::setfsuid(0);
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", folder.Socket().c_str());
        // The kernel records the peer's effective user at connect(), so the listener sees 65534
        // although file access is root's.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            _exit(4);
        const std::string message = std::string(LinkSocketFiles::Greeting) + "1042_p77";
        ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        char answer[16];
        _exit(::recv(fd, answer, sizeof answer, 0) > 0 ? 5 : 0);
    }
    Polled polled;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    // WNOHANG returns 0 while the child runs, which lets the parent keep polling. A blocking wait
    // would deadlock, because the child sits in recv until the listener closes the connection.
    while (::waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
        polled.Poll(listener);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(polled.links.empty());
    ASSERT_EQ(polled.lines.size(), 1u);
    EXPECT_NE(polled.lines[0].find("from another user (uid 65534)"), std::string::npos) << polled.lines[0];
}

// ---------------------------------------------------------------------------------------------------
// The provider on a real engine

struct DesktopAttributionTest : ::testing::Test {
    // The engine is built from registry and services, so they must be declared first; members are
    // constructed in this order and destroyed in reverse.
    engine::Registry registry;
    platform::Services services;
    engine::Engine engine{registry, services, nullptr};
    std::vector<platform::DeepLinkEvent> events;

    // Builds a provider that is set up and subscribed but not started, so each test chooses when
    // Start happens. An empty launch means a game started without a link. The callback holds this
    // fixture, which outlives the providers made in the tests.
    std::unique_ptr<desktop::DesktopAttribution> Make(std::optional<desktop::LaunchLink> launch,
                                                      std::unique_ptr<LinkListener> listener = nullptr) {
        auto attribution =
            std::make_unique<desktop::DesktopAttribution>(engine, std::move(launch), std::move(listener));
        attribution->SetDebugLogging(false);
        attribution->Init("devkey", "1234567890");
        attribution->SubscribeDeepLink([this](const platform::DeepLinkEvent& e) { events.push_back(e); });
        return attribution;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(1.0 / 60, 1.0 / 60);
    }
    std::vector<std::string> LinesWith(const std::string& part) {
        std::vector<std::string> found;
        for (const std::string& line : engine.GetLog().Lines())
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }
};

TEST_F(DesktopAttributionTest, TheLaunchLinkArrivesAfterTheStartAsAFoundDirectLink) {
    auto attribution = Make(desktop::ReadDeepLinkUrl("tessarin://tournament?deep_link_value=1042_p77"));
    Frames(3);
    EXPECT_TRUE(events.empty());
    attribution->Start();
    EXPECT_TRUE(events.empty()) << "delivered as an outside event, in a frame";
    Frames(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, platform::DeepLinkStatus::Found);
    EXPECT_FALSE(events[0].deferred);
    EXPECT_EQ(events[0].value, "1042_p77");
    // A second Start must not deliver the launch link again.
    attribution->Start();
    Frames(3);
    EXPECT_EQ(events.size(), 1u);

    attribution->Log("OnDeepLink", "This is a direct deep link");
    EXPECT_EQ(engine.GetLog().Lines().back(), "Attribution: OnDeepLink: This is a direct deep link");
}

TEST_F(DesktopAttributionTest, AMalformedLaunchLinkIsOneLineAndNoEvent) {
    for (const auto& [link, reason] :
         {std::pair{desktop::ReadDeepLinkUrl("https://x/?deep_link_value=1042_p77"),
                    "is not a tessarin:// link"},
          std::pair{desktop::ReadDeepLinkValue("1042_\xc3"), "is not valid UTF-8"},
          std::pair{desktop::ReadDeepLinkUrl("tessarin://"), "has no deep-link value"}}) {
        // Engine and log are shared by all three rows, so each row looks only at the lines added
        // since this count.
        const size_t before = engine.GetLog().Lines().size();
        auto attribution = Make(link);
        EXPECT_EQ(engine.GetLog().Lines().size(), before + 1)
            << "said as the game starts, before the service does";
        attribution->Start();
        Frames(2);
        EXPECT_TRUE(events.empty());
        const std::vector<std::string> lines(engine.GetLog().Lines().begin() + static_cast<long>(before),
                                             engine.GetLog().Lines().end());
        ASSERT_EQ(lines.size(), 1u) << reason;
        EXPECT_EQ(lines[0], std::string("Attribution: refused the link the game was started with: it ") +
                                reason + "; no deep link is delivered");
    }
}

TEST_F(DesktopAttributionTest, LinksHandedOverComeInOrderAfterTheLaunchLinkAndCallTheWindowForward) {
    Folder folder;
    // The provider takes ownership of the listener, and from then on the engine's frames poll it.
    auto owned = std::make_unique<LinkListener>(folder.temp.Path());
    auto attribution = Make(desktop::ReadDeepLinkValue("1_first"), std::move(owned));
    int raised = 0;
    attribution->onHandOff = [&raised] { ++raised; };

    auto handOver = [&](const std::string& value) {
        std::atomic<bool> done = false;
        desktop::HandOff result;
        std::thread launch([&] {
            result = desktop::HandOffLink(folder.temp.Path(), value, std::chrono::seconds(3));
            done = true;
        });
        // There is no deadline of its own here: the loop ends when HandOffLink returns, which its
        // 3-second timeout bounds. Frames must keep running meanwhile, or nobody would answer the
        // launch.
        while (!done) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        launch.join();
        EXPECT_EQ(result.result, desktop::HandOff::Result::Delivered) << result.problem;
    };
    handOver("2_early");
    handOver("3_early");
    // Both hand-offs were already answered as delivered and raised the window, yet their events
    // are held back until Start, queued behind the launch link.
    EXPECT_TRUE(events.empty()) << "nothing before the start";
    EXPECT_EQ(raised, 2);

    attribution->Start();
    Frames(1);
    handOver("4_later");
    // handOver ends once the launch has its answer, so one more frame is run for the event to
    // reach the subscriber.
    Frames(1);
    std::vector<std::string> values;
    for (const auto& e : events)
        values.push_back(e.value);
    EXPECT_EQ(values, (std::vector<std::string>{"1_first", "2_early", "3_early", "4_later"}));
    // Only the three hand-offs count; the link the game was started with does not call onHandOff.
    EXPECT_EQ(raised, 3);
    EXPECT_EQ(LinesWith("took a link from another launch").size(), 3u);

    // A second game on the folder does not listen, and says where links go.
    auto second = Make(std::nullopt, std::make_unique<LinkListener>(folder.temp.Path()));
    EXPECT_EQ(LinesWith("links from later launches go to the game started first").size(), 1u);
}

} // namespace
