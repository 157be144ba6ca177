/*
 * Reads files of several kinds from a temporary folder through ReadOutsideFile and checks the
 * outcome, the bytes and the reason given. A regular file within the byte limit comes back whole,
 * while other kinds and larger files are refused, and a path that leads to nothing is reported as
 * missing. The wording of sizes used in such reasons is checked separately.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "platform/OutsideFile.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Outcome = platform::OutsideFile::Outcome;

class OutsideFileTest : public testing::Test {
protected:
    fs::path Write(const char* name, const std::string& bytes) {
        fs::path file = temp.Path() / name;
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before its path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    test_support::TempFolder temp{"tessarin-outside"};
};

TEST_F(OutsideFileTest, RegularFilesUpToTheLimitAreReadWhole) {
    std::string bytes(1000, 'x');
    // A zero byte in the middle catches a reader that treats the contents as a C string, which
    // would stop after 500 bytes.
    bytes[500] = '\0';
    fs::path file = Write("exact", bytes);
    // The limit is inclusive: 1000 bytes are read under a limit of 1000, and below an empty file
    // under a limit of 0.
    platform::OutsideFile read = platform::ReadOutsideFile(file, bytes.size());
    EXPECT_EQ(read.outcome, Outcome::Read) << read.reason;
    EXPECT_EQ(read.bytes, bytes);

    fs::create_symlink(file, temp.Path() / "link");
    EXPECT_EQ(platform::ReadOutsideFile(temp.Path() / "link", 4096).bytes, bytes)
        << "a link to a file is fine";
    EXPECT_EQ(platform::ReadOutsideFile(Write("empty", ""), 0).outcome, Outcome::Read);
}

TEST_F(OutsideFileTest, WhatIsNotASmallRegularFileIsRefusedInOneLineNamingIt) {
    fs::path fifo = temp.Path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(temp.Path() / "folder");
    // The link is followed and its target judged; reading this device would never reach an end.
    fs::create_symlink("/dev/zero", temp.Path() / "zeros");
    fs::path locked = Write("locked", "{}");
    fs::permissions(locked, fs::perms::none);
    struct Case {
        fs::path file;
        const char* reason;
    } cases[] = {
        {Write("big", std::string(1025, 'x')), "is larger than 1 KB"},
        {temp.Path() / "folder", "is a folder"},
        {temp.Path() / "zeros", "is not a regular file"},
        {fifo, "is not a regular file"},
        {locked, "cannot be read"},
    };
    for (const Case& c : cases) {
        if (c.file == locked && ::geteuid() == 0)
            continue; // root reads it anyway
        auto started = std::chrono::steady_clock::now();
        platform::OutsideFile read = platform::ReadOutsideFile(c.file, 1024);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.file;
        EXPECT_EQ(read.outcome, Outcome::Refused) << c.file;
        EXPECT_TRUE(read.bytes.empty()) << c.file;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(read.reason.rfind(c.file.string() + ": ", 0), 0u) << read.reason;
        EXPECT_NE(read.reason.find(c.reason), std::string::npos) << read.reason;
        EXPECT_EQ(read.reason.find('\n'), std::string::npos) << read.reason;
    }
    EXPECT_EQ(platform::ReadOutsideFile(temp.Path() / "none", 1024).outcome, Outcome::Missing);
    // "big" is a regular file written by the table above, so a path below it cannot exist and
    // counts as missing, not refused.
    EXPECT_EQ(platform::ReadOutsideFile(temp.Path() / "big" / "below", 1024).outcome, Outcome::Missing);
}

TEST(SizeInWords, SaysWholeUnits) {
    EXPECT_EQ(platform::SizeInWords(64u << 20), "64 MB");
    EXPECT_EQ(platform::SizeInWords(1024), "1 KB");
    // 1500 is not a multiple of 1024, so it stays in bytes and is not rounded.
    EXPECT_EQ(platform::SizeInWords(1500), "1500 bytes");
    EXPECT_EQ(platform::SizeInWords(1), "1 byte");
}

} // namespace
