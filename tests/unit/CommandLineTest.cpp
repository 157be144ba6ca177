/*
 * Runs the real game binary through the shell and judges it by exit code and standard error.
 * Refused arguments must give code 2 and a single line of explanation. A script that runs gives 0
 * when its expectations hold and 1 when one fails, whether it is read from a file or from standard
 * input.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code;
    std::string err;
};

// The game binary with these arguments (already quoted), standard input from `input`.
Outcome RunGame(const std::string& arguments, const fs::path& folder,
                const std::string& input = "/dev/null") {
    // Each run truncates this file, so the text returned belongs to that run alone.
    fs::path err = folder / "err.txt";
    // The time limit stops a game that hangs; timeout then exits with 124, which matches none of
    // the codes expected here. The input is pasted in as given, so callers quote their own paths.
    std::string command = "timeout 60 '" + std::string(TESSARIN_BINARY) + "' --data '" + TESSARIN_DATA +
                          "' " + arguments + " <" + input + " >/dev/null 2>'" + err.string() + "'";
    int status = std::system(command.c_str());
    std::ifstream in(err);
    // A command ended by a signal has no exit code and is reported as -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

TEST(CommandLine, BadValuesAndUnreadableScriptsAreRefusedInOneLineWithExitTwo) {
    test_support::TempFolder temp{"tessarin-cli"};
    // Exists so that the script path can name something present that is not a file.
    fs::create_directory(temp.Path() / "folder");
    struct Case {
        std::string arguments, said;
    } cases[] = {
        {"--seconds nan", "--seconds takes a number of seconds from 0 to 86400"},
        {"--seconds -1", "--seconds takes a number of seconds from 0 to 86400"},
        {"--seconds inf", "--seconds takes a number of seconds from 0 to 86400"},
        {"--seconds 86401", "--seconds takes a number of seconds from 0 to 86400"},
        {"--screen 7", "--screen"},
        {"--script '" + (temp.Path() / "folder").string() + "'", "is a folder"},
        {"--script /dev/zero", "/dev/zero: is not a regular file"},
        {"--script '" + (temp.Path() / "absent.scn").string() + "'", "cannot read"},
        {"--screenshot x.png --script /dev/zero", "/dev/zero: is not a regular file"},
    };
    for (const Case& c : cases) {
        Outcome run = RunGame(c.arguments, temp.Path());
        EXPECT_EQ(run.code, 2) << c.arguments << ": " << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.arguments << ": " << run.err;
        // Exactly one newline means one complete line, with no usage text or second message after
        // it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.arguments << ": " << run.err;
    }
}

TEST(CommandLine, AScriptStillComesFromAFileOrStandardInput) {
    test_support::TempFolder temp{"tessarin-cli"};
    fs::path script = temp.Path() / "ok.scn";
    // The temporary stream closes at the end of the statement, so the script is on disk before the
    // game opens it. The start accounts for one frame and frames 2 for two more, hence 3.
    std::ofstream(script) << "start\nframes 2\nexpect frame == 3\n";
    Outcome fromFile = RunGame("--script '" + script.string() + "'", temp.Path());
    EXPECT_EQ(fromFile.code, 0) << fromFile.err;
    Outcome fromInput = RunGame("--script -", temp.Path(), "'" + script.string() + "'");
    EXPECT_EQ(fromInput.code, 0) << fromInput.err;
    // Reopening replaces the old script. This one is read properly but its expectation fails, so
    // the code is 1, not the 2 of a refused command line.
    std::ofstream(script) << "start\nexpect frame == 9\n";
    EXPECT_EQ(RunGame("--script -", temp.Path(), "'" + script.string() + "'").code, 1);
}

} // namespace
