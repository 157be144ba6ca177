// The window's log file: one run back is kept, and neither file grows without bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "backends/desktop/LogFile.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison, not an exception.
std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LogFile, EachRunBeginsAFileAndKeepsThePreviousOne) {
    test_support::TempFolder temp("tessarin-log");
    const fs::path file = temp.Path() / desktop::LogFile::FileName;
    // Each pass destroys its log before the next is built on the same folder, so the loop plays
    // three whole runs one after another.
    for (const char* run : {"first", "second", "third"}) {
        desktop::LogFile log(temp.Path());
        EXPECT_EQ(log.Problem(), "");
        log.Write(std::string(run) + " run");
        log.Write("its last line");
    }
    EXPECT_EQ(Read(file), "third run\nits last line\n");
    // The path is copied first because concat changes the path it is called on.
    EXPECT_EQ(Read(fs::path(file).concat(".1")), "second run\nits last line\n");
    EXPECT_FALSE(fs::exists(fs::path(file).concat(".2")));
}

TEST(LogFile, ALongRunMovesItsFileAsideRatherThanGrowing) {
    test_support::TempFolder temp("tessarin-log");
    const fs::path file = temp.Path() / desktop::LogFile::FileName;
    desktop::LogFile log(temp.Path());
    const std::string line(999, 'x'); // a thousand bytes with its newline
    // Three times the limit in 1000-byte lines, so the file has to be moved aside more than once:
    // a limit of 5000 bytes would give 15 lines.
    const long long lines = desktop::LogFile::MaxBytes / 1000 * 3;
    for (long long i = 0; i < lines; ++i)
        log.Write(line);
    log.Write("the latest");
    EXPECT_LE(static_cast<long long>(fs::file_size(file)), desktop::LogFile::MaxBytes);
    EXPECT_LE(static_cast<long long>(fs::file_size(fs::path(file).concat(".1"))), desktop::LogFile::MaxBytes);
    const std::string text = Read(file);
    // Eleven is the ten characters of the text and its newline. The log is still open here, so the
    // line must reach the file without waiting for the destructor.
    EXPECT_EQ(text.substr(text.size() - 11), "the latest\n");
}

TEST(LogFile, AFolderThatCannotBeWrittenSaysSoAndLosesNothingElse) {
    test_support::TempFolder temp("tessarin-log");
    desktop::LogFile log(temp.Path() / "no-such-folder");
    EXPECT_NE(log.Problem().find("no-such-folder"), std::string::npos) << log.Problem();
    // There is nothing to compare: the test passes if writing without a file simply returns.
    log.Write("nowhere to go");
}

TEST(LogFile, TheStateFolderFollowsXdgStateHome) {
    test_support::TempFolder temp("tessarin-log");
    {
        test_support::ScopedEnv state("XDG_STATE_HOME", temp.Path().string());
        EXPECT_EQ(desktop::DefaultStateFolder(), temp.Path() / "tessarin");
        // The folder must exist after the call, not just be named by it.
        EXPECT_TRUE(fs::is_directory(temp.Path() / "tessarin"));
    }
    test_support::ScopedEnv state("XDG_STATE_HOME", std::nullopt);
    test_support::ScopedEnv home("HOME", (temp.Path() / "home").string());
    EXPECT_EQ(desktop::DefaultStateFolder(), temp.Path() / "home" / ".local" / "state" / "tessarin");
}

} // namespace
