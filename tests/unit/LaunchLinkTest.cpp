/*
 * Starts the real game binary as separate processes and checks what becomes of a link given on the
 * command line. Start spawns a process with a private environment and a log file for its stderr,
 * Wait collects its exit code, and the test then searches the log. The launches of one test share
 * the fixture's temporary folder as their XDG directories, so a later launch can find the socket
 * of an earlier one there.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "backends/desktop/LinkSocket.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The game binary in its window (SDL's dummy drivers), each launch with its stderr in a file of its own.
class LaunchLinkTest : public ::testing::Test {
protected:
    test_support::TempFolder temp{"tessarin-launch"};

    struct Launch {
        // Stays -1 until posix_spawn fills it in; Wait polls and reaps the child by it.
        pid_t pid = -1;
        fs::path log;
    };

    // Takes the arguments by value, since it puts the binary in front of them and needs writable
    // strings for argv. It returns as soon as the child is spawned, so a caller has to poll or
    // Wait before relying on anything the child does.
    Launch Start(std::vector<std::string> arguments, const std::string& name) {
        // The game's log lines go to stderr too, where each launch's file catches them.
        arguments.insert(arguments.begin(), {TESSARIN_BINARY, "--verbose"});
        // These are bare pointers into the strings of arguments, so that vector must not change
        // from here on. The closing null is how posix_spawn finds the end of the list.
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        // Inherited XDG_ and SDL_ variables are dropped so that the values added below are the
        // only ones; otherwise a name could stand twice in the list and the child might use the
        // developer's own folders or display.
        for (char** e = environ; *e; ++e)
            if (!std::string_view(*e).starts_with("XDG_") && !std::string_view(*e).starts_with("SDL_"))
                env.emplace_back(*e);
        for (const char* dir : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            env.push_back(std::string(dir) + "=" + temp.Path().string());
        env.push_back("SDL_VIDEODRIVER=dummy");
        env.push_back("SDL_AUDIODRIVER=dummy");
        // Filled only once env is complete: a later push_back into env could move its strings and
        // leave these pointers dangling.
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        Launch launch{-1, temp.Path() / (name + ".log")};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // O_TRUNC lets a name be used again: the loop that starts three launches called "refused"
        // reads only the latest one's output.
        posix_spawn_file_actions_addopen(&actions, 2, launch.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        EXPECT_EQ(posix_spawn(&launch.pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        return launch;
    }

    // The exit code, or -1 when it did not end in time (then it is killed).
    static int Wait(const Launch& launch, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        // With WNOHANG waitpid returns 0 while the child still runs, which gives the loop a chance
        // to look at the deadline every 20 ms.
        while (::waitpid(launch.pid, &status, WNOHANG) == 0) {
            // After the kill a blocking waitpid reaps the child, so no zombie is left behind.
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(launch.pid, SIGKILL);
                ::waitpid(launch.pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A child ended by a signal also gives -1. Real exit codes are 0 to 255, so they cannot be
        // mistaken for it.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path Socket() const { return temp.Path() / desktop::LinkSocketFiles::Socket; }
};

TEST_F(LaunchLinkTest, ASecondLaunchHandsItsLinkToTheRunningGameAndEnds) {
    const Launch first = Start({"--seconds", "8"}, "first");
    // Polls for up to 250 times 20 ms, about 5 seconds. Later launches must not start before the
    // socket exists, or they would find no running game to take their link.
    for (int i = 0; i < 250 && !fs::exists(fs::symlink_status(Socket())); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(fs::symlink_status(Socket()))) << test_support::ReadBytes(first.log);

    const Launch second = Start({"tessarin://tournament?deep_link_value=1042_p77"}, "second");
    EXPECT_EQ(Wait(second, std::chrono::seconds(6)), 0) << test_support::ReadBytes(second.log);
    // Even with --verbose, a launch that hands its link over writes nothing.
    EXPECT_EQ(test_support::ReadBytes(second.log), "");
    const Launch third = Start({"--deep-link", "1043_p78"}, "third");
    EXPECT_EQ(Wait(third, std::chrono::seconds(6)), 0) << test_support::ReadBytes(third.log);

    // A malformed link is no link: that launch starts a game of its own and says why in its log.
    const Launch malformed = Start({"--seconds", "1", "tessarin://open?deep_link_value=%zz"}, "malformed");
    EXPECT_EQ(Wait(malformed, std::chrono::seconds(20)), 0);
    const std::string malformedLog = test_support::ReadBytes(malformed.log);
    EXPECT_NE(malformedLog.find("Attribution: refused the link the game was started with: it has a malformed "
                                "percent escape; no deep link is delivered"),
              std::string::npos)
        << malformedLog;
    EXPECT_NE(malformedLog.find("links from later launches go to the game started first"), std::string::npos)
        << malformedLog;

    // The first game is waited for last, so its log is complete before the links in it are
    // counted.
    EXPECT_EQ(Wait(first, std::chrono::seconds(30)), 0);
    const std::string firstLog = test_support::ReadBytes(first.log);
    // Each search begins one character after the last match. The second and third launches make
    // two matches; the malformed link must add none.
    size_t taken = 0;
    for (size_t at = firstLog.find("Attribution: took a link from another launch"); at != std::string::npos;
         at = firstLog.find("Attribution: took a link from another launch", at + 1))
        ++taken;
    EXPECT_EQ(taken, 2u) << firstLog;
    EXPECT_FALSE(fs::exists(fs::symlink_status(Socket()))) << "the game takes its socket away when it ends";
}

// The "renderer:" line is taken as the sign that a game really came up, and the absence of
// "refused" as the sign that the link was accepted.
TEST_F(LaunchLinkTest, WithNoGameRunningALaunchWithALinkStartsTheGame) {
    const Launch launch = Start({"--seconds", "1", "--deep-link", "1042_p77"}, "alone");
    EXPECT_EQ(Wait(launch, std::chrono::seconds(20)), 0);
    const std::string log = test_support::ReadBytes(launch.log);
    EXPECT_NE(log.find("renderer:"), std::string::npos) << log;
    EXPECT_EQ(log.find("refused"), std::string::npos) << log;
}

TEST_F(LaunchLinkTest, ALinkIsForTheWindowAndOnlyOneIsGiven) {
    // The first set gives two links at once; the other two join a link with --script, once as a
    // bare URL and once through --deep-link. Both spellings have to be turned down.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--deep-link", "1_a", "tessarin://2_b"},
          std::vector<std::string>{"--script", "-", "tessarin://2_b"},
          std::vector<std::string>{"--script", "-", "--deep-link", "1_a"}}) {
        const Launch launch = Start(arguments, "refused");
        EXPECT_NE(Wait(launch, std::chrono::seconds(10)), 0) << arguments.back();
        EXPECT_NE(test_support::ReadBytes(launch.log), "") << arguments.back();
    }
}

} // namespace
